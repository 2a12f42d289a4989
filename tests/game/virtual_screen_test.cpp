// The virtual-screen wrappers and the bitmap font that draws through them: the scaling in
// place against a recording device, and real pixels under Xvfb.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "compat/win32/sdl_bridge.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/font.h"
#include "framework/graphics/recording_device.h"
#include "framework/graphics/virtual_screen.h"

namespace {

namespace fs = std::filesystem;

// Points g_Device at a recording device for each test. TearDown puts the width back at 640,
// detaches the device and empties every bound texture slot.
class VirtualScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Device = &device_;
    CDirectX9::InitSafeSetState();
  }
  void TearDown() override {
    g_PresentParams.BackBufferWidth = 640;
    g_Device = nullptr;
    for (CD3DSafeTexture& slot : g_BoundTextures) slot.entry = nullptr;
  }
  RecordingDevice device_;
};

// Vertices are given in 640-wide coordinates and scaled in place by BackBufferWidth/640, so at 320
// the corner 640,480 becomes 320,240. Only the vertices the primitive count reaches are touched:
// two fan triangles use four, leaving v[4] at 100, and two list triangles use six, halving it to
// 50. Type 9 is drawn unscaled.
TEST_F(VirtualScreen, WrappersScaleTheVerticesTheDrawUsesInPlace) {
  struct Case {
    UINT width;
    D3DPRIMITIVETYPE type;
    float x2, y2;  // the third vertex afterwards
    bool fifthTouched;
  };
  for (Case c : {Case{640, D3DPT_TRIANGLEFAN, 640, 480, false}, Case{320, D3DPT_TRIANGLEFAN, 320, 240, false},
                 Case{320, D3DPT_TRIANGLELIST, 320, 240, true}, Case{320, static_cast<D3DPRIMITIVETYPE>(9), 640, 480, false}}) {
    g_PresentParams.BackBufferWidth = c.width;
    ScreenVertex v[6] = {{0, 0, 0.5f, 1, 0xFF000000}, {640, 0, 0, 1, 0}, {640, 480, 0, 1, 0},
                         {0, 480, 0, 1, 0},          {100, 100, 0, 1, 0}, {100, 100, 0, 1, 0}};
    device_.ResetCounts();
    DrawPrimitiveUP20(c.type, 2, v, sizeof(ScreenVertex));
    EXPECT_EQ(device_.Count("DrawPrimitiveUP"), 1) << "unknown types still reach the device";
    EXPECT_EQ(v[2].x, c.x2) << c.width << " " << c.type;
    EXPECT_EQ(v[2].y, c.y2) << c.width << " " << c.type;
    EXPECT_EQ(v[4].x, c.fifthTouched ? 50.0f : 100.0f) << c.type;
    // rhw and colour pass through unchanged.
    EXPECT_EQ(v[0].rhw, 1.0f);
    EXPECT_EQ(v[0].colour, 0xFF000000u);
  }
  g_PresentParams.BackBufferWidth = 320;
  // The textured wrapper keeps z, u and v as given.
  ScreenTexVertex t[4] = {{640, 480, 1, 1, 0, 0.25f, 0.75f}};
  DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, t, sizeof(ScreenTexVertex));
  EXPECT_EQ(t[0].z, 0.5f);
  EXPECT_EQ(t[0].u, 0.25f);
  EXPECT_EQ(t[0].v, 0.75f);
  ScreenTexVertex grid[5] = {{10, 10, 0, 1, 0, 0, 0}, {10, 10, 0, 1, 0, 0, 0}, {10, 10, 0, 1, 0, 0, 0},
                             {10, 10, 0, 1, 0, 0, 0}, {10, 10, 0, 1, 0, 0, 0}};
  const WORD indices[4] = {1, 2, 3, 2};
  // The indexed draw scales the range that starts at vertex 1 and spans three vertices, so grid[1]
  // and grid[3] halve while grid[0] and grid[4] stay at 10.
  DrawIndexedPrimitiveUP28(D3DPT_TRIANGLESTRIP, 1, 3, 2, indices, D3DFMT_INDEX16, grid, sizeof(ScreenTexVertex));
  EXPECT_EQ(grid[0].x, 10.0f);
  EXPECT_EQ(grid[1].x, 5.0f);
  EXPECT_EQ(grid[3].x, 5.0f);
  EXPECT_EQ(grid[4].x, 10.0f);
}

// A cell's index is the character minus '0'; its column is the index mod 8 and its row is the
// index divided by 8, each 0.125 of the texture. Left and top sit 0.008 inside the cell, and right
// and bottom sit 0.121 past them. 'A' is 17: column 1, row 2, so left is 0.133 and top is 0.258.
TEST(FontCells, TextureCoordinatesOfACell) {
  struct Case {
    char c;
    float left, top, right, bottom;
  };
  for (Case c : {Case{'0', 0.008f, 0.008f, 0.129f, 0.129f}, Case{'A', 0.133f, 0.258f, 0.254f, 0.379f},
                 Case{'>', 0.758f, 0.133f, 0.879f, 0.254f}}) {
    float l, t, r, b;
    CFont::CellCoordinates(c.c, 256, 256, &l, &t, &r, &b);
    EXPECT_NEAR(l, c.left, 1e-6f) << c.c;
    EXPECT_NEAR(t, c.top, 1e-6f) << c.c;
    EXPECT_NEAR(r, c.right, 1e-6f) << c.c;
    EXPECT_NEAR(b, c.bottom, 1e-6f) << c.c;
  }
  // Characters below '0' lie outside the picture: a space is cell -16, column 0, row -2.
  float l, t, r, b;
  CFont::CellCoordinates(' ', 256, 256, &l, &t, &r, &b);
  EXPECT_NEAR(l, 0.008f, 1e-6f);
  EXPECT_NEAR(t, -0.25f + 0.008f, 1e-6f);
}

TEST_F(VirtualScreen, DrawStringDrawsOneQuadPerCharacterAndLeavesItsStates) {
  CFont font;
  // Setting the level size to 256 lets DrawString compute texture coordinates without any Init.
  font.m_LevelDesc.Width = font.m_LevelDesc.Height = 256;
  g_PresentParams.BackBufferWidth = 320;
  // Ten characters give ten draws of one quad each; x steps by the spacing 30, so the fifth quad
  // starts at 100 + 4·30 before halving.
  font.DrawString(100, 50, 32, 32, 30, 0x80FFFFFF, "PUSH>START");
  ASSERT_EQ(device_.drawnVertices.size(), 10u);
  ScreenTexVertex fifth[4];
  // Each recorded draw keeps its raw vertex bytes, read back here as four textured vertices.
  std::memcpy(fifth, device_.drawnVertices[4].data(), sizeof fifth);
  EXPECT_NEAR(fifth[0].u, 6 * 0.125f + 0.008f, 1e-6f);  // '>': row 1, column 6
  EXPECT_NEAR(fifth[0].v, 0.125f + 0.008f, 1e-6f);
  EXPECT_EQ(fifth[0].x, (100 + 4 * 30) * 0.5f);  // scaled to the half-size screen
  EXPECT_EQ(fifth[2].y, (50 + 32) * 0.5f);
  EXPECT_EQ(fifth[0].colour, 0x80FFFFFFu);
  // 0x144 is the Direct3D FVF for a pre-transformed position with a diffuse colour and one texture
  // coordinate set.
  EXPECT_EQ(device_.fvf, 0x144u);
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
  device_.drawnVertices.clear();
  font.DrawString(0, 0, 8, 8, 8, 0xFFFFFFFF, "");
  EXPECT_TRUE(device_.drawnVertices.empty());
}

// The real device in a hidden window, with a font picture in a data folder of its own.
class ScreenPixels : public ::testing::Test {
 protected:
  // Each test runs in a fresh temporary folder with data/graphics inside, so the font picture
  // written there is the one Init loads.
  void SetUp() override {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    dir_ = fs::temp_directory_path() / ("screen_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "data" / "graphics");
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The device is released before the window it was made for is forgotten and destroyed.
    g_DirectX9.Release();
    fs::current_path(old_);
    fs::remove_all(dir_);
    if (window_) {
      compat::ForgetSdlWindow(compat::WrapSdlWindow(window_));
      SDL_DestroyWindow(window_);
    }
    g_Device = nullptr;
    for (CD3DSafeTexture& slot : g_BoundTextures) slot.entry = nullptr;
  }
  void Start(int w, int h) {
    window_ = SDL_CreateWindow("t", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    g_DirectX9.Init(compat::WrapSdlWindow(window_), w, h, true, true);
  }
  // Copies the pixels row by row because the locked pitch may exceed a row's width in bytes; each
  // pixel is read as four bytes.
  std::vector<DWORD> ReadBack() {
    IDirect3DSurface9* s = nullptr;
    g_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s);
    D3DSURFACE_DESC desc{};
    s->GetDesc(&desc);
    D3DLOCKED_RECT lr{};
    s->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    width_ = desc.Width;
    std::vector<DWORD> px(desc.Width * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&px[y * desc.Width], static_cast<char*>(lr.pBits) + y * lr.Pitch, desc.Width * 4);
    s->UnlockRect();
    s->Release();
    return px;
  }
  // Masks off alpha so pixels compare by colour alone.
  DWORD At(const std::vector<DWORD>& px, int x, int y) const { return px[y * width_ + x] & 0x00FFFFFF; }

  fs::path dir_, old_;
  SDL_Window* window_ = nullptr;
  UINT width_ = 0;
};

// The quad 64,48 to 192,144 halves to 32,24 to 96,72 on the 320×240 screen. Every pixel inside
// that half-open box must be white and every other pixel black, so one stray edge pixel fails the
// test.
TEST_F(ScreenPixels, AQuadCoversExactlyItsPixelsAtHalfSize) {
  Start(320, 240);
  ASSERT_TRUE(g_DirectX9.BeginRender());
  ScreenVertex quad[4] = {{64, 48, 0, 1, 0xFFFFFFFF}, {192, 48, 0, 1, 0xFFFFFFFF}, {192, 144, 0, 1, 0xFFFFFFFF},
                          {64, 144, 0, 1, 0xFFFFFFFF}};
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, FALSE);
  g_Device->SetFVF(kScreenVertexFvf);
  DrawPrimitiveUP20(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
  g_DirectX9.EndRender();
  auto px = ReadBack();
  int wrong = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      bool inside = x >= 32 && x < 96 && y >= 24 && y < 72;
      if (At(px, x, y) != (inside ? 0xFFFFFFu : 0u)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

// A 256×256 font picture whose cells are filled with colours of their index; the cell of '>'
// is transparent, so the alpha test leaves a gap between the words.
void WriteFontPicture(const fs::path& path) {
  std::ofstream f(path, std::ios::binary);
  unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 32, 0x28};
  f.write(reinterpret_cast<char*>(header), 18);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Cells are 32 pixels square and eight to a row, in the font's character order, so '>' is
      // cell 14.
      int cell = (y / 32) * 8 + x / 32;
      unsigned char bgra[4] = {static_cast<unsigned char>(cell * 4), static_cast<unsigned char>(255 - cell * 4), 0x80,
                               static_cast<unsigned char>(cell == '>' - '0' ? 0 : 255)};
      f.write(reinterpret_cast<char*>(bgra), 4);
    }
}

TEST_F(ScreenPixels, FontDrawsPushStartFromThePicture) {
  WriteFontPicture(dir_ / "data" / "graphics" / "font.tga");
  Start(640, 480);
  ASSERT_TRUE(g_Font.Init());
  EXPECT_EQ(g_Font.m_LevelDesc.Width, 256u);
  ASSERT_TRUE(g_DirectX9.BeginRender());
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, FALSE);
  const char* text = "PUSH>START";
  g_Font.DrawString(40, 100, 32, 32, 40, 0xFFFFFFFF, text);
  g_DirectX9.EndRender();
  auto px = ReadBack();
  for (int k = 0; text[k]; ++k) {
    int cell = text[k] - '0';
    // A lit glyph shows red 0x80, green 255 minus 4·cell and blue 4·cell; 'P' is cell 32, giving
    // green 127 and blue 128. The transparent '>' leaves black.
    DWORD want = cell == '>' - '0' ? 0u : (0x80u << 16) | (static_cast<DWORD>(255 - cell * 4) << 8) | (cell * 4);
    // Each glyph is sampled 16 pixels into its cell; glyphs are 40 apart, and the 640-wide screen
    // applies no scaling.
    EXPECT_EQ(At(px, 40 + 40 * k + 16, 116), want) << text[k];
  }
  // Release leaves the font with no texture entry.
  g_Font.Release();
  EXPECT_EQ(g_Font.m_Texture.entry, nullptr);
}

}  // namespace
