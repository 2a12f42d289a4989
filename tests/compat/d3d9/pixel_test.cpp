// Pixel tests of the OpenGL device: what Direct3D 9 would draw, read back from the back buffer.
#include <cmath>
#include <cstring>
#include <thread>

#include "compat/d3d9/test_hooks.h"

#include "compat/d3d9/device_fixture.h"

using testing_device::Device;
using testing_device::FloatBits;
using testing_device::Identity;
using testing_device::Perspective;
using testing_device::Rgb;

namespace {

TEST(DevicePixels, PretransformedQuadCoversExactlyItsPixels) {
  Device d(640, 480);
  ASSERT_TRUE(d.get());
  struct Case { float x0, y0, x1, y1; };
  // The cases are an interior rect, the full screen, the single bottom-right pixel and a single
  // pixel in the middle.
  for (Case c : {Case{10, 20, 110, 70}, Case{0, 0, 640, 480}, Case{639, 479, 640, 480}, Case{300, 200, 301, 201}}) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d.Rect(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
    auto px = d.Read();
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // Coverage is half-open: pixel x is inside when x0 ≤ x < x1. The rect 300..301 must
        // therefore colour pixel 300 only, not 301.
        bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        Rgb want = inside ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        if (!(d.At(px, x, y) == want)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
  }
}

}  // namespace

namespace {

struct V3 {
  float x, y, z;
  D3DCOLOR colour;
};

struct V3N {
  float x, y, z, nx, ny, nz;
};

// shift 16, 8, 0 and 24 pick red, green, blue and alpha.
int Channel(D3DCOLOR c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

TEST(DevicePixels, BlendPairsGiveDirect3DResults) {
  Device d(64, 64);
  struct Case {
    DWORD src, dst;
    D3DCOLOR background, colour;
  };
  const Case cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF204080, 0x80FF0000},
      {D3DBLEND_ONE, D3DBLEND_ONE, 0xFF80C040, 0xFF808080},  // saturates green
      {D3DBLEND_ZERO, D3DBLEND_ONE, 0xFF123456, 0xFFFFFFFF},  // colour hidden, as the shadow volumes
      {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR, 0xFF40C0FF, 0xFFFF8000},  // inversion
  };
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  for (const Case& c : cases) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, c.background, 1.0f, 0);
    d->SetRenderState(D3DRS_SRCBLEND, c.src);
    d->SetRenderState(D3DRS_DESTBLEND, c.dst);
    d.Rect(0, 0, 64, 64, c.colour);
    Rgb got = d.At(d.Read(), 32, 32);
    // Each factor follows Direct3D's blend definitions, applied per channel. A factor that is not
    // listed yields −1.
    auto factor = [&](DWORD f, int shift, bool forSource) {
      float s = Channel(c.colour, shift) / 255.0f, sa = Channel(c.colour, 24) / 255.0f;
      float dd = Channel(c.background, shift) / 255.0f;
      (void)forSource;
      switch (f) {
        case D3DBLEND_ZERO: return 0.0f;
        case D3DBLEND_ONE: return 1.0f;
        case D3DBLEND_SRCALPHA: return sa;
        case D3DBLEND_INVSRCALPHA: return 1 - sa;
        case D3DBLEND_INVDESTCOLOR: return 1 - dd;
        case D3DBLEND_INVSRCCOLOR: return 1 - s;
      }
      return -1.0f;
    };
    auto expect = [&](int shift) {
      float s = Channel(c.colour, shift) / 255.0f, dd = Channel(c.background, shift) / 255.0f;
      // For the first case, red is 1·(128/255) + (32/255)·(1 − 128/255) ≈ 0.5645, which is 144.
      // Green is (64/255)·0.498 ≈ 0.125, which is 32.
      float v = s * factor(c.src, shift, true) + dd * factor(c.dst, shift, false);
      // The result is clamped to 1, as the device saturates. In the second case, green 0xC0 + 0x80
      // exceeds 1 and becomes 255.
      return static_cast<int>(std::lround(std::min(v, 1.0f) * 255));
    };
    Rgb want{expect(16), expect(8), expect(0)};
    EXPECT_TRUE(testing_device::Near(got, want)) << c.src << "/" << c.dst << " got " << got << " want " << want;
  }
}

TEST(DevicePixels, AlphaTestDiscardsZeroAlphaWithAndWithoutBlending) {
  Device d(32, 32);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  d->SetRenderState(D3DRS_ALPHAREF, 0);
  for (BOOL blend : {FALSE, TRUE}) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    // ONE/ZERO makes blending leave the colour unchanged, so with or without blending, only the
    // discard decides what is visible.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d.Rect(0, 0, 16, 32, 0x00FFFFFF);   // alpha 0: discarded
    d.Rect(16, 0, 32, 32, 0x01FFFFFF);  // alpha 1: kept
    auto px = d.Read();
    EXPECT_EQ(d.At(px, 8, 16), (Rgb{0, 0, 0})) << blend;
    EXPECT_EQ(d.At(px, 24, 16), (Rgb{255, 255, 255})) << blend;
  }
}

TEST(DevicePixels, CullingFollowsDirect3DWindingOnScreenAndIn3D) {
  Device d(64, 64);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Clockwise on screen (y down): top-left, top-right, bottom-left.
  testing_device::CVertex cw[3] = {{0, 0, 0, 1, 0xFFFFFFFF}, {64, 0, 0, 1, 0xFFFFFFFF}, {0, 64, 0, 1, 0xFFFFFFFF}};
  // Swapping the last two vertices reverses the winding.
  testing_device::CVertex ccw[3] = {cw[0], cw[2], cw[1]};
  // The same in world space, seen through a camera at the origin looking along +z.
  V3 wcw[3] = {{-4, 4, 2, 0xFFFFFFFF}, {4, 4, 2, 0xFFFFFFFF}, {-4, -4, 2, 0xFFFFFFFF}};
  V3 wccw[3] = {wcw[0], wcw[2], wcw[1]};
  D3DMATRIX id = Identity(), proj = Perspective(1.5707964f, 1.0f, 0.5f, 10.0f);
  d->SetTransform(D3DTS_WORLD, &id);
  d->SetTransform(D3DTS_VIEW, &id);
  d->SetTransform(D3DTS_PROJECTION, &proj);
  struct Case {
    DWORD cull;
    bool cwDrawn, ccwDrawn;
  };
  // Direct3D's CULL_CCW culls counter-clockwise triangles, so clockwise ones stay; CULL_CW is the
  // reverse.
  for (Case c : {Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_NONE, true, true}}) {
    d->SetRenderState(D3DRS_CULLMODE, c.cull);
    for (int space = 0; space < 2; ++space)
      for (int winding = 0; winding < 2; ++winding) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        if (space == 0) {
          d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
          d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, winding == 0 ? cw : ccw, sizeof(testing_device::CVertex));
        } else {
          d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
          d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, winding == 0 ? wcw : wccw, sizeof(V3));
        }
        bool drawn = d.At(d.Read(), 10, 10) == Rgb{255, 255, 255};
        EXPECT_EQ(drawn, winding == 0 ? c.cwDrawn : c.ccwDrawn)
            << "cull " << c.cull << (space ? " world" : " screen") << (winding ? " ccw" : " cw");
      }
  }
}

TEST(DevicePixels, WorldSpaceTopLeftStaysTopLeft) {
  Device d(64, 64);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  D3DMATRIX id = Identity(), proj = Perspective(1.5707964f, 1.0f, 0.5f, 10.0f);
  d->SetTransform(D3DTS_PROJECTION, &proj);
  d->SetTransform(D3DTS_VIEW, &id);
  // A triangle in the upper left quadrant of view space (x < 0, y > 0).
  V3 tri[3] = {{-2, 2, 2, 0xFFFF0000}, {-0.2f, 2, 2, 0xFFFF0000}, {-2, 0.2f, 2, 0xFFFF0000}};
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V3));
  auto px = d.Read();
  // Pixel (4,4) maps to view (−1.72, 1.72) at depth 2. That point is inside the triangle, since x
  // + y = 0 ≤ 1.8.
  EXPECT_EQ(d.At(px, 4, 4), (Rgb{255, 0, 0}));
  EXPECT_EQ(d.At(px, 60, 60), (Rgb{0, 0, 0}));
}

TEST(DevicePixels, DepthTestLessEqualAndWritesOff) {
  Device d(32, 32);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  d.Rect(0, 0, 32, 32, 0xFF0000FF, 0.5f);  // blue at depth 0.5
  d.Rect(0, 0, 16, 32, 0xFFFF0000, 0.7f);  // behind: hidden
  d.Rect(16, 0, 32, 32, 0xFF00FF00, 0.5f); // equal depth passes LESSEQUAL
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  // The depth test passes, but ZWRITEENABLE is off, so the depth at x < 8 stays 0.5.
  d.Rect(0, 0, 8, 32, 0xFFFFFFFF, 0.1f);    // in front, not written
  d.Rect(0, 0, 8, 32, 0xFFFF00FF, 0.3f);    // still passes against 0.5
  auto px = d.Read();
  EXPECT_EQ(d.At(px, 12, 16), (Rgb{0, 0, 255}));
  EXPECT_EQ(d.At(px, 24, 16), (Rgb{0, 255, 0}));
  EXPECT_EQ(d.At(px, 4, 16), (Rgb{255, 0, 255}));
}

TEST(DevicePixels, DirectionalLightAndAmbientShadeALitTriangle) {
  Device d(32, 32);
  D3DMATRIX id = Identity(), proj = Perspective(1.5707964f, 1.0f, 0.5f, 10.0f);
  d->SetTransform(D3DTS_PROJECTION, &proj);
  d->SetTransform(D3DTS_VIEW, &id);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_AMBIENT, 0xFF444444);
  D3DMATERIAL9 m{};
  m.Diffuse = {0.8f, 0.6f, 0.4f, 1};
  m.Ambient = {1, 1, 1, 1};
  d->SetMaterial(&m);
  D3DLIGHT9 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {1, 1, 1, 0};
  l.Ambient = {0.1f, 0.1f, 0.1f, 0};
  l.Direction = {0, -2, 2};  // not unit length: the device normalises it
  d->SetLight(0, &l);
  d->LightEnable(0, TRUE);
  struct Case {
    float nx, ny, nz;  // the normal as given; its length is kept
  };
  for (Case c : {Case{0, 0, -1}, Case{0, 1, 0}, Case{0, 0, 1}, Case{0, 0, -0.5f}}) {
    V3N tri[3] = {{-5, 5, 2, c.nx, c.ny, c.nz}, {5, 5, 2, c.nx, c.ny, c.nz}, {-5, -5, 2, c.nx, c.ny, c.nz}};
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V3N));
    // The light points along (0,−2,2), so N·(−L) = (2ny − 2nz)/√8. The normal keeps its length, so
    // (0,0,−0.5) gives half the value of (0,0,−1).
    float lambert = std::max(0.0f, (c.ny * 2 - c.nz * 2) / std::sqrt(8.0f));
    auto channel = [&](float diffuse) {
      // The ambient term is material ambient 1 × (global 0x44/255 + light ambient 0.1) ≈ 0.367.
      // For normal (0,0,−1), red is 0.367 + 0.8·0.707 ≈ 0.932, which is 238. For (0,0,1) the
      // diffuse term is 0 and red is 94.
      float v = 1.0f * (0x44 / 255.0f + 0.1f) + diffuse * lambert;
      return static_cast<int>(std::lround(std::min(v, 1.0f) * 255));
    };
    Rgb want{channel(0.8f), channel(0.6f), channel(0.4f)};
    Rgb got = d.At(d.Read(), 4, 4);
    EXPECT_TRUE(testing_device::Near(got, want)) << c.ny << "," << c.nz << " got " << got << " want " << want;
  }
}

TEST(DevicePixels, VertexColourSuppliesDiffuseWhileLit) {
  Device d(16, 16);
  D3DMATRIX proj = Perspective(1.5707964f, 1.0f, 0.5f, 10.0f);
  d->SetTransform(D3DTS_PROJECTION, &proj);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_AMBIENT, 0);
  D3DMATERIAL9 m{};
  m.Diffuse = {1, 1, 1, 1};
  d->SetMaterial(&m);
  D3DLIGHT9 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {1, 1, 1, 0};
  l.Direction = {0, 0, 1};
  d->SetLight(0, &l);
  d->LightEnable(0, TRUE);
  struct VN {
    float x, y, z, nx, ny, nz;
    D3DCOLOR c;
  } tri[3] = {{-5, 5, 2, 0, 0, -1, 0xFF00FF00}, {5, 5, 2, 0, 0, -1, 0xFF00FF00}, {-5, -5, 2, 0, 0, -1, 0xFF00FF00}};
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(VN));
  EXPECT_EQ(d.At(d.Read(), 2, 2), (Rgb{0, 255, 0}));
}

TEST(DevicePixels, LinearTableFogByViewDepth) {
  Device d(16, 16);
  D3DMATRIX id = Identity(), proj = Perspective(1.5707964f, 1.0f, 0.5f, 100.0f);
  d->SetTransform(D3DTS_PROJECTION, &proj);
  d->SetTransform(D3DTS_VIEW, &id);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_FOGENABLE, TRUE);
  d->SetRenderState(D3DRS_FOGCOLOR, 0xFF111130);
  d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  d->SetRenderState(D3DRS_FOGSTART, FloatBits(5));
  d->SetRenderState(D3DRS_FOGEND, FloatBits(10));
  struct Case {
    float depth, f;
  };
  for (Case c : {Case{4, 1}, Case{7.5f, 0.5f}, Case{20, 0}}) {
    // With a 90° field of view the visible half-width at depth d is d, so ±10d covers the screen
    // at every depth tested.
    float k = c.depth * 10;
    V3 tri[3] = {{-k, k, c.depth, 0xFFFFFFFF}, {k, k, c.depth, 0xFFFFFFFF}, {-k, -k, c.depth, 0xFFFFFFFF}};
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V3));
    // Linear fog gives f = (end − depth)/(end − start), clamped to 0..1. Depth 4 gives 1, 7.5
    // gives 0.5 and 20 gives 0. At 7.5 the result is 0.5·255 + 0.5·0x11 = 136 for red and 152 for
    // blue.
    auto mix = [&](int fog) { return static_cast<int>(std::lround(c.f * 255 + (1 - c.f) * fog)); };
    Rgb want{mix(0x11), mix(0x11), mix(0x30)};
    Rgb got = d.At(d.Read(), 2, 2);
    EXPECT_TRUE(testing_device::Near(got, want)) << c.depth << " got " << got << " want " << want;
  }
  // Pre-transformed quads (w = 1) stay clear of fog.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  d.Rect(0, 0, 16, 16, 0xFFFFFFFF);
  EXPECT_EQ(d.At(d.Read(), 8, 8), (Rgb{255, 255, 255}));
}

TEST(DevicePixels, StencilCountsWrapAndCompareAsDirect3D) {
  Device d(32, 32);
  // D3DCLEAR_STENCIL is valid here because the fixture's default depth format, D24S8, has stencil
  // bits.
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  d->SetRenderState(D3DRS_STENCILREF, 1);
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  d.Rect(0, 0, 16, 32, 0xFFFFFFFF);  // left: 1
  d.Rect(0, 0, 8, 32, 0xFFFFFFFF);   // far left: 2
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
  d.Rect(24, 0, 32, 32, 0xFFFFFFFF);  // far right: 0 - 1 wraps to 255
  EXPECT_EQ(d.At(d.Read(), 4, 4), (Rgb{0, 0, 0})) << "blend (zero, one) leaves the colour";
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);  // ref <= stencil
  d.Rect(0, 0, 32, 32, 0xFFFF0000);
  auto px = d.Read();
  EXPECT_EQ(d.At(px, 4, 4), (Rgb{255, 0, 0}));   // 1 <= 2
  EXPECT_EQ(d.At(px, 12, 4), (Rgb{255, 0, 0}));  // 1 <= 1
  EXPECT_EQ(d.At(px, 20, 4), (Rgb{0, 0, 0}));    // 1 <= 0 fails
  EXPECT_EQ(d.At(px, 28, 4), (Rgb{255, 0, 0}));  // 1 <= 255
  // Clear resets the count whatever the write mask.
  d->SetRenderState(D3DRS_STENCILWRITEMASK, 0);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  d.Rect(0, 0, 32, 32, 0xFFFF0000);
  EXPECT_EQ(d.At(d.Read(), 4, 4), (Rgb{0, 0, 0}));
}

TEST(DevicePixels, RenderTargetTextureDrawnBackIsUpright) {
  Device d(64, 64);
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(d->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr), D3D_OK);
  IDirect3DSurface9 *surface = nullptr, *back = nullptr;
  target->GetSurfaceLevel(0, &surface);
  d->GetRenderTarget(0, &back);
  ASSERT_EQ(d->SetRenderTarget(0, surface), D3D_OK);
  D3DVIEWPORT9 vp{};
  d->GetViewport(&vp);
  // The viewport must follow the render target's size: 32 here, and 64 after switching back.
  EXPECT_EQ(vp.Width, 32u);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  d.Rect(0, 0, 32, 8, 0xFFFF0000);  // a red band along the top
  d->SetRenderTarget(0, back);
  d->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 64u);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  d->SetTexture(0, target);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);  // one level: level 0 is used
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  d.TexRect(0, 0, 64, 64, 0xFFFFFFFF);
  auto px = d.Read();
  // Stretched to 64 px, the 8-row band fills rows 0..15. Red at row 4 and blue at row 40 show the
  // texture is not flipped vertically.
  EXPECT_EQ(d.At(px, 32, 4), (Rgb{255, 0, 0}));
  EXPECT_EQ(d.At(px, 32, 40), (Rgb{0, 0, 255}));
  d->SetTexture(0, nullptr);
  surface->Release();
  back->Release();
  target->Release();
}

TEST(DevicePixels, TextureStageCombinesAndUnboundTextureReadsWhite) {
  Device d(16, 16);
  IDirect3DTexture9* tex = nullptr;
  ASSERT_EQ(d->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  tex->LockRect(0, &lr, nullptr, 0);
  for (int i = 0; i < 4; ++i) static_cast<DWORD*>(lr.pBits)[i] = 0xFF80FF40;  // opaque texels
  tex->UnlockRect(0);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  struct Case {
    bool bound;
    DWORD arg1;
    Rgb want;
  };
  // The texel is R 0x80, G 0xFF, B 0x40. Modulated by grey 0x80, it gives about 0x40, 0x80, 0x20.
  // Diffuse times diffuse gives 0x40. An unbound texture reads as white, so the result is the grey
  // itself.
  for (Case c : {Case{true, D3DTA_TEXTURE, Rgb{0x40, 0x80, 0x20}}, Case{true, D3DTA_DIFFUSE, Rgb{0x40, 0x40, 0x40}},
                 Case{false, D3DTA_TEXTURE, Rgb{0x80, 0x80, 0x80}}}) {
    d->SetTexture(0, c.bound ? tex : nullptr);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d.TexRect(0, 0, 16, 16, 0xFF808080);
    Rgb got = d.At(d.Read(), 8, 8);
    EXPECT_TRUE(testing_device::Near(got, c.want)) << c.bound << " " << c.arg1 << " got " << got;
  }
  d->SetTexture(0, nullptr);
  tex->Release();
}

TEST(DevicePixels, UntexturedFormatSamplesTheBoundTextureAtTheOrigin) {
  Device d(16, 16);
  IDirect3DTexture9* tex = nullptr;
  d->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
  D3DLOCKED_RECT lr{};
  tex->LockRect(0, &lr, nullptr, 0);
  auto* texels = static_cast<DWORD*>(lr.pBits);
  texels[0] = 0x80FFFFFF;  // (0, 0): half alpha
  texels[1] = texels[2] = texels[3] = 0xFFFFFFFF;
  tex->UnlockRect(0);
  d->SetTexture(0, tex);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  d.Rect(0, 0, 16, 16, 0xFF000000);  // a black veil without texture coordinates
  Rgb got = d.At(d.Read(), 8, 8);
  // The texel at (0,0) gives alpha 0x80, times vertex alpha 0xFF. Blending black over white then
  // gives 255·(1 − 128/255) = 127.
  EXPECT_TRUE(testing_device::Near(got, Rgb{127, 127, 127})) << got;
  d->SetTexture(0, nullptr);
  tex->Release();
}

TEST(DevicePixels, BackBufferKeepsItsContentAcrossPresent) {
  Device d(16, 16);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  d->BeginScene();
  d->EndScene();
  ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  d->BeginScene();
  // Alpha blending is off on this device, so the half alpha does not matter and the left half
  // becomes pure red.
  d.Rect(0, 0, 8, 16, 0x80FF0000);
  d->EndScene();
  d->Present(nullptr, nullptr, nullptr, nullptr);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  auto px = d.Read(back);
  back->Release();
  // The green clear presented before must still be in the back buffer after the second Present.
  EXPECT_EQ(d.At(px, 12, 8), (Rgb{0, 255, 0}));
  EXPECT_EQ(d.At(px, 4, 8), (Rgb{255, 0, 0}));
}

TEST(DevicePixels, WireframeDrawsTheEdgesOnly) {
  Device d(32, 32);
  d->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  d.Rect(4, 4, 28, 28, 0xFFFFFFFF);
  auto px = d.Read();
  // (16,4) lies on the top edge. (10,20) is inside the rect but away from both its border and the
  // fan's diagonal, where x = y.
  EXPECT_EQ(d.At(px, 16, 4), (Rgb{255, 255, 255}));
  EXPECT_EQ(d.At(px, 10, 20), (Rgb{0, 0, 0}));
}

// Every state group applied on every draw must give the same picture as the cached path: a
// group that a setter forgets to mark dirty shows up as a difference.
TEST(DevicePixels, CachedAndUncachedStateGiveTheSamePicture) {
  std::vector<Rgb> pictures[2];
  for (int caching = 0; caching < 2; ++caching) {
    Device d(64, 64);
    // The first pass applies all state on every draw and the second uses the cache. The two
    // pictures must match byte for byte.
    compat::SetGlStateCaching(d.get(), caching == 1);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030, 1.0f, 0);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d.Rect(0, 0, 40, 40, 0x80FF0000, 0.5f);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    d.Rect(20, 20, 60, 60, 0xFF004000, 0.7f);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    d.Rect(10, 30, 50, 50, 0xFF000080, 0.9f);
    d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d.Rect(0, 50, 64, 64, 0xFF202020);
    d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    d.Rect(0, 40, 64, 64, 0xFF404040);
    // A lit, fogged, textured triangle, then an unlit one, then the texture taken away.
    IDirect3DTexture9* tex = nullptr;
    d->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
    D3DLOCKED_RECT lr{};
    tex->LockRect(0, &lr, nullptr, 0);
    // The texels differ in their green and blue bytes; for example, i = 3 gives 0xC0FFB0A0.
    for (int i = 0; i < 4; ++i) static_cast<DWORD*>(lr.pBits)[i] = 0xC0FF8040u + i * 0x1020;
    tex->UnlockRect(0);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    D3DMATRIX proj = Perspective(1.2f, 1.0f, 0.5f, 50.0f);
    d->SetTransform(D3DTS_PROJECTION, &proj);
    D3DLIGHT9 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {0.9f, 0.7f, 0.5f, 0};
    l.Direction = {0.3f, -1, 1};
    d->SetLight(0, &l);
    d->LightEnable(0, TRUE);
    D3DMATERIAL9 m{};
    m.Diffuse = {1, 1, 1, 0.8f};
    m.Ambient = {0.5f, 0.5f, 0.5f, 1};
    d->SetMaterial(&m);
    d->SetRenderState(D3DRS_AMBIENT, 0xFF303030);
    d->SetRenderState(D3DRS_FOGENABLE, TRUE);
    d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    d->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00);
    d->SetRenderState(D3DRS_FOGSTART, FloatBits(2));
    d->SetRenderState(D3DRS_FOGEND, FloatBits(8));
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetTexture(0, tex);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    struct VNT {
      float x, y, z, nx, ny, nz, u, v;
    } tri[3] = {{-3, 3, 4, 0, 0, -1, 0, 0}, {3, 3, 6, 0, 0.5f, -1, 1, 0}, {-3, -3, 5, 1, 0, -1, 0, 1}};
    d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(VNT));
    // Each of these alone must reach the next draw.
    m.Diffuse = {0.2f, 1, 0.4f, 1};
    d->SetMaterial(&m);
    VNT moved[3] = {tri[0], tri[1], tri[2]};
    for (VNT& v : moved) v.x += 1.5f;
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, moved, sizeof(VNT));
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1;
    world._42 = -1.5f;
    d->SetTransform(D3DTS_WORLD, &world);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, moved, sizeof(VNT));
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(VNT));
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri + 0, sizeof(VNT));
    d->SetTexture(0, nullptr);
    tex->Release();
    d.Rect(50, 0, 64, 14, 0x80FFFFFF);
    pictures[caching] = d.Read();
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
}

TEST(DevicePixels, LargerDepthSurfaceAlignsAtTheTopLeft) {
  Device d(64, 64);
  IDirect3DTexture9* target = nullptr;
  d->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr);
  IDirect3DSurface9 *surface = nullptr, *back = nullptr;
  target->GetSurfaceLevel(0, &surface);
  d->GetRenderTarget(0, &back);
  // This clear sets the whole 64×64 depth buffer to 1.0 and the back buffer to black; the 32×32
  // pass then draws only into the texture.
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // The automatic 64×64 depth buffer stays bound; the 32×32 pass writes depth 0.5 into its
  // top-left quarter only.
  d->SetRenderTarget(0, surface);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  d.Rect(0, 0, 32, 32, 0xFFFFFFFF, 0.5f);
  d->SetRenderTarget(0, back);
  // Depth 0.7 fails LESSEQUAL against the 0.5 in the top-left quarter and passes against 1.0
  // everywhere else.
  d.Rect(0, 0, 64, 64, 0xFF00FF00, 0.7f);
  auto px = d.Read();
  EXPECT_EQ(d.At(px, 16, 16), (Rgb{0, 0, 0}));   // behind the shadow pass's depth
  EXPECT_EQ(d.At(px, 48, 16), (Rgb{0, 255, 0}));
  EXPECT_EQ(d.At(px, 16, 48), (Rgb{0, 255, 0}));
  surface->Release();
  back->Release();
  target->Release();
}

TEST(DeviceState, DefaultsAreDirect3DDefaults) {
  Device d(16, 16);
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  const Case cases[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},          {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},       {D3DRS_DESTBLEND, D3DBLEND_ZERO},     {D3DRS_LIGHTING, TRUE},
      {D3DRS_COLORVERTEX, TRUE},            {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_NORMALIZENORMALS, FALSE},      {D3DRS_COLORWRITEENABLE, 0xF},        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_CLIPPING, TRUE},               {D3DRS_LASTPIXEL, TRUE},              {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},     {D3DRS_SPECULARENABLE, FALSE},
  };
  for (const Case& c : cases) {
    // v is preset to a value that no case expects, so a getter that writes nothing cannot pass by
    // chance.
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(d->GetRenderState(c.state, &v), D3D_OK);
    EXPECT_EQ(v, c.value) << c.state;
  }
  DWORD v = 0;
  d->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
  d->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
  d->GetTextureStageState(0, D3DTSS_ALPHAARG2, &v);
  EXPECT_EQ(v, D3DTA_CURRENT);
  d->GetSamplerState(3, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(v, DWORD(D3DTADDRESS_WRAP));
  D3DMATRIX m{};
  // Texture transforms default to identity, checked here on stage 5.
  d->GetTransform(D3DTS_TEXTURE5, &m);
  EXPECT_EQ(m._11, 1.0f);
  EXPECT_EQ(m._12, 0.0f);
}

TEST(DeviceState, ForcedLossLastsUntilResetWhichRestoresDefaults) {
  Device d(16, 16);
  d->SetRenderState(D3DRS_AMBIENT, 0x12345678);
  EXPECT_EQ(d->TestCooperativeLevel(), D3D_OK);
  compat::ForceDeviceNotReset(d.get());
  EXPECT_EQ(d->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // The lost state persists: repeated queries keep reporting DEVICENOTRESET until Reset.
  EXPECT_EQ(d->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(d->Reset(&d.params()), D3D_OK);
  EXPECT_EQ(d->TestCooperativeLevel(), D3D_OK);
  DWORD v = 1;
  d->GetRenderState(D3DRS_AMBIENT, &v);
  // Reset restores the Direct3D default ambient of 0 in place of the value set before the loss.
  EXPECT_EQ(v, 0u);
}

TEST(DeviceState, BoundTextureOutlivesTheProgramsLastRelease) {
  Device d(16, 16);
  IDirect3DTexture9* tex = nullptr;
  d->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
  d->SetTexture(0, tex);
  // SetTexture holds its own reference, so the caller's Release leaves a count of 1. The
  // GetTexture below adds one more, which is released right after.
  EXPECT_EQ(tex->Release(), 1u);  // the device's reference
  IDirect3DBaseTexture9* got = nullptr;
  d->GetTexture(0, &got);
  EXPECT_EQ(got, tex);
  got->Release();
  d->SetTexture(0, nullptr);
}

TEST(DeviceState, TextureMadeOnAnotherThreadDrawsOnThisOne) {
  Device d(16, 16);
  IDirect3DTexture9* tex = nullptr;
  std::thread loader([&] {
    d->CreateTexture(4, 4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
    for (UINT l = 0; l < tex->GetLevelCount(); ++l) {
      D3DLOCKED_RECT lr{};
      D3DSURFACE_DESC desc{};
      tex->GetLevelDesc(l, &desc);
      tex->LockRect(l, &lr, nullptr, 0);
      for (UINT i = 0; i < desc.Width * desc.Height; ++i) static_cast<DWORD*>(lr.pBits)[i] = 0xFF00FFFF;
      tex->UnlockRect(l);
    }
  });
  // The loader thread is joined before the device draws, so the texture is complete by then.
  loader.join();
  // Levels = 0 on a 4×4 texture makes the full chain: 4×4, 2×2 and 1×1.
  EXPECT_EQ(tex->GetLevelCount(), 3u);
  d->SetTexture(0, tex);
  d.TexRect(0, 0, 16, 16, 0xFFFFFFFF);
  EXPECT_EQ(d.At(d.Read(), 8, 8), (Rgb{0, 255, 255}));
  d->SetTexture(0, nullptr);
  tex->Release();
}

TEST(DeviceState, ClearNeedsTheBuffersItNames) {
  Device d(16, 16, D3DFMT_D16);
  EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  // D16 has no stencil bits, so a clear that names the stencil must fail.
  EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->BeginScene(), D3D_OK);
  // A nested BeginScene is rejected, and so is an EndScene with no open scene.
  EXPECT_EQ(d->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->EndScene(), D3D_OK);
  EXPECT_EQ(d->EndScene(), D3DERR_INVALIDCALL);
}

}  // namespace
