// Textures from picture files and the BMP writer, without a device: the texels stay on the CPU.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <d3dx9.h>

#include "compat/d3dx9/picture_data.h"
#include "compat/d3dx9_mesh/fake_device.h"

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

  // A picture file written into the folder and the result its loading must give.
  struct LoadCase {
    const char* name;
    std::string bytes;
    HRESULT result;
  };
  // Writes and loads each case: a refused picture leaves no texture behind.
  void ExpectLoads(const std::vector<LoadCase>& cases) {
    for (const LoadCase& c : cases) {
      std::ofstream(dir_ / c.name, std::ios::binary) << c.bytes;
      IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
      EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, (dir_ / c.name).c_str(), &t), c.result) << c.name;
      if (c.result != D3D_OK) {
        EXPECT_EQ(t, nullptr) << c.name;
      } else if (t) {
        t->Release();
      }
    }
  }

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

std::string Le(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// A TGA header (type 2 uncompressed, 10 run-length) followed by `body`.
std::string Tga(int type, int w, int h, int bits, const std::string& body) {
  return std::string("\0\0", 2) + static_cast<char>(type) + std::string(9, '\0') + Le(w, 2) + Le(h, 2) +
         static_cast<char>(bits) + static_cast<char>(bits == 32 ? 8 : 0) + body;
}

// A BMP with a 40-byte information header followed by `body`.
std::string Bmp(int w, int h, int bits, const std::string& body) {
  return "BM" + Le(54 + body.size(), 4) + Le(0, 4) + Le(54, 4) + Le(40, 4) + Le(w, 4) + Le(h, 4) + Le(1, 2) +
         Le(bits, 2) + Le(0, 4) + Le(body.size(), 4) + Le(2835, 4) + Le(2835, 4) + Le(0, 4) + Le(0, 4) + body;
}

// A palette BMP (1, 4 or 8 bits) with a two-colour palette, followed by `body`.
std::string PaletteBmp(int w, int h, int bits, const std::string& body) {
  const std::string palette("\0\0\0\0\xFF\xFF\xFF\0", 8);
  return "BM" + Le(62 + body.size(), 4) + Le(0, 4) + Le(62, 4) + Le(40, 4) + Le(w, 4) + Le(h, 4) + Le(1, 2) +
         Le(bits, 2) + Le(0, 4) + Le(body.size(), 4) + Le(2835, 4) + Le(2835, 4) + Le(2, 4) + Le(0, 4) + palette +
         body;
}

// A BMP with the old 12-byte information header (16-bit sides), its palette of 3-byte entries and
// `body`.
std::string CoreBmp(int w, int h, int bits, const std::string& palette, const std::string& body) {
  const std::uint32_t offset = 26 + static_cast<std::uint32_t>(palette.size());
  return "BM" + Le(offset + body.size(), 4) + Le(0, 4) + Le(offset, 4) + Le(12, 4) + Le(w, 2) + Le(h, 2) + Le(1, 2) +
         Le(bits, 2) + palette + body;
}

// A colour-mapped TGA of 8-bit indices into `entries` 24-bit colours, with `skipped` bytes before
// the map (the decoder skips as many as the first entry's number) and an identification field.
std::string MappedTga(const std::string& id, int skipped, int entries, int w, int h, const std::string& texels) {
  return static_cast<char>(id.size()) + std::string("\1\1", 2) + Le(skipped, 2) + Le(entries, 2) + '\x18' +
         std::string(4, '\0') + Le(w, 2) + Le(h, 2) + '\x08' + '\0' + id + std::string(skipped, '\0') +
         std::string(3 * entries, '\x7F') + texels;
}

// Run-length packets of 128 texels of one 32-bit colour, enough for `texels`.
std::string RunsOf(int texels) {
  std::string s;
  for (; texels > 0; texels -= 128) s += std::string("\xFF\x10\x20\x30\xFF", 5);
  return s;
}

// Damaged files and other formats are refused from their header, before anything is decoded
// (the first ones made the loader read out of bounds or allocate gigabytes).
TEST_F(TextureFiles, RefusesDamagedAndForeignFilesBeforeDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"zero_width.tga", Tga(2, 0, 4, 32, "")},
      {"zero_height.bmp", Bmp(4, 0, 24, "")},
      {"bmp_height_int_min.bmp", Bmp(4, INT32_MIN, 24, std::string(64, '\0'))},
      {"tga_header_of_4224x32000.tga", Tga(2, 4224, 32000, 32, std::string(14, '\0'))},
      {"bmp_of_2900_bytes_for_29000x29000.bmp", Bmp(29000, 29000, 32, std::string(2900 - 54, '\0'))},
      {"run_length_past_the_device_limit.tga", Tga(10, 8193, 1, 32, RunsOf(8193))},
      {"png_named_tga.tga", "\x89PNG\r\n\x1a\n" + std::string(64, '\0')},
      {"jpeg_named_bmp.bmp", "\xFF\xD8\xFF\xC4" + std::string(64, '\0')},
      {"gif_named_tga.tga", "GIF89a\xFF\xFF\xFF\xFF" + std::string(64, '\0')},
      {"pnm_named_tga.tga", "P5\n2 2\n65535\n" + std::string(8, '\0')},
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ / c.name, std::ios::binary) << c.bytes;
    IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, (dir_ / c.name).c_str(), &t), D3DXERR_INVALIDDATA) << c.name;
    EXPECT_EQ(t, nullptr) << c.name;
  }
  // Run-length files may be far shorter than their texels: 4096 × 4 from 640 bytes loads.
  std::ofstream(dir_ / "runs.tga", std::ios::binary) << Tga(10, 4096, 4, 32, RunsOf(4096 * 4));
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(nullptr, (dir_ / "runs.tga").c_str(), &t), D3D_OK);
  EXPECT_EQ(Texel(t, 0, 4095, 3), 0xFF302010u);
  t->Release();
}

// A picture whose pixel data is shorter than its header says is refused, not shown with its
// missing texels black; a file that holds every byte the decoder reads loads, even when the last
// row's padding or the unused end of the last run-length packet is missing.
TEST_F(TextureFiles, PicturesCutShortAreRefused) {
  const std::string rows24(2 * 8, '\x40');  // two rows of two 24-bit texels, padded to 8 bytes
  const std::string tga32(4 * 4 * 4, '\x40');
  // A palette picture whose pixel data would begin inside its headers: the decoder would take
  // texels from its palette and colours from outside it.
  const std::string indices(4 * 4, '\3');  // into a map of four entries
  auto WithId = [](const std::string& id, std::string tga) {
    tga[0] = static_cast<char>(id.size());
    return tga.insert(18, id);
  };
  std::string offsetInHeader = PaletteBmp(5, 3, 8, std::string(2 * 8 + 5, '\1'));
  offsetInHeader.replace(10, 4, Le(30, 4));
  ExpectLoads({
      {"bmp24_whole.bmp", Bmp(2, 2, 24, rows24), D3D_OK},
      {"bmp24_without_last_padding.bmp", Bmp(2, 2, 24, rows24.substr(0, 14)), D3D_OK},
      {"bmp24_half.bmp", Bmp(2, 2, 24, rows24.substr(0, 8)), D3DXERR_INVALIDDATA},
      {"bmp24_a_byte_short.bmp", Bmp(2, 2, 24, rows24.substr(0, 13)), D3DXERR_INVALIDDATA},
      {"bmp8_whole.bmp", PaletteBmp(5, 3, 8, std::string(2 * 8 + 5, '\1')), D3D_OK},
      {"bmp8_offset_in_the_header.bmp", offsetInHeader, D3DXERR_INVALIDDATA},
      {"bmp8_a_row_short.bmp", PaletteBmp(5, 3, 8, std::string(8 + 5, '\1')), D3DXERR_INVALIDDATA},
      {"bmp1_a_row_short.bmp", PaletteBmp(64, 2, 1, std::string(8, '\xF0')), D3DXERR_INVALIDDATA},
      {"tga32_whole.tga", Tga(2, 4, 4, 32, tga32), D3D_OK},
      {"tga32_half.tga", Tga(2, 4, 4, 32, tga32.substr(0, 32)), D3DXERR_INVALIDDATA},
      {"tga32_a_byte_short.tga", Tga(2, 4, 4, 32, tga32.substr(0, 63)), D3DXERR_INVALIDDATA},
      {"rle_whole.tga", Tga(10, 256, 4, 32, RunsOf(256 * 4)), D3D_OK},
      {"rle_a_packet_short.tga", Tga(10, 256, 4, 32, RunsOf(256 * 3)), D3DXERR_INVALIDDATA},
      {"rle_cut_in_a_packet.tga", Tga(10, 256, 4, 32, RunsOf(256 * 4).substr(0, 38)), D3DXERR_INVALIDDATA},
      // A raw packet of 4 texels where 2 are left: the decoder reads only those 2.
      {"rle_raw_packet_past_the_end.tga", Tga(10, 2, 1, 32, std::string("\x03", 1) + std::string(8, '\x40')), D3D_OK},
      {"rle_raw_packet_short.tga", Tga(10, 2, 1, 32, std::string("\x03", 1) + std::string(7, '\x40')),
       D3DXERR_INVALIDDATA},
      // What lies before the texels counts to the byte: the identification field, the bytes
      // before the colour map and the map itself.
      {"tga32_with_id_whole.tga", WithId("IDENT", Tga(2, 4, 4, 32, tga32)), D3D_OK},
      {"tga32_with_id_a_byte_short.tga", WithId("IDENT", Tga(2, 4, 4, 32, tga32.substr(0, 63))), D3DXERR_INVALIDDATA},
      {"mapped_whole.tga", MappedTga("ID", 2, 4, 4, 4, indices), D3D_OK},
      {"mapped_a_byte_short.tga", MappedTga("ID", 2, 4, 4, 4, indices.substr(0, 15)), D3DXERR_INVALIDDATA},
      {"mapped_no_skip_a_byte_short.tga", MappedTga("", 0, 4, 4, 4, indices.substr(0, 15)), D3DXERR_INVALIDDATA},
      // The old 12-byte header: 26 bytes of headers and one unpadded texel make a whole picture.
      {"core_bmp24_1x1.bmp", CoreBmp(1, 1, 24, "", "\x10\x20\x30"), D3D_OK},
      {"core_bmp24_1x1_a_byte_short.bmp", CoreBmp(1, 1, 24, "", "\x10\x20"), D3DXERR_INVALIDDATA},
  });
}

// A palette picture whose texels name an entry the decoder never read (past the palette, or one of
// the last four entries after the old 12-byte header, which the decoder does not read) is
// refused, not shown in colours from memory; an index in the unused end of a row does not count.
TEST_F(TextureFiles, PaletteIndicesPastThePaletteAreRefused) {
  const std::string sixEntries(6 * 3, '\x50');  // of which the decoder reads two
  ExpectLoads({
      {"bmp8_in_the_palette.bmp", PaletteBmp(4, 1, 8, std::string("\0\1\1\0", 4)), D3D_OK},
      {"bmp8_past_the_palette.bmp", PaletteBmp(4, 1, 8, std::string("\0\1\2\0", 4)), D3DXERR_INVALIDDATA},
      {"bmp4_past_the_palette.bmp", PaletteBmp(3, 1, 4, std::string("\x12\x10\0\0", 4)), D3DXERR_INVALIDDATA},
      {"bmp4_unused_nibble.bmp", PaletteBmp(3, 1, 4, std::string("\x10\x1F\0\0", 4)), D3D_OK},
      {"core_bmp8_read_entries.bmp", CoreBmp(4, 1, 8, sixEntries, std::string("\0\1\1\0", 4)), D3D_OK},
      {"core_bmp8_unread_entry.bmp", CoreBmp(4, 1, 8, sixEntries, std::string("\0\1\3\0", 4)), D3DXERR_INVALIDDATA},
  });
}

// Sides near 2^30 with a large texel size: the bound's products do not wrap round to a length the
// header alone would hold.
TEST(PictureData, HugeSidesDoNotWrapTheBound) {
  EXPECT_FALSE(compat::PictureDataComplete(Tga(2, 0, 0, 128, ""), 1 << 30, 1 << 30));
  EXPECT_FALSE(compat::PictureDataComplete(Bmp(0, 0, 128, ""), 1 << 30, 1 << 30));
  EXPECT_TRUE(compat::PictureDataComplete(Tga(2, 1, 1, 128, std::string(16, '\0')), 1, 1));
}

// A BMP states a negative height for rows stored top down: both orders load the right way up.
TEST_F(TextureFiles, BmpRowsTopDownOrBottomUp) {
  // Rows of two 24-bit texels, each row padded to 8 bytes.
  const std::string red("\0\0\xFF\0\0\xFF\0\0", 8), blue("\xFF\0\0\xFF\0\0\0\0", 8);
  struct Case {
    const char* name;
    int height;
    std::string rows;  // as stored
  };
  for (const Case& c : {Case{"bottom_up.bmp", 2, blue + red}, Case{"top_down.bmp", -2, red + blue}}) {
    std::ofstream(dir_ / c.name, std::ios::binary) << Bmp(2, c.height, 24, c.rows);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(nullptr, (dir_ / c.name).c_str(), &t), D3D_OK) << c.name;
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Height, 2u) << c.name;
    EXPECT_EQ(Texel(t, 0, 1, 0), 0xFFFF0000u) << c.name;  // top row red
    EXPECT_EQ(Texel(t, 0, 0, 1), 0xFF0000FFu) << c.name;  // bottom row blue
    t->Release();
  }
}

// Pictures far larger than any of the game's (at most 1024 × 512) are refused from the header
// even where the device would take them: one small file once made the loader decode and keep
// hundreds of megabytes. Sides up to 4096 and 4 Mi texels after rounding up still load.
TEST_F(TextureFiles, PicturesBeyondWhatTheGameNeedsAreRefused) {
  const std::string megabyte(1 << 20, '\0');
  ExpectLoads({
      {"rle_8192x8192_of_1mb.tga", Tga(10, 8192, 8192, 32, RunsOf((1 << 20) / 5 * 128)), D3DXERR_INVALIDDATA},
      {"bmp1_8192x8192_of_1mb.bmp", PaletteBmp(8192, 8192, 1, megabyte), D3DXERR_INVALIDDATA},
      {"bmp8_8192x1.bmp", PaletteBmp(8192, 1, 8, std::string(8192, '\1')), D3DXERR_INVALIDDATA},
      {"tga_4097x1.tga", Tga(2, 4097, 1, 32, std::string(4097 * 4, '\x7F')), D3DXERR_INVALIDDATA},
      {"rle_4096x2048.tga", Tga(10, 4096, 2048, 32, RunsOf(4096 * 2048)), D3DXERR_INVALIDDATA},
      {"rle_2049x2048_rounds_to_4096x2048.tga", Tga(10, 2049, 2048, 32, RunsOf(2049 * 2048)), D3DXERR_INVALIDDATA},
      {"rle_4096x1024.tga", Tga(10, 4096, 1024, 32, RunsOf(4096 * 1024)), D3D_OK},
      {"bmp1_64x2.bmp", PaletteBmp(64, 2, 1, std::string(16, '\xF0')), D3D_OK},
  });
}

// A FIFO, a folder or a device named as a picture fails at once instead of waiting for a writer.
TEST_F(TextureFiles, NonRegularFilesFailWithoutWaiting) {
  ::alarm(30);  // an open that waits ends the test program instead of hanging the suite
  ASSERT_EQ(::mkfifo((dir_ / "fifo.tga").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder.bmp");
  for (const std::string& path : {(dir_ / "fifo.tga").string(), (dir_ / "folder.bmp").string(), std::string("/dev/zero")}) {
    IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, path.c_str(), &t), D3DXERR_INVALIDDATA) << path;
    EXPECT_EQ(t, nullptr) << path;
  }
  ::alarm(0);
}

// The device's largest texture bounds what a file may ask for, after rounding up.
TEST_F(TextureFiles, SidesWithinTheDeviceLimit) {
  struct SmallDevice : FakeDevice {
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
      *caps = D3DCAPS9{};
      caps->MaxTextureWidth = caps->MaxTextureHeight = 64;
      return D3D_OK;
    }
  } device;
  struct Case {
    int w, h;
    HRESULT result;
  };
  for (Case c : {Case{64, 64, D3D_OK}, Case{33, 2, D3D_OK},
                 Case{65, 1, D3DXERR_INVALIDDATA}, Case{1, 100, D3DXERR_INVALIDDATA}}) {
    std::vector<Pixel> px(std::size_t(c.w) * c.h, Pixel{1, 2, 3, 4});
    WriteTga(dir_ / "p.tga", c.w, c.h, px, true, false);
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileA(&device, (dir_ / "p.tga").c_str(), &t), c.result) << c.w << "x" << c.h;
    if (t) t->Release();
  }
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

// A save that the disk cuts short (here a file size limit, which fails the write as a full disk
// does) leaves no partial picture behind, and a file that was there before is left whole.
TEST_F(TextureFiles, ASaveCutShortLeavesNoFile) {
  std::vector<Pixel> px(8 * 4, Pixel{10, 20, 30, 255});
  WriteTga(dir_ / "src.tga", 8, 4, px, false, false);
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(nullptr, (dir_ / "src.tga").c_str(), &t), D3D_OK);
  IDirect3DSurface9* s = nullptr;
  t->GetSurfaceLevel(0, &s);
  std::ofstream(dir_ / "old.bmp") << "an older picture";
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100;  // the picture takes 54 + 4 × 24 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const HRESULT fresh = D3DXSaveSurfaceToFileA((dir_ / "shot.bmp").c_str(), D3DXIFF_BMP, s, nullptr, nullptr);
  const HRESULT over = D3DXSaveSurfaceToFileA((dir_ / "old.bmp").c_str(), D3DXIFF_BMP, s, nullptr, nullptr);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(fresh, D3DERR_INVALIDCALL);
  EXPECT_EQ(over, D3DERR_INVALIDCALL);
  EXPECT_FALSE(fs::exists(dir_ / "shot.bmp"));
  std::ifstream old(dir_ / "old.bmp");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an older picture");
  // Room again: the same save succeeds, and the older picture still keeps its name.
  EXPECT_EQ(D3DXSaveSurfaceToFileA((dir_ / "shot.bmp").c_str(), D3DXIFF_BMP, s, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(fs::file_size(dir_ / "shot.bmp"), 54u + 4 * 24);
  EXPECT_EQ(D3DXSaveSurfaceToFileA((dir_ / "old.bmp").c_str(), D3DXIFF_BMP, s, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(fs::file_size(dir_ / "old.bmp"), 16u);
  // A link at the name is no free name either: neither it nor what it leads to is written.
  fs::create_symlink(dir_ / "old.bmp", dir_ / "linked.bmp");
  EXPECT_EQ(D3DXSaveSurfaceToFileA((dir_ / "linked.bmp").c_str(), D3DXIFF_BMP, s, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(fs::file_size(dir_ / "old.bmp"), 16u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4) << "a temporary file left";
  s->Release();
  t->Release();
}

}  // namespace
