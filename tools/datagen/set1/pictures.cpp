// The pictures of the framework and the screens (data/graphics/).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/registry.h"
#include "set1/look.h"
#include "set1/texts.h"

namespace datagen {
namespace {

using namespace look;

// The bitmap font: 8 × 8 cells of 32 × 32 from '0'. Every glyph keeps 3 texels clear on the left
// and top and 2 on the right and bottom (the quads sample slightly past each cell); the cell of
// '>' (the word gap) and rows 6 and 7 (where a real space wraps to) stay blank.
Bytes FontPicture() {
  Canvas c(256, 256);
  const TextStyle st{"DejaVuSansMono-Bold.ttf", 29};
  const int lo = 3, hi = 29;  // inclusive ink range inside a cell
  for (int i = 0; i < 48; ++i) {
    const char ch = static_cast<char>('0' + i);
    if (ch == '>') continue;
    const std::string s(1, ch);
    const TextMetrics m = MeasureText(s, st);
    const float inkW = m.right - m.left;
    const float x = 16.0f - inkW / 2 - m.left;
    const float baseline = 26.0f;
    Mask g = TextMask(32, 32, s, std::round(x), baseline, st);
    Mask rim = Dilated(g, 1);
    for (int y = 0; y < 32; ++y)
      for (int xx = 0; xx < 32; ++xx)
        if (xx < lo || xx > hi || y < lo || y > hi) {
          g.at(xx, y) = 0;
          rim.at(xx, y) = 0;
        }
    const int cx = (i % 8) * 32, cy = (i / 8) * 32;
    c.Paint(rim, {0, 0, 0, 0.85f}, cx, cy);
    c.Paint(g, kWhite, cx, cy);
  }
  return EncodeTga(c, true);
}

// The maker-logo sheet, 512 × 256, six regions.
Bytes MakerLogoSheet() {
  Canvas c(512, 256);
  // Band (0-512 × 0-96): soft stripes with the studio's name in outline, repeated.
  {
    Canvas band(512, 96);
    for (int y = 0; y < 96; ++y) {
      const float t = std::fabs(static_cast<float>(y) - 47.5f) / 48.0f;
      const float a = 0.55f * (1 - t * t);
      for (int x = 0; x < 512; ++x) {
        const float stripe = (static_cast<int>((static_cast<float>(x) + static_cast<float>(y) * 0.6f) / 12) % 2) ? 1.0f : 0.55f;
        band.Put(x, y, {0.75f, 0.95f, 1.0f, a * stripe}, 1.0f, Blend::Replace);
      }
    }
    band.FillRect(0, 6, 512, 9, {1, 1, 1, 0.9f});
    band.FillRect(0, 87, 512, 90, {1, 1, 1, 0.9f});
    const TextStyle st{"DejaVuSans-Bold.ttf", 54, 1.0f, 6};
    const TextMetrics m = MeasureText(kStudio, st);
    const Mask word = TextMask(512, 96, kStudio, 256 - (m.right + m.left) / 2, 48 + m.ascent / 2, st);
    Mask outline = Dilated(word, 2);
    for (size_t i = 0; i < outline.a.size(); ++i) outline.a[i] = std::max(0.0f, outline.a[i] - word.a[i]);
    band.Paint(outline, {1, 1, 1, 1});
    c.Draw(band, 0, 0, Blend::Replace);
  }
  // The studio's name (0-416 × 96-192): white letters, alpha = shape.
  {
    const TextStyle st = FitText(kStudio, {"DejaVuSans-Bold.ttf", 84, 1.0f, 4}, 400);
    const TextMetrics m = MeasureText(kStudio, st);
    const Mask word = TextMask(512, 256, kStudio, 208 - (m.right + m.left) / 2, 144 + m.ascent / 2, st);
    c.Paint(word, kWhite);
  }
  // Glow sprite (0-64 × 192-256): bright centre, black rim, alpha 255 inside the circle. Some
  // 350 large sprites pile up additively on a screen that is never cleared, so each one is dim.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float d = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f) / 30.0f;
      if (d >= 1) continue;
      const float v = 0.3f * std::pow(1 - d, 2.5f);
      c.Set(x, 192 + y, {v, v, v, 1});
    }
  // Scan lines (66-126 × 192-256): two faint dark texel rows in every four. The screen is never
  // cleared, so this overlay is also what fades the ribbon's trails: the rows between the lines
  // keep a trace of alpha so that no row holds its light for ever.
  for (int y = 192; y < 256; ++y)
    for (int x = 66; x < 126; ++x) c.Set(x, y, {0, 0, 0, (y % 4) < 2 ? 0.4f : 0.22f});
  // Tagline under the name (133-283 × 192-256): a rule and the tagline.
  {
    c.FillRect(136, 200, 280, 205, kWhite);
    DrawLabel(c, kStudioTagline, 136, 210, 280, 250, {"DejaVuSans-Bold.ttf", 22, 1.0f, 2}, true, 0);
  }
  // Square frame (288-352 × 192-256).
  c.FillRect(292, 196, 348, 252, {1, 1, 1, 1});
  c.FillRect(298, 202, 342, 246, {0, 0, 0, 0}, Blend::Replace);
  c.FillRect(304, 208, 336, 240, {1, 1, 1, 0.35f});
  c.FillRect(308, 212, 332, 236, {0, 0, 0, 0}, Blend::Replace);
  return EncodeTga(c, true);
}

// Opening captions: eight strips of 64 × 512, the first five hold a caption each, light on
// black. The opening draws a strip upright as a narrow column (48 × 384 on the screen), so each
// caption is set as a column of short lines: the words wrapped to the strip's width, each line
// centred, the block centred in the strip's height. The letters are condensed and sized per
// caption so that its longest word fits the width; the captions never show together, so their
// sizes need not match.
constexpr int kCaptionStripW = 64, kCaptionStripH = 512;
constexpr float kCaptionInkW = 56;  // ink keeps 4 texels from each side: no bleed into the next strip

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : text) {
    if (ch == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

void DrawCaptionColumn(Canvas& c, int x0, const std::string& text) {
  const std::vector<std::string> words = SplitWords(text);
  // The letters' height is set by the longest word at the narrowest width allowed; the lines are
  // wrapped at the usual width, and a word too long for it is narrowed just enough to fit.
  constexpr float kStretch = 0.5f, kNarrowest = 0.38f;
  TextStyle narrow{"DejaVuSans-Bold.ttf", 34, kNarrowest};
  for (const std::string& w : words) narrow = FitText(w, narrow, kCaptionInkW);
  TextStyle st = narrow;
  st.stretchX = kStretch;
  std::vector<std::string> lines;
  for (const std::string& w : words) {
    if (!lines.empty() && MeasureText(lines.back() + " " + w, st).right <= kCaptionInkW)
      lines.back() += " " + w;
    else
      lines.push_back(w);
  }
  const TextMetrics em = MeasureText("Ag", st);
  const float pitch = std::round(st.size * 1.22f);
  const float blockH = pitch * static_cast<float>(lines.size() - 1) + em.ascent + em.descent;
  float baseline = std::round((kCaptionStripH - blockH) / 2 + em.ascent);
  for (const std::string& line : lines) {
    TextStyle ls = st;
    TextMetrics m = MeasureText(line, ls);
    if (m.right > kCaptionInkW) {
      ls.stretchX = std::max(kNarrowest, kStretch * kCaptionInkW / m.right);
      m = MeasureText(line, ls);
      while (m.right > kCaptionInkW && ls.stretchX > kNarrowest) {
        ls.stretchX = std::max(kNarrowest, ls.stretchX - 0.01f);
        m = MeasureText(line, ls);
      }
    }
    const float x = static_cast<float>(x0) + (kCaptionStripW - (m.right - m.left)) / 2 - m.left;
    c.Paint(TextMask(c.Width(), c.Height(), line, std::round(x), baseline, ls), kWhite);
    baseline += pitch;
  }
}

Bytes OpeningCaptions() {
  Canvas c(512, 512, {0, 0, 0, 1});
  for (int k = 0; k < 5; ++k) DrawCaptionColumn(c, k * kCaptionStripW, texts::kOpeningCaptions[k]);
  return EncodeBmp(c);
}

Bytes TitleLettering() {
  Canvas c(1024, 512);
  Lettering l;
  l.style = {"DejaVuSans-Bold.ttf", 250, 1.0f, 2};
  l.top = {1.0f, 0.93f, 0.35f, 1};
  l.bottom = {1.0f, 0.45f, 0.10f, 1};
  l.outlineWidth = 12;
  l.shadowOffset = 10;
  l.shadowAlpha = 0.5f;
  // A sky-blue swoosh behind the lower half of the word.
  c.FillPolygon({{90, 360}, {960, 300}, {980, 340}, {120, 410}}, {0.25f, 0.65f, 1.0f, 0.9f});
  c.FillPolygon({{130, 395}, {950, 345}, {960, 360}, {150, 410}}, {1, 1, 1, 0.85f});
  DrawLettering(c, kTitle, 40, 60, 984, 430, l);
  // Two four-pointed sparkles, the wand's light, at the word's upper corners.
  auto sparkle = [&c](float x, float y, float r) {
    auto star = [&](float size, float waist) {
      std::vector<Vec2> points;
      for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * kPi / 4, rr = (k % 2) ? size * waist : size;
        points.push_back({x + rr * std::cos(a), y + rr * std::sin(a)});
      }
      return points;
    };
    c.Glow(x, y, r * 0.9f, {1.0f, 0.85f, 0.3f, 0.9f}, 2.0f, Blend::Over);
    c.FillPolygon(star(r + 7, 0.3f), kInk);  // a navy rim, so it shows on the white veil too
    c.FillPolygon(star(r, 0.22f), {1.0f, 0.97f, 0.8f, 1});
  };
  sparkle(930, 120, 56);
  sparkle(84, 330, 36);
  return EncodeTga(c, true);
}

// A calm backdrop of the stage-title and continue screens: a gradient with soft diagonal light,
// and a darker band where the text stands (y0..y1 on the 640 × 480 screen).
Canvas Backdrop(int w, int h, Color top, Color bottom, float bandTop, float bandBottom, unsigned seed) {
  Canvas c(w, h);
  c.Shade([&](int x, int y, Color) {
    const float sx = 640.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
    const float sy = 480.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    Color col = Mix(top, bottom, sy / 480.0f);
    const float rays = 0.5f + 0.5f * std::sin((sx + sy * 0.7f) * 0.018f);
    const float cloud = Fractal(sx / 90.0f, sy / 90.0f, 0, seed, 4);
    const float light = 0.10f * rays + 0.16f * (cloud - 0.5f);
    col = {col.r + light, col.g + light, col.b + light * 1.2f, 1};
    // The text band: darker, with soft edges.
    const float inBand = std::clamp(std::min(sy - bandTop, bandBottom - sy) / 24.0f, 0.0f, 1.0f);
    const float k = 1.0f - 0.45f * inBand;
    return Color{col.r * k, col.g * k, col.b * k, 1};
  });
  return c;
}

Bytes StageBackdrop() {
  // Drawn from 0.01 to 0.99 of the picture; the band covers the number and the title line.
  Canvas c = Backdrop(512, 512, {0.10f, 0.32f, 0.70f, 1}, {0.03f, 0.08f, 0.25f, 1}, 118, 282, 11);
  // Thin light rules above and below the band.
  const auto yOf = [](float sy) { return (0.01f + 0.98f * sy / 480.0f) * 512.0f; };
  c.FillRect(0, yOf(112), 512, yOf(112) + 2, {0.7f, 0.9f, 1.0f, 0.6f});
  c.FillRect(0, yOf(288), 512, yOf(288) + 2, {0.7f, 0.9f, 1.0f, 0.6f});
  // Soft points of light above and below the band, none on it.
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
  };
  for (int k = 0; k < 60; ++k) {
    const float x = next() * 512, y = next() * 512, r = 1.5f + 5.0f * next() * next();
    if (y > yOf(100) && y < yOf(300)) continue;
    c.Glow(x, y, r * 3, {0.75f, 0.9f, 1.0f, 1}, 2.0f, Blend::Add);
    c.FillCircle(x, y, r * 0.5f, {1, 1, 1, 0.8f}, 1.0f);
  }
  return EncodeBmp(c);
}

Bytes StageNumbers() {
  Canvas c(512, 512);
  for (int n = 1; n <= 13; ++n) {
    const int col = n / 8, row = n % 8;
    const float x0 = static_cast<float>(col * 256), y0 = static_cast<float>(row * 64);
    DrawLabel(c, "STAGE " + std::to_string(n), x0 + 4, y0 + 4, x0 + 252, y0 + 60,
              {"DejaVuSans-Bold.ttf", 46, 1.0f, 2}, false, 3, 0.55f);
  }
  return EncodeTga(c, true);
}

Bytes StageTitles(int sheet) {
  Canvas c(512, 512);
  for (int stage = 1; stage <= 13; ++stage) {
    if ((stage >= 8) != (sheet == 1)) continue;
    const int row = stage % 8;
    const float y0 = static_cast<float>(row * 64);
    const float room = static_cast<float>(texts::StageTitleRoom(stage));
    DrawLabel(c, texts::kStageNames[stage - 1], 2, y0 + 6, std::min(512.0f, room) - 2, y0 + 58,
              {"DejaVuSans-Bold.ttf", 40, 1.0f, 1}, false, 3, 0.55f);
  }
  return EncodeTga(c, true);
}

Bytes ContinueFont() {
  Canvas c(256, 256);
  for (int d = 0; d <= 9; ++d) {
    const float x0 = static_cast<float>((d % 4) * 64), y0 = static_cast<float>((d / 4) * 64);
    DrawLabel(c, std::to_string(d), x0 + 2, y0 + 2, x0 + 62, y0 + 62, {"DejaVuSans-Bold.ttf", 58}, true, 3, 0.6f);
  }
  // Both labels in one size: the one that lets the longer fit its half.
  TextStyle label{"DejaVuSans-Bold.ttf", 40, 0.75f};
  label = FitText(texts::kContinueYes, label, 114);
  label = FitText(texts::kContinueNo, label, 114);
  DrawLabel(c, texts::kContinueYes, 4, 196, 124, 252, label, true, 3, 0.6f);
  DrawLabel(c, texts::kContinueNo, 132, 196, 252, 252, label, true, 3, 0.6f);
  return EncodeTga(c, true);
}

Bytes ContinueBackdrop() {
  Canvas c = Backdrop(512, 512, {0.35f, 0.10f, 0.45f, 1}, {0.05f, 0.03f, 0.15f, 1}, 120, 356, 23);
  // A faint clock face behind the countdown digit, round on the 640 x 480 screen.
  c.Shade([](int x, int y, Color old) {
    const float sx = 640.0f * (static_cast<float>(x) + 0.5f) / 512.0f - 320.0f;
    const float sy = 480.0f * (static_cast<float>(y) + 0.5f) / 512.0f - 252.0f;
    const float d = std::hypot(sx, sy), a = std::atan2(sy, sx);
    float k = std::clamp(1.5f - std::fabs(d - 66.0f), 0.0f, 1.0f) * 0.2f;
    const float tick = std::fabs(std::remainder(a, kPi / 6));
    if (d > 50 && d < 58 && tick * d < 1.5f) k = std::max(k, 0.22f);
    return Mix(old, Color{1, 0.85f, 1, 1}, k);
  });
  return EncodeBmp(c);
}

Bytes StaffRoll() {
  Canvas c(256, 256, {0, 0, 0, 1});
  for (int line = 0; line < 8; ++line) {
    const std::string& text = texts::kStaffRoll[line];
    if (text.empty()) continue;
    const bool heading = texts::kStaffRollHeading[line];
    const float y0 = static_cast<float>(line * 32);
    DrawLabel(c, text, 2, y0 + 3, 254, y0 + 29,
              {heading ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf", heading ? 20.0f : 18.0f}, false, 0, 0,
              heading ? Color{1.0f, 0.85f, 0.4f, 1} : Color{0.9f, 0.95f, 1.0f, 1});
  }
  return EncodeBmp(c);
}

Bytes EndingMakerLogo() {
  Canvas c(256, 128, {0, 0, 0, 1});
  Canvas word(256, 128);
  DrawLabel(word, kStudio, 8, 18, 248, 78, {"DejaVuSans-Bold.ttf", 44, 1.0f, 3}, true, 0);
  c.Draw(word, 0, 0, Blend::Add);
  c.FillRect(48, 86, 208, 89, {0.8f, 0.9f, 1, 1});
  DrawLabel(c, kStudioTagline, 48, 92, 208, 116, {"DejaVuSans-Bold.ttf", 16, 1.0f, 2}, true, 0, 0,
            {0.8f, 0.9f, 1, 1});
  return EncodeBmp(c);
}

Bytes GameLogo() {
  Canvas c(512, 512);
  const std::array<std::pair<Color, Color>, 4> colours{{
      {{0.55f, 1.0f, 0.55f, 1}, {0.1f, 0.7f, 0.3f, 1}},    // start: green
      {{1.0f, 0.95f, 0.4f, 1}, {1.0f, 0.55f, 0.1f, 1}},    // clear: gold
      {{1.0f, 0.55f, 0.55f, 1}, {0.8f, 0.1f, 0.15f, 1}},   // game over: red
      {{0.6f, 0.9f, 1.0f, 1}, {0.2f, 0.45f, 1.0f, 1}},     // continue: blue
  }};
  for (int m = 0; m < 4; ++m) {
    Lettering l;
    l.style = {"DejaVuSans-Bold.ttf", 96, 1.0f, 2};
    l.top = colours[m].first;
    l.bottom = colours[m].second;
    l.outlineWidth = 6;
    l.shadowOffset = 5;
    const float y0 = static_cast<float>(m * 128);
    DrawLettering(c, texts::kHeadlines[m], 4, y0 + 4, 508, y0 + 124, l);
  }
  return EncodeTga(c, true);
}

const AssetTable kPictures(AssetKind::Picture, {
    {"graphics/font.tga", FontPicture},
    {"graphics/quenz.tga", MakerLogoSheet},
    {"graphics/opencomt.bmp", OpeningCaptions},
    {"graphics/title.tga", TitleLettering},
    {"graphics/stage.bmp", StageBackdrop},
    {"graphics/stagenum.tga", StageNumbers},
    {"graphics/stagetitle_0.tga", [] { return StageTitles(0); }},
    {"graphics/stagetitle_1.tga", [] { return StageTitles(1); }},
    {"graphics/font_c.tga", ContinueFont},
    {"graphics/continue.bmp", ContinueBackdrop},
    {"graphics/telop.bmp", StaffRoll},
    {"graphics/quenzlogo.bmp", EndingMakerLogo},
    {"graphics/gamelogo.tga", GameLogo},
});

}  // namespace
}  // namespace datagen
