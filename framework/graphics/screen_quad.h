// Quads on the 640x480 virtual screen for the screens and overlays: one place that lays out the
// four corners in the order the caller's primitive expects, and the colour arithmetic they share.
#pragma once

#include <d3d9.h>

#include "framework/graphics/virtual_screen.h"

// A rectangle in virtual-screen units, or a rectangle of texture coordinates.
struct ScreenRect {
  float left, top, right, bottom;
};

// Strip: top-left, top-right, bottom-left, bottom-right (a triangle strip of 2).
// Fan: top-left, top-right, bottom-right, bottom-left (a triangle fan of 2).
enum class QuadOrder { Strip, Fan };

void MakeQuad(ScreenTexVertex out[4], const ScreenRect& rect, const ScreenRect& uv, D3DCOLOR colour,
              QuadOrder order = QuadOrder::Strip);
void MakeQuad(ScreenVertex out[4], const ScreenRect& rect, D3DCOLOR colour, QuadOrder order = QuadOrder::Strip);

// An alpha 0..255 in the top byte over a 24-bit colour.
constexpr D3DCOLOR AlphaOver(int alpha, D3DCOLOR rgb) {
  return (static_cast<D3DCOLOR>(alpha & 0xFF) << 24) | (rgb & 0x00FFFFFF);
}

// A grey 0..255 at full alpha.
constexpr D3DCOLOR OpaqueGrey(int grey) {
  return 0xFF000000u + static_cast<D3DCOLOR>(grey & 0xFF) * 0x010101u;
}
