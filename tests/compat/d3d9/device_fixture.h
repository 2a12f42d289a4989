// A real OpenGL device in a hidden SDL window (run under Xvfb), with helpers to draw
// pre-transformed quads and read the back buffer back.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <d3d9.h>

#include "compat/win32/sdl_bridge.h"

namespace testing_device {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A float render-state value as the device takes it.
inline DWORD FloatBits(float f) {
  DWORD d;
  // Render states carry floats as their raw bits in a DWORD, so the bytes are copied rather than
  // converted; for example, 1.0f becomes 0x3F800000 and not 1.
  std::memcpy(&d, &f, 4);
  return d;
}

inline D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

// A left-handed perspective projection, written out so that the device tests do not depend on
// the utility library.
inline D3DMATRIX Perspective(float fovy, float aspect, float zn, float zf) {
  D3DMATRIX m{};
  // ys is the cotangent of half the vertical field of view, and q maps view depth zn..zf onto
  // 0..1. With zn = 0.5 and zf = 10, q = 10/9.5 ≈ 1.053 and _43 ≈ −0.526. Depth zn then gives
  // (0.5q − 0.5q)/0.5 = 0, and depth zf gives q·9.5/10 = 1.
  float ys = 1.0f / std::tan(fovy / 2), q = zf / (zf - zn);
  m._11 = ys / aspect;
  m._22 = ys;
  m._33 = q;
  // _34 = 1 copies view z into w, so the perspective divide is by depth.
  m._34 = 1;
  m._43 = -zn * q;
  return m;
}

// Each channel may differ by up to tolerance out of 255, which absorbs rounding differences
// between the device's arithmetic and the tests' float formulas.
inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The fields follow the D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 layout in order. x and y are
// in pixels, and rhw 1 means w = 1.
struct TVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

struct CVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

// Owns the window, the Direct3D object and the device.
class Device {
 public:
  // The back buffer is 32-bit X8R8G8B8, which Read decodes as four bytes per pixel, and it is made
  // lockable so Read can LockRect it. If Direct3DCreate9 or CreateDevice fails, device_ stays
  // null, and tests detect that through get().
  Device(UINT width, UINT height, D3DFORMAT depth = D3DFMT_D24S8) {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    window_ = SDL_CreateWindow("test", 0, 0, static_cast<int>(width), static_cast<int>(height),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = compat::WrapSdlWindow(window_);
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = depth;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // CreateDevice is handed &params_, not the local copy, so params() later returns the same
    // block that Reset is called with.
    params_ = pp;
    if (d3d_) d3d_->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params_, &device_);
  }
  // The device is released before the Direct3D object that created it, and the wrapped handle is
  // forgotten before the SDL window it refers to is destroyed.
  ~Device() {
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    compat::ForgetSdlWindow(compat::WrapSdlWindow(window_));
    SDL_DestroyWindow(window_);
  }
  IDirect3DDevice9* operator->() const { return device_; }
  IDirect3DDevice9* get() const { return device_; }
  D3DPRESENT_PARAMETERS& params() { return params_; }

  // Pixels of the current render target, top row first.
  std::vector<Rgb> Read(IDirect3DSurface9* surface = nullptr) {
    // With no surface given, GetRenderTarget adds a reference, and the Release at the end drops
    // it; a surface supplied by the caller is left to the caller.
    IDirect3DSurface9* s = surface;
    if (!s) device_->GetRenderTarget(0, &s);
    D3DSURFACE_DESC desc{};
    s->GetDesc(&desc);
    D3DLOCKED_RECT lr{};
    s->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    std::vector<Rgb> out(desc.Width * desc.Height);
    // width_ is remembered so that At can index the vector this call returns. At therefore assumes
    // its pixels came from the latest Read.
    width_ = desc.Width;
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x) {
        // Rows are stepped by Pitch, which may exceed Width·4. Within a pixel the bytes run blue,
        // green, red, unused, hence p[2], p[1], p[0].
        const auto* p = static_cast<const std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4;
        out[y * desc.Width + x] = Rgb{p[2], p[1], p[0]};
      }
    s->UnlockRect();
    if (!surface) s->Release();
    return out;
  }
  Rgb At(const std::vector<Rgb>& pixels, int x, int y) const { return pixels[y * width_ + x]; }

  // A four-vertex fan draws triangles (0,1,2) and (0,2,3), covering the quad.
  void Fan(const CVertex (&v)[4]) {
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(CVertex));
  }
  void Rect(float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.0f) {
    // The corners run clockwise on screen (y down), so the quad survives the default
    // counter-clockwise culling.
    CVertex v[4] = {{x0, y0, z, 1, c}, {x1, y0, z, 1, c}, {x1, y1, z, 1, c}, {x0, y1, z, 1, c}};
    Fan(v);
  }
  void TexRect(float x0, float y0, float x1, float y1, D3DCOLOR c, float u0 = 0, float v0 = 0, float u1 = 1,
               float v1 = 1) {
    // By default u and v span 0..1, so the whole texture maps onto the rectangle once.
    TVertex v[4] = {{x0, y0, 0, 1, c, u0, v0}, {x1, y0, 0, 1, c, u1, v0}, {x1, y1, 0, 1, c, u1, v1},
                    {x0, y1, 0, 1, c, u0, v1}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TVertex));
  }

 private:
  SDL_Window* window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DPRESENT_PARAMETERS params_{};
  UINT width_ = 0;
};

}  // namespace testing_device
