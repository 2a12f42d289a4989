// The bitmap font from "font.tga": 32×32-pixel cells, eight to a row, starting at '0'. Each
// character is one textured quad in 640×480 virtual-screen units; '>' stands between words.
#pragma once

#include <d3d9.h>

#include "framework/graphics/safe_texture.h"

class CFont {
 public:
  bool Init();
  bool Release();
  // (x, y) is the glyph's top-left corner, w × h its size; the colour's alpha fades it.
  bool DrawChar(float x, float y, float w, float h, D3DCOLOR colour, char c);
  // One DrawChar per character, x advancing by `advance`.
  bool DrawString(float x, float y, float w, float h, float advance, D3DCOLOR colour, const char* text);

  // The texture coordinates of a character's cell (left, top, right, bottom) for a picture
  // of the given size.
  static void CellCoordinates(char c, float width, float height, float* left, float* top, float* right,
                              float* bottom);

  CD3DSafeTexture m_Texture;
  D3DSURFACE_DESC m_LevelDesc = {};
};

extern CFont g_Font;
