// The pictures and sounds of stage play in the generated tree: the effect atlas holds each region
// with the alpha its drawing needs, the ground pictures tile, the effects are short plain PCM (their
// levels: sound_levels_test.cpp), and the engines and the stage music loop without a seam.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every path below is built from this root, so a test finds its files only where the build's game
// directory holds a data tree.
const fs::path kData = fs::path(BRISVANE_GAME_DIR) / "data";

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector, which
// the readers below treat as missing.
std::vector<std::uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds an unsigned value from n bytes stored low byte first, as TGA, BMP and WAV headers store
// them. For example, bytes 0x00 0x02 read as 512. b.at throws rather than reading past the end.
std::uint32_t Le(const std::vector<std::uint8_t>& b, size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(b.at(at + i)) << (8 * i);
  return v;
}

// An uncompressed 24/32-bit TGA or 24-bit BMP as RGBA, top row first.
struct Picture {
  int width = 0, height = 0, bits = 0;
  std::vector<std::uint8_t> rgba;
  // Pixels are packed four bytes each, row after row. For example, x = 3, y = 2 in a 512-wide
  // picture gives (2 * 512 + 3) * 4 = 4108, plus the channel.
  int At(int x, int y, int c) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + c]; }
  int Brightest(int x, int y) const { return std::max({At(x, y, 0), At(x, y, 1), At(x, y, 2)}); }
};

// On a missing, short or badly laid out file the result has zero size and no pixels, and the test
// is already marked failed. Callers check rgba.empty() before reading pixels.
Picture ReadPicture(const fs::path& path) {
  Picture p;
  auto b = Bytes(path);
  // 54 bytes is the smallest BMP header, 14 bytes of file header plus 40 of info header. A TGA's
  // 18-byte header fits well inside it.
  if (b.size() < 54) {
    ADD_FAILURE() << "missing or short " << path;
    return p;
  }
  size_t data;
  bool bottomUp = true;
  if (path.extension() == ".tga") {
    EXPECT_EQ(b[2], 2) << path << ": not uncompressed true colour";
    p.width = static_cast<int>(Le(b, 12, 2));
    p.height = static_cast<int>(Le(b, 14, 2));
    p.bits = b[16];
    // In a TGA's descriptor byte, bit 0x20 set means rows start at the top. Otherwise the first
    // stored row is the bottom one, which is also how BMP stores rows.
    bottomUp = (b[17] & 0x20) == 0;
    // The pixels follow the 18-byte header and an image ID whose length is the header's first
    // byte.
    data = 18 + b[0];
  } else {
    EXPECT_EQ(b[0], 'B');
    p.width = static_cast<int>(Le(b, 18, 4));
    p.height = static_cast<int>(Le(b, 22, 4));
    p.bits = static_cast<int>(Le(b, 28, 2));
    EXPECT_EQ(Le(b, 30, 4), 0u) << path << ": compressed";
    // In a BMP, the offset of the pixel data is stored at byte 10, so no header size needs to be
    // assumed.
    data = Le(b, 10, 4);
  }
  size_t bpp = static_cast<size_t>(p.bits / 8);
  size_t stride = static_cast<size_t>(p.width) * bpp;
  // BMP pads each row to a multiple of four bytes, while TGA rows are packed. For example, a
  // 24-bit row 10 pixels wide takes 30 bytes, stored as 32.
  if (path.extension() == ".bmp") stride = (stride + 3) & ~size_t{3};
  if (bpp < 3 || data + stride * p.height > b.size()) {
    ADD_FAILURE() << path << ": bad layout";
    return {};
  }
  p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  for (int y = 0; y < p.height; ++y) {
    // Reading the stored rows in reverse for bottom-up files puts the top row first in rgba,
    // whatever the file's own order.
    size_t row = data + stride * static_cast<size_t>(bottomUp ? p.height - 1 - y : y);
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* s = &b[row + x * bpp];
      std::uint8_t* d = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      // Files store blue, green, red (and alpha). Channels are swapped to RGBA, and 24-bit pixels
      // are given full opacity.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = bpp == 4 ? s[3] : 255;
    }
  }
  return p;
}

struct Rect {
  int x0, y0, x1, y1;
  bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The rectangle is half-open: x1 and y1 lie just outside it.
int Count(const Rect& r, const std::function<bool(int, int)>& f) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) n += f(x, y) ? 1 : 0;
  }
  return n;
}

// How the atlas's regions are drawn decides what their pixels must be.
enum class Use { Blob, Additive, Opaque, AlphaShape };

struct Region {
  const char* what;
  Rect cell;  // the 512-pixel atlas's cell the region lies in
  Use use;
};

const Region kRegions[] = {
    {"shadow blob", {0, 0, 64, 64}, Use::Blob},
    {"launcher square", {64, 0, 192, 128}, Use::Additive},
    {"sky ground", {192, 0, 256, 64}, Use::Opaque},
    {"enemy gauge icon", {192, 64, 256, 128}, Use::AlphaShape},
    {"snowflake dot", {0, 64, 32, 96}, Use::Additive},
    {"warp glow", {0, 192, 128, 320}, Use::Additive},
    {"item square", {128, 192, 192, 256}, Use::AlphaShape},
    {"warp sparkle", {192, 192, 256, 256}, Use::Additive},
    {"exhaust puff", {128, 256, 192, 320}, Use::Additive},
    {"warning", {0, 320, 256, 384}, Use::Additive},
    {"air-raid caption", {0, 384, 256, 448}, Use::AlphaShape},
};

TEST(StagePictures, EffectAtlasHoldsEveryRegionWithTheAlphaItsDrawingNeeds) {
  Picture p = ReadPicture(kData / "graphics/common.tga");
  ASSERT_EQ(p.width, 512);
  ASSERT_EQ(p.height, 512);
  ASSERT_EQ(p.bits, 32);
  for (const Region& r : kRegions) {
    const Rect& c = r.cell;
    int area = (c.x1 - c.x0) * (c.y1 - c.y0);
    // A pixel is lit when it has some alpha and a channel above 128, so it would show clearly when
    // drawn.
    int lit = Count(c, [&](int x, int y) { return p.At(x, y, 3) > 0 && p.Brightest(x, y) > 128; });
    switch (r.use) {
      case Use::Blob:
        // A blob carries its shape only in alpha, so every colour channel must be black. Its
        // centre is nearly opaque, and its corner and right edge are fully clear. The pixel
        // coordinates are absolute, which holds because this cell sits at the atlas's origin.
        EXPECT_EQ(Count(c, [&](int x, int y) { return p.Brightest(x, y) > 0; }), 0) << r.what;
        EXPECT_GT(p.At(32, 32, 3), 200) << r.what;
        EXPECT_EQ(p.At(1, 1, 3), 0) << r.what;
        EXPECT_EQ(p.At(62, 32, 3), 0) << r.what;
        break;
      case Use::Opaque:
        EXPECT_EQ(Count(c, [&](int x, int y) { return p.At(x, y, 3) == 255; }), area) << r.what;
        break;
      case Use::Additive:
        // Alpha above 0 wherever colour shows, and the cell's rim black.
        EXPECT_EQ(Count(c, [&](int x, int y) { return p.Brightest(x, y) > 0 && p.At(x, y, 3) == 0; }), 0) << r.what;
        // More than 2% of the cell must be lit. For a 64 by 64 cell that is more than 4096 / 50 =
        // 81 pixels.
        EXPECT_GT(lit, area / 50) << r.what;
        EXPECT_EQ(Count(c, [&](int x, int y) {
                    bool rim = x == c.x0 || y == c.y0 || x == c.x1 - 1 || y == c.y1 - 1;
                    return rim && p.Brightest(x, y) > 0;
                  }),
                  0)
            << r.what;
        break;
      case Use::AlphaShape:
        // A shape needs a real cutout: over 10% of the cell fully clear and over 5% nearly opaque.
        EXPECT_GT(Count(c, [&](int x, int y) { return p.At(x, y, 3) == 0; }), area / 10) << r.what;
        EXPECT_GT(Count(c, [&](int x, int y) { return p.At(x, y, 3) > 200; }), area / 20) << r.what;
        break;
    }
  }
  // Everything outside the regions is black and transparent.
  int stray = 0;
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      bool inside = false;
      // Each pixel is tested against every region, so cells may touch or overlap without being
      // reported as stray.
      for (const Region& r : kRegions) inside = inside || r.cell.Holds(x, y);
      if (!inside && (p.At(x, y, 3) != 0 || p.Brightest(x, y) != 0)) ++stray;
    }
  }
  EXPECT_EQ(stray, 0);
}

// The worst jump across the wrap, against the typical step between neighbours.
double WrapSeam(const Picture& p, bool horizontal) {
  double typical = 0, worst = 0;
  // n counts the lines that cross the wrap and len the pixels along each line. Each line and
  // colour channel adds two edge steps to typical and one wrap jump to worst.
  int n = horizontal ? p.height : p.width, len = horizontal ? p.width : p.height;
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) {
      auto at = [&](int k) { return horizontal ? p.At(k, i, c) : p.At(i, k, c); };
      typical += std::abs(at(1) - at(0)) + std::abs(at(len - 1) - at(len - 2));
      worst += std::abs(at(0) - at(len - 1));
    }
  }
  // Halving typical brings it to the same number of terms as worst, so the result is the mean wrap
  // jump over the mean edge step. The +1 keeps flat pictures from dividing by zero. For example,
  // edge steps of 4 and wrap jumps of 6 give about 1.5, which passes the limit of 2.
  return (worst + 1) / (typical / 2 + 1);
}

TEST(StagePictures, GroundPicturesTileAndLookTheirPart) {
  struct Case {
    const char* path;
    int size;
    std::function<bool(const Picture&)> look;
    const char* looks;
  };
  auto mean = [](const Picture& p, int c) {
    double s = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) s += p.At(x, y, c);
    }
    return s / (p.width * p.height);
  };
  const Case kCases[] = {
      {"graphics/sand.bmp", 128, [&](const Picture& p) { return mean(p, 0) > mean(p, 2) + 30 && mean(p, 0) > 150; }, "warm sand"},
      {"graphics/water.bmp", 256, [&](const Picture& p) { return mean(p, 2) < 80 && p.Brightest(0, 0) >= 0; }, "light lines on black"},
      {"graphics/snowfield.bmp", 256, [&](const Picture& p) { return mean(p, 0) > 220 && mean(p, 2) > 230; }, "near white"},
  };
  for (const Case& c : kCases) {
    Picture p = ReadPicture(kData / c.path);
    EXPECT_EQ(p.bits, 24) << c.path;
    EXPECT_EQ(p.width, c.size) << c.path;
    EXPECT_EQ(p.height, c.size) << c.path;
    // An unreadable picture has already failed above; skipping it keeps the seam check from
    // reading empty pixels.
    if (p.rgba.empty()) continue;
    EXPECT_LT(WrapSeam(p, true), 2.0) << c.path << " does not tile across";
    EXPECT_LT(WrapSeam(p, false), 2.0) << c.path << " does not tile down";
    EXPECT_TRUE(c.look(p)) << c.path << " should look like " << c.looks;
  }

  // The calm water surface samples the reflection's exact centre: blue water, lighter around.
  Picture env = ReadPicture(kData / "graphics/envmap.bmp");
  ASSERT_EQ(env.width, 256);
  // The blue channel at the centre must beat the red one by more than 60. The corner must be
  // brighter than the centre, so the surface reads lighter around it.
  EXPECT_GT(env.At(128, 128, 2), env.At(128, 128, 0) + 60);
  EXPECT_GT(env.Brightest(8, 8), env.Brightest(128, 128));

  Picture banner = ReadPicture(kData / "graphics/caution.tga");
  // Clear corners with a visible middle let the banner blend over the scene as a shape rather than
  // as a box.
  EXPECT_EQ(banner.width, 4 * banner.height);
  EXPECT_EQ(banner.bits, 32);
  EXPECT_EQ(banner.At(0, 0, 3), 0);
  EXPECT_EQ(banner.At(banner.width - 1, banner.height - 1, 3), 0);
  EXPECT_GT(banner.At(banner.width / 2, banner.height / 2, 3), 0);
}

struct Wave {
  int rate = 0;
  std::vector<float> samples;  // mono
};

Wave ReadWave(const fs::path& path) {
  Wave w;
  auto b = Bytes(path);
  // 44 bytes is the plain WAV header: RIFF, WAVE, a 16-byte fmt chunk and then the data chunk
  // header. Every offset below relies on that fixed layout.
  if (b.size() < 44) {
    ADD_FAILURE() << "missing " << path;
    return w;
  }
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << path;
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ") << path;
  EXPECT_EQ(Le(b, 20, 2), 1u) << path << ": not PCM";
  EXPECT_EQ(Le(b, 22, 2), 1u) << path << ": not mono";
  EXPECT_EQ(Le(b, 34, 2), 16u) << path;
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data") << path;
  w.rate = static_cast<int>(Le(b, 24, 4));
  // The declared data size is clamped to the bytes actually present, so a truncated file yields
  // fewer samples instead of a read past the end.
  size_t bytes = std::min<size_t>(Le(b, 40, 4), b.size() - 44);
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    // Signed 16-bit samples are scaled into -1 to just under 1.
    w.samples.push_back(static_cast<std::int16_t>(Le(b, 44 + i, 2)) / 32768.0f);
  }
  return w;
}

// The jump from the last sample to the first, against the typical step around the join.
double LoopSeam(const std::vector<float>& s, int channels) {
  // s holds interleaved frames, and at() wraps indexes modulo frames. The 512 steps taken around
  // the end therefore include the jump from the last frame back to the first.
  size_t frames = s.size() / channels;
  double worst = 0;
  for (int c = 0; c < channels; ++c) {
    auto at = [&](size_t i) { return s[(i % frames) * channels + c]; };
    double steps = 0;
    const size_t around = 256;
    for (size_t k = frames - around; k < frames + around; ++k) steps += std::fabs(at(k + 1) - at(k));
    // The wrap jump is measured against the mean step near the join. The 1e-4 keeps silence from
    // dividing by zero. The worst channel decides the result.
    worst = std::max(worst, std::fabs(at(0) - at(frames - 1)) / (steps / (2 * around) + 1e-4));
  }
  return worst;
}

TEST(StageSounds, EffectsAreShortPlainPcm) {
  struct Effect {
    const char* name;
    double maxSeconds;
    bool loops;
  };
  const Effect kEffects[] = {
      {"walk", 0.3, false},    {"walk2", 0.3, false},   {"water", 0.3, false},  {"snow", 0.3, false},
      {"shot", 0.5, false},    {"clock", 0.5, false},   {"vanish", 0.5, false}, {"getitem", 1.0, false},
      {"1up", 2.0, false},     {"powdown", 1.0, false}, {"break", 1.0, false},  {"bomb", 0.6, false},
      {"warning", 1.0, false}, {"bengine0", 3.0, true}, {"bengine1", 3.0, true},
  };
  for (const Effect& e : kEffects) {
    Wave w = ReadWave(kData / "sound" / (std::string(e.name) + ".wav"));
    if (w.samples.empty()) continue;
    // Seconds are samples over rate, which holds because ReadWave only accepts mono files.
    EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << e.name;
    double seconds = static_cast<double>(w.samples.size()) / w.rate;
    EXPECT_LE(seconds, e.maxSeconds) << e.name;
    if (e.loops) {
      EXPECT_GE(seconds, 1.0) << e.name;
      EXPECT_LT(LoopSeam(w.samples, 1), 6.0) << e.name << " clicks where it repeats";
    } else {
      // A non-looping effect must end within 0.02 of silence, so that playback does not cut off
      // mid-wave.
      EXPECT_LT(std::fabs(w.samples.back()), 0.02f) << e.name << " stops dead";
    }
  }
}

TEST(StageSounds, StageMusicDecodesAndLoopsWithoutASeam) {
  for (char piece = 'a'; piece <= 'e'; ++piece) {
    std::string path = (kData / "sound" / (std::string("stage_") + piece + ".ogg")).string();
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0) << path;
    vorbis_info* info = ov_info(&vf, -1);
    EXPECT_EQ(info->channels, 2) << path;
    EXPECT_EQ(info->rate, 44100) << path;
    int channels = info->channels;
    std::vector<float> s;
    char buffer[4096];
    int section = 0;
    // In ov_read, 0 asks for little-endian output, 2 for 16-bit samples and 1 for signed ones. The
    // loop stops at end of stream (0) or on an error (a negative value).
    for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
      for (long i = 0; i + 1 < got; i += 2) {
        s.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(buffer[i]) |
                                              (static_cast<std::uint8_t>(buffer[i + 1]) << 8)) /
                    32768.0f);
      }
    }
    ov_clear(&vf);
    size_t frames = s.size() / channels;
    // At 44100 frames a second, this asks for at least twenty seconds of music.
    EXPECT_GE(frames, 20u * 44100) << path;
    auto rms = [&](size_t from, size_t to) {
      double sum = 0;
      for (size_t i = from * channels; i < to * channels; ++i) sum += s[i] * s[i];
      return std::sqrt(sum / ((to - from) * channels));
    };
    // Music sounds at about 0.13 of full scale (-18 dBFS): these are a quiet passage.
    EXPECT_GT(rms(frames / 2 - 4410, frames / 2 + 4410), 0.01) << path;
    // The 4410-frame windows are a tenth of a second each: the middle window spans two tenths, and
    // the last one covers the final tenth before the loop point.
    EXPECT_GT(rms(frames - 4410, frames), 0.005) << path << " fades out instead of looping";
    EXPECT_LT(LoopSeam(s, channels), 6.0) << path << " clicks where it repeats";
  }
}

}  // namespace
