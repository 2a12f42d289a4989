// Textures from picture files and the BMP writer, without a device: the texels stay on the CPU.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include <d3dx9.h>

namespace {

namespace fs = std::filesystem;

struct Pixel {
  unsigned char r, g, b, a;
};

// An uncompressed 32-bit TGA (bottom-up unless topDown) or 24-bit when !alpha.
void WriteTga(const fs::path& path, int w, int h, const std::vector<Pixel>& px, bool alpha, bool topDown) {
  std::ofstream f(path, std::ios::binary);
  unsigned char header[18] = {};
  header[2] = 2;
  header[12] = static_cast<unsigned char>(w);
  header[13] = static_cast<unsigned char>(w >> 8);
  header[14] = static_cast<unsigned char>(h);
  header[15] = static_cast<unsigned char>(h >> 8);
  header[16] = alpha ? 32 : 24;
  header[17] = static_cast<unsigned char>((alpha ? 8 : 0) | (topDown ? 0x20 : 0));
  f.write(reinterpret_cast<char*>(header), 18);
  for (int row = 0; row < h; ++row) {
    int y = topDown ? row : h - 1 - row;
    for (int x = 0; x < w; ++x) {
      const Pixel& p = px[y * w + x];
      unsigned char bgra[4] = {p.b, p.g, p.r, p.a};
      f.write(reinterpret_cast<char*>(bgra), alpha ? 4 : 3);
    }
  }
}

DWORD Texel(IDirect3DTexture9* t, UINT level, UINT x, UINT y) {
  D3DLOCKED_RECT lr{};
  t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY);
  DWORD v;
  std::memcpy(&v, static_cast<const char*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
  t->UnlockRect(level);
  return v;
}

class TextureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("d3dx9_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(TextureFiles, SizeRoundsUpToPowersOfTwoWithAFullMipChain) {
  struct Case { int w, h; UINT rw, rh, levels; };
  for (Case c : {Case{3, 5, 4, 8, 4}, Case{256, 256, 256, 256, 9}, Case{640, 480, 1024, 512, 11}, Case{1, 1, 1, 1, 1}}) {
    std::vector<Pixel> px(std::size_t(c.w) * c.h, Pixel{10, 20, 30, 255});
    WriteTga(dir_ / "p.tga", c.w, c.h, px, true, false);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(nullptr, (dir_ / "p.tga").c_str(), &t), D3D_OK);
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, c.rw) << c.w;
    EXPECT_EQ(desc.Height, c.rh) << c.h;
    EXPECT_EQ(t->GetLevelCount(), c.levels) << c.w << "x" << c.h;
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(Texel(t, c.levels - 1, 0, 0), 0xFF0A141Eu);  // a flat picture stays flat down the chain
    t->Release();
  }
}

TEST_F(TextureFiles, AlphaAndOrientationByFormat) {
  // Top row red, bottom row blue, with alpha 0x40.
  std::vector<Pixel> px = {{255, 0, 0, 0x40}, {255, 0, 0, 0x40}, {0, 0, 255, 0x40}, {0, 0, 255, 0x40}};
  struct Case { const char* name; bool alpha, topDown; DWORD top, bottom; D3DFORMAT format; };
  for (Case c : {Case{"a.tga", true, false, 0x40FF0000, 0x400000FF, D3DFMT_A8R8G8B8},
                 Case{"b.tga", true, true, 0x40FF0000, 0x400000FF, D3DFMT_A8R8G8B8},
                 Case{"c.tga", false, false, 0xFFFF0000, 0xFF0000FF, D3DFMT_X8R8G8B8}}) {
    WriteTga(dir_ / c.name, 2, 2, px, c.alpha, c.topDown);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(nullptr, (dir_ / c.name).c_str(), &t), D3D_OK) << c.name;
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.format) << c.name;
    EXPECT_EQ(Texel(t, 0, 1, 0), c.top) << c.name;
    EXPECT_EQ(Texel(t, 0, 0, 1), c.bottom) << c.name;
    t->Release();
  }
}

TEST_F(TextureFiles, MissingOrBrokenFilesFail) {
  std::ofstream(dir_ / "broken.bmp") << "not a picture";
  for (const char* name : {"missing.tga", "broken.bmp"}) {
    IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, (dir_ / name).c_str(), &t), D3DXERR_INVALIDDATA) << name;
    EXPECT_EQ(t, nullptr);
  }
}

TEST_F(TextureFiles, WindowsStyleNamesResolve) {
  fs::create_directories(dir_ / "Data" / "Graphics");
  WriteTga(dir_ / "Data" / "Graphics" / "Font.TGA", 1, 1, {Pixel{1, 2, 3, 4}}, true, false);
  fs::path old = fs::current_path();
  fs::current_path(dir_);
  IDirect3DTexture9* t = nullptr;
  HRESULT hr = D3DXCreateTextureFromFileA(nullptr, ".\\data\\graphics\\font.tga", &t);
  fs::current_path(old);
  ASSERT_EQ(hr, D3D_OK);
  t->Release();
}

// The BMP written from a surface, then read back as a texture and byte by byte.
TEST_F(TextureFiles, SavedBmpIsUpright24Bit) {
  std::vector<Pixel> px(6 * 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) px[y * 6 + x] = Pixel{static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 100), 7, 255};
  WriteTga(dir_ / "src.tga", 6, 3, px, false, false);
  // A 6×3 picture loads stretched; write a surface of our own instead.
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(nullptr, (dir_ / "src.tga").c_str(), &t), D3D_OK);
  IDirect3DSurface9* s = nullptr;
  t->GetSurfaceLevel(0, &s);
  D3DLOCKED_RECT lr{};
  s->LockRect(&lr, nullptr, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      unsigned char* p = static_cast<unsigned char*>(lr.pBits) + y * lr.Pitch + x * 4;
      p[0] = 7;
      p[1] = static_cast<unsigned char>(y * 60);
      p[2] = static_cast<unsigned char>(x * 30);
      p[3] = 0;
    }
  s->UnlockRect();
  ASSERT_EQ(D3DXSaveSurfaceToFileA((dir_ / "shot.bmp").c_str(), D3DXIFF_BMP, s, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(D3DXSaveSurfaceToFileA((dir_ / "shot.png").c_str(), D3DXIFF_PNG, s, nullptr, nullptr), D3DERR_INVALIDCALL);
  s->Release();
  t->Release();

  std::ifstream f(dir_ / "shot.bmp", std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(b.size(), 54u + 4 * 24);  // rows of 8 × 3 bytes, already a multiple of 4
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(b[18], 8);   // width
  EXPECT_EQ(b[22], 4);   // height, positive: bottom-up rows
  EXPECT_EQ(b[28], 24);  // bits per pixel
  // The last stored row is the top of the picture.
  const unsigned char* top = &b[54 + 3 * 24];
  EXPECT_EQ(top[3 * 5 + 2], 150);  // red of x = 5, y = 0
  EXPECT_EQ(top[3 * 5 + 1], 0);
  const unsigned char* bottom = &b[54];
  EXPECT_EQ(bottom[1], 180);  // green of y = 3
  IDirect3DTexture9* back = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(nullptr, (dir_ / "shot.bmp").c_str(), &back), D3D_OK);
  EXPECT_EQ(Texel(back, 0, 5, 0), 0xFF960007u);
  back->Release();
}

}  // namespace
