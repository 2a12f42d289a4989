// The pictures of the framework and the screens: sizes and alpha as the drawing code needs them,
// the font's blank cells and margins, and every atlas region the screens sample holding what it
// should (and the unused ones nothing that could bleed in).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "data/data_set1_support.h"
#include "support/luminance.h"

namespace set1 {
namespace {

struct Format {
  std::string path;
  int width, height, bits;
};

TEST(ScreenPictures, HaveTheSizeAndAlphaTheirScreensDrawThemWith) {
  const std::vector<Format> cases{
      {"graphics/font.tga", 256, 256, 32},        {"graphics/quenz.tga", 512, 256, 32},
      {"graphics/opencomt.bmp", 512, 512, 24},    {"graphics/title.tga", 1024, 512, 32},
      {"graphics/stage.bmp", 512, 512, 24},       {"graphics/stagenum.tga", 512, 512, 32},
      {"graphics/stagetitle_0.tga", 512, 512, 32}, {"graphics/stagetitle_1.tga", 512, 512, 32},
      {"graphics/font_c.tga", 256, 256, 32},      {"graphics/continue.bmp", 512, 512, 24},
      {"graphics/telop.bmp", 256, 256, 24},       {"graphics/quenzlogo.bmp", 256, 128, 24},
      {"graphics/gamelogo.tga", 512, 512, 32},    {"xfile/texture/sky.bmp", 512, 256, 24},
  };
  for (const Format& c : cases) {
    SCOPED_TRACE(c.path);
    const Picture& p = ReadPicture(DataPath(c.path));
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.bits, c.bits);
  }
}

TEST(ScreenPictures, FontKeepsItsWordGapAndWrappedSpaceBlankAndEveryGlyphInsideItsCell) {
  const Picture& font = ReadPicture(DataPath("graphics/font.tga"));
  ASSERT_EQ(font.error, "");
  auto cell = [](int index) { return Rect{(index % 8) * 32, (index / 8) * 32, (index % 8) * 32 + 32, (index / 8) * 32 + 32}; };
  auto alphaIn = [&](Rect r) { return CountIf(r, [&](int x, int y) { return font.Alpha(x, y) > 0; }); };
  // '>' separates words; a real space wraps to rows 6 and 7.
  EXPECT_EQ(alphaIn(cell('>' - '0')), 0);
  EXPECT_EQ(alphaIn({0, 192, 256, 256}), 0);
  // Every character the game writes has a solid glyph.
  std::string drawn = "0123456789:";
  for (char c = 'A'; c <= 'Z'; ++c) drawn += c;
  for (char c : drawn) {
    SCOPED_TRACE(std::string(1, c));
    const Rect r = cell(c - '0');
    EXPECT_GT(CountIf(r, [&](int x, int y) { return font.Alpha(x, y) == 255 && font.Brightest(x, y) == 255; }), 30);
  }
  // Quads sample from 2 texels inside a cell to 1 beyond it: glyphs keep clear of the edges.
  for (int i = 0; i < 64; ++i) {
    const Rect r = cell(i);
    const int stray = CountIf(r, [&](int x, int y) {
      const int cx = x - r.x0, cy = y - r.y0;
      return (cx < 3 || cy < 3 || cx > 29 || cy > 29) && font.Alpha(x, y) > 0;
    });
    EXPECT_EQ(stray, 0) << "cell " << i;
  }
}

enum class Holds { Nothing, Shape, Light, Dark };

struct Region {
  std::string path;
  Rect rect;
  Holds holds;
  std::string what;
};

bool Check(const Picture& p, const Region& r) {
  const int area = (r.rect.x1 - r.rect.x0) * (r.rect.y1 - r.rect.y0);
  switch (r.holds) {
    case Holds::Nothing:
      return CountIf(r.rect, [&](int x, int y) { return p.Alpha(x, y) > 0; }) == 0;
    case Holds::Shape:
      return CountIf(r.rect, [&](int x, int y) { return p.Alpha(x, y) > 200; }) > area / 50;
    case Holds::Light:
      return CountIf(r.rect, [&](int x, int y) { return p.Brightest(x, y) > 200; }) > area / 100;
    case Holds::Dark:
      return CountIf(r.rect, [&](int x, int y) { return p.Brightest(x, y) > 8; }) == 0;
  }
  return false;
}

TEST(ScreenPictures, AtlasRegionsHoldWhatTheScreensSample) {
  std::vector<Region> cases{
      {"graphics/quenz.tga", {0, 0, 512, 96}, Holds::Shape, "sliding band"},
      {"graphics/quenz.tga", {0, 96, 416, 192}, Holds::Shape, "studio name"},
      {"graphics/quenz.tga", {416, 96, 512, 192}, Holds::Nothing, "unused right of the name"},
      {"graphics/quenz.tga", {133, 192, 283, 256}, Holds::Shape, "line under the name"},
      {"graphics/quenz.tga", {288, 192, 352, 256}, Holds::Shape, "turning square"},
      {"graphics/quenz.tga", {352, 192, 512, 256}, Holds::Nothing, "unused bottom right"},
      {"graphics/title.tga", {0, 0, 1024, 16}, Holds::Nothing, "clear above the lettering"},
      {"graphics/title.tga", {0, 100, 1024, 400}, Holds::Shape, "lettering"},
      {"graphics/font_c.tga", {128, 128, 256, 192}, Holds::Nothing, "unused digit cells"},
      {"graphics/font_c.tga", {0, 192, 128, 256}, Holds::Shape, "continue label"},
      {"graphics/font_c.tga", {128, 192, 256, 256}, Holds::Shape, "give-up label"},
      {"graphics/stagenum.tga", {0, 0, 256, 64}, Holds::Nothing, "unused cell before stage 1"},
      {"graphics/stagenum.tga", {256, 384, 512, 512}, Holds::Nothing, "unused cells after stage 13"},
      {"graphics/stagetitle_0.tga", {0, 0, 512, 64}, Holds::Nothing, "unused row 0"},
      {"graphics/stagetitle_1.tga", {0, 384, 512, 512}, Holds::Nothing, "unused rows 6 and 7"},
      {"graphics/opencomt.bmp", {320, 0, 512, 512}, Holds::Dark, "unused caption strips"},
      {"graphics/telop.bmp", {0, 224, 256, 256}, Holds::Dark, "unused staff-roll line"},
      {"graphics/quenzlogo.bmp", {0, 0, 256, 128}, Holds::Light, "studio logo"},
  };
  for (int d = 0; d <= 9; ++d)
    cases.push_back({"graphics/font_c.tga", {(d % 4) * 64, (d / 4) * 64, (d % 4) * 64 + 64, (d / 4) * 64 + 64},
                     Holds::Shape, "digit " + std::to_string(d)});
  for (int n = 1; n <= 13; ++n)
    cases.push_back({"graphics/stagenum.tga", {(n / 8) * 256, (n % 8) * 64, (n / 8) * 256 + 256, (n % 8) * 64 + 64},
                     Holds::Shape, "stage number " + std::to_string(n)});
  for (int n = 1; n <= 13; ++n)
    cases.push_back({n < 8 ? "graphics/stagetitle_0.tga" : "graphics/stagetitle_1.tga",
                     {0, (n % 8) * 64, 512, (n % 8) * 64 + 64}, Holds::Shape, "title of stage " + std::to_string(n)});
  for (int m = 0; m < 4; ++m)
    cases.push_back({"graphics/gamelogo.tga", {0, m * 128, 512, m * 128 + 128}, Holds::Shape, "headline " + std::to_string(m)});
  for (int k = 0; k < 5; ++k)
    cases.push_back({"graphics/opencomt.bmp", {k * 64, 0, k * 64 + 64, 512}, Holds::Light, "caption " + std::to_string(k)});
  for (int line = 0; line < 7; ++line)
    cases.push_back({"graphics/telop.bmp", {0, line * 32, 256, line * 32 + 32}, Holds::Light, "staff-roll line " + std::to_string(line)});

  for (const Region& r : cases) {
    const Picture& p = ReadPicture(DataPath(r.path));
    ASSERT_EQ(p.error, "") << r.path;
    EXPECT_TRUE(Check(p, r)) << r.path << ": " << r.what;
  }
}

TEST(ScreenPictures, GlowAndCaptionsAreBlackWhereAdditiveDrawingMustAddNothing) {
  const Picture& logo = ReadPicture(DataPath("graphics/quenz.tga"));
  ASSERT_EQ(logo.error, "");
  // The glow sprite's corners: black (its rim adds nothing).
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 192}, {63, 192}, {0, 255}, {63, 255}})
    EXPECT_LT(logo.Brightest(x, y) * logo.Alpha(x, y) / 255, 4) << x << "," << y;
  // Its centre: lit and not dropped by the alpha test.
  EXPECT_GT(logo.Brightest(32, 224), 60);
  EXPECT_EQ(logo.Alpha(32, 224), 255);
  const Picture& captions = ReadPicture(DataPath("graphics/opencomt.bmp"));
  ASSERT_EQ(captions.error, "");
  EXPECT_EQ(captions.Brightest(0, 0), 0);
}

// The opening draws each caption strip upright, 64 texels wide: its text must stand as short
// lines stacked down the strip, each wider than tall (text on its side runs as tall, narrow
// words along the strip), and keep off the strip's sides, where filtering would pull it into
// the next caption.
TEST(ScreenPictures, CaptionsStandUprightAsShortLinesInsideTheirStrips) {
  const Picture& captions = ReadPicture(DataPath("graphics/opencomt.bmp"));
  ASSERT_EQ(captions.error, "");
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("caption " + std::to_string(k));
    const int x0 = k * 64;
    auto lit = [&](int x, int y) { return captions.Brightest(x, y) > 64; };
    EXPECT_EQ(CountIf({x0, 0, x0 + 3, 512}, lit) + CountIf({x0 + 61, 0, x0 + 64, 512}, lit), 0);
    // Runs of rows with ink; gaps of a few rows (an i's dot) stay inside a run.
    struct Run {
      int top, bottom, left = 64, right = -1;
    };
    std::vector<Run> runs;
    for (int y = 0; y < 512; ++y) {
      for (int x = 0; x < 64; ++x) {
        if (!lit(x0 + x, y)) continue;
        if (runs.empty() || y - runs.back().bottom > 5) runs.push_back({y, y});
        Run& r = runs.back();
        r.bottom = y;
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x);
      }
    }
    EXPECT_GE(runs.size(), 3u);
    int across = 0, down = 0;
    for (const Run& r : runs) {
      EXPECT_LE(r.bottom - r.top + 1, 44) << "a line of letters, not a word on its side, at row " << r.top;
      across += r.right - r.left + 1;
      down += r.bottom - r.top + 1;
    }
    EXPECT_GT(across, down) << "the lines run across the strip";
  }
}

// The opening adds its white captions over the sky, and the stages look at it: white reads at
// 5 : 1 or better over any texel of it, none being lighter than a luminance of 0.15.
TEST(ScreenPictures, SkyIsDarkEnoughForWhiteToReadOverAnyOfIt) {
  const Picture& sky = ReadPicture(DataPath("xfile/texture/sky.bmp"));
  ASSERT_EQ(sky.error, "");
  double lightest = 0;
  for (int y = 0; y < sky.height; ++y) {
    for (int x = 0; x < sky.width; ++x) {
      const std::uint8_t* p = sky.At(x, y);
      lightest = std::max(lightest, RelativeLuminance(p[0], p[1], p[2]));
    }
  }
  EXPECT_LT(lightest, 0.15);
  EXPECT_GE(Contrast(1.0, lightest), 5.0) << "luminance " << lightest;
}

TEST(ScreenPictures, StageTitlesEndBeforeTheScreensRightEdge) {
  // The stage-title screen draws row n from x to x + 512: past 640 - x the text is cut off.
  const int x[14] = {0, 140, 100, 140, 140, 140, 200, 110, 140, 100, 100, 100, 100, 100};
  for (int n = 1; n <= 13; ++n) {
    const Picture& p = ReadPicture(DataPath(n < 8 ? "graphics/stagetitle_0.tga" : "graphics/stagetitle_1.tga"));
    ASSERT_EQ(p.error, "");
    const int room = 640 - x[n];
    if (room >= 512) continue;
    const Rect cut{room, (n % 8) * 64, 512, (n % 8) * 64 + 64};
    EXPECT_EQ(CountIf(cut, [&](int px, int py) { return p.Alpha(px, py) > 0; }), 0) << "stage " << n;
  }
}

}  // namespace
}  // namespace set1
