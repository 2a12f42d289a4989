// The HUD on the real device at both screen sizes: the score line, the lives, the enemy gauge
// with its icons and stage number, and the radar with the map, arrows and marks, compared pixel
// by pixel with what the font picture and the layout put there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/graphics/font.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/items.h"
#include "stage/actors/shots.h"
#include "stage/hud/enemy_gauge.h"
#include "stage/hud/life_display.h"
#include "stage/hud/radar.h"
#include "stage/hud/score_display.h"
#include "stage/stage_fixture.h"

namespace {

constexpr D3DCOLOR kClear = 0xFF4080C0;

// A text as the HUD draws it: position, cell size and advance in 640×480 units.
struct Text {
  float x, y, w, h, advance;
  D3DCOLOR colour;
  std::string text;
};

// The font picture's texels, to tell where a glyph is surely ink (opaque white) and surely
// empty (transparent), whatever the filtering does in between.
class FontTexels {
 public:
  FontTexels() {
    IDirect3DTexture9* texture = g_Font.m_Texture.GetTexture();
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    width_ = static_cast<int>(desc.Width);
    height_ = static_cast<int>(desc.Height);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    texels_.resize(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
      std::memcpy(&texels_[static_cast<std::size_t>(y) * width_], static_cast<const char*>(locked.pBits) + y * locked.Pitch,
                  width_ * 4);
    texture->UnlockRect(0);
  }

  enum Class { Ink, Empty, Unsure };

  // The class at (fx, fy), 0..1 across a drawn cell of c that spans `texelsPerPixel` texels a
  // pixel: every texel that the filtering can read there, at either mipmap level it may blend,
  // must agree.
  Class At(char c, float fx, float fy, float texelsPerPixel) const {
    float left, top, right, bottom;
    CFont::CellCoordinates(c, static_cast<float>(width_), static_cast<float>(height_), &left, &top, &right, &bottom);
    const float u = (left + fx * (right - left)) * width_;
    const float v = (top + fy * (bottom - top)) * height_;
    const float lod = std::log2(texelsPerPixel);
    const int finest = lod <= 0.0f ? 0 : static_cast<int>(std::floor(lod));
    const int coarsest = lod <= 0.0f ? 0 : finest + 1;
    bool allInk = true, allEmpty = true;
    for (int level = finest; level <= coarsest; ++level) {
      const int size = 1 << level;  // texels of the picture per texel of the level
      const int x0 = static_cast<int>(std::floor(u / size - 0.5f)) * size;
      const int y0 = static_cast<int>(std::floor(v / size - 0.5f)) * size;
      for (int y = y0; y < y0 + 2 * size; ++y)
        for (int x = x0; x < x0 + 2 * size; ++x) {
          const DWORD t = texels_[static_cast<std::size_t>(std::clamp(y, 0, height_ - 1)) * width_ + std::clamp(x, 0, width_ - 1)];
          const DWORD darkest = std::min({(t >> 16) & 0xFF, (t >> 8) & 0xFF, t & 0xFF});
          allInk = allInk && (t >> 24) >= 240 && darkest >= 200;
          allEmpty = allEmpty && (t >> 24) == 0;
        }
    }
    return allInk ? Ink : allEmpty ? Empty : Unsure;
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<DWORD> texels_;
};

// Whether a pixel shows a text's colour (white or yellow here): bright where the colour is full,
// dark where it is empty.
bool ShowsInk(DWORD pixel, D3DCOLOR colour) {
  for (int shift : {0, 8, 16}) {
    const bool full = ((colour >> shift) & 0xFF) == 0xFF;
    const int value = static_cast<int>((pixel >> shift) & 0xFF);
    if (full ? value < 150 : value > 100) return false;
  }
  return true;
}

bool Near(DWORD pixel, D3DCOLOR colour, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// The font picture decides a pixel where the filtering can read only ink (opaque white) or only
// empty texels there; pixels near a glyph's edge are left out.
struct TextResult {
  int ink = 0;    // pixels where a glyph is surely ink and the picture shows its colour
  int empty = 0;  // pixels where every glyph is surely empty and the picture does not
  int wrong = 0;
  std::string firstWrong;
};

// Every pixel of every glyph's cell that the font picture decides: ink must show the text's
// colour, empty must not.
TextResult CompareTexts(const Picture& picture, const FontTexels& font, const std::vector<Text>& texts, float scale) {
  TextResult result;
  for (const Text& t : texts)
    for (std::size_t k = 0; k < t.text.size(); ++k) {
      const float left = (t.x + t.advance * k) * scale, top = t.y * scale;
      const float w = t.w * scale, h = t.h * scale;
      for (int py = static_cast<int>(std::ceil(top)); py < top + h; ++py)
        for (int px = static_cast<int>(std::ceil(left)); px < left + w; ++px) {
          // Every glyph of every text that covers this pixel.
          bool anyInk = false, unsure = false;
          for (const Text& o : texts)
            for (std::size_t j = 0; j < o.text.size(); ++j) {
              const float ol = (o.x + o.advance * j) * scale, ot = o.y * scale;
              const float ow = o.w * scale, oh = o.h * scale;
              if (px < ol || px >= ol + ow || py < ot || py >= ot + oh) continue;
              const FontTexels::Class c = font.At(o.text[j], (px - ol) / ow, (py - ot) / oh, 31.0f / ow);
              anyInk = anyInk || c == FontTexels::Ink;
              unsure = unsure || c == FontTexels::Unsure;
            }
          if (unsure || px >= static_cast<int>(picture.width) || py >= static_cast<int>(picture.height)) continue;
          const bool inkShown = ShowsInk(picture.At(px, py), t.colour);
          if (anyInk == inkShown) {
            ++(anyInk ? result.ink : result.empty);
          } else if (++result.wrong == 1) {
            char where[128];
            std::snprintf(where, sizeof where, "'%c' of \"%s\" at (%d, %d): %06lx", t.text[k], t.text.c_str(), px, py,
                          static_cast<unsigned long>(picture.At(px, py)));
            result.firstWrong = where;
          }
        }
    }
  return result;
}

// An enemy and an item that only stand on the radar.
class StillEnemy : public CEnemyBase {
 public:
  StillEnemy(float x, float z, float heading) {
    m_X = x;
    m_Z = z;
    m_Heading = heading;
    if (std::find(g_Enemies.begin(), g_Enemies.end(), this) == g_Enemies.end()) g_Enemies.push_back(this);
  }
  int Update() override { return DoNothing(); }
  int Draw() override { return DoNothing(); }
  bool GetStep(float&, float&) override { return false; }

 protected:
  double AnimationRate() const override { return 0.0; }
};

class StillItem : public CItemBase {
 public:
  StillItem(float x, float z) : CItemBase(kItemClock, nullptr, x, 0.0f, z) {
    if (std::find(g_Items.begin(), g_Items.end(), this) == g_Items.end()) g_Items.push_back(this);
  }
  int Draw() override { return DoNothing(); }
  void Pickup() override {}
};

// The screen width; the HUD is laid out in 640×480 units and scaled.
class HudOnDevice : public StageTablesOnDevice, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    g_ScreenW = GetParam();
    g_ScreenH = GetParam() * 3 / 4;
    StageTablesOnDevice::SetUp();
    if (HasFatalFailure()) return;
    LoadAtlas();
    ClearParam clear;
    clear.Color = kClear;
    CDirectX9::SetClearParam(clear);
    scale_ = static_cast<float>(GetParam()) / 640.0f;
  }
  void TearDown() override {
    // Leave the lists as the characters found them, whichever way their bases keep them.
    g_Enemies.clear();
    g_Items.clear();
    CDirectX9::SetClearParam(ClearParam{});
    StageTablesOnDevice::TearDown();
    g_ScreenW = 640;
    g_ScreenH = 480;
  }
  // The pixel under a point of the 640×480 layout.
  int P(float v) const { return static_cast<int>(std::floor(v * scale_)); }

  float scale_ = 1.0f;
};

TEST_P(HudOnDevice, ScoreAndLivesShowTheirDigitsWhereTheyBelong) {
  struct Case {
    int score, hiScore, lives;
    const char *scoreText, *hiText;
  };
  for (const Case& c : {Case{123, 45678, 3, "00000123", "00045678"}, Case{123456789, 0, 0, "123456789", "00000000"}}) {
    auto* score = new CScoreDisplay();
    auto* lives = new CLifeDisplay();
    score->SetScore(c.score, c.hiScore);
    lives->SetLives(c.lives);
    const Picture picture = DrawFrame();
    const FontTexels font;
    const std::vector<Text> line = {{30, 20, 32, 32, 20, 0xFFFFFFFF, "SC:"},
                                    {95, 20, 32, 32, 20, 0xFFFFFFFF, c.scoreText},
                                    {300, 20, 32, 32, 20, 0xFFFFFFFF, "HI:"},
                                    {365, 20, 32, 32, 20, 0xFFFFFFFF, c.hiText}};
    const TextResult top = CompareTexts(picture, font, line, scale_);
    EXPECT_EQ(top.wrong, 0) << c.scoreText << ": first at " << top.firstWrong;
    EXPECT_GT(top.ink, 0) << c.scoreText;
    EXPECT_GT(top.empty, 0) << c.scoreText;
    const TextResult bottom =
        CompareTexts(picture, font, {{30, 420, 24, 24, 13, 0xFFFFFFFF, "LIFE>" + std::to_string(c.lives)}}, scale_);
    EXPECT_EQ(bottom.wrong, 0) << "first at " << bottom.firstWrong;
    // Glyphs of 12 pixels leave no pixel surely ink, only the empty ones to check.
    if (scale_ == 1.0f) {
      EXPECT_GT(bottom.ink, 0);
    }
    EXPECT_GT(bottom.empty, 0);
    score->Kill();
    lives->Kill();
    Tick();
  }
}

TEST_P(HudOnDevice, GaugeShowsOneIconPerEnemyToComeAndTheStageNumber) {
  g_GameMode = 28;  // stage 12
  for (int count : {7, 25}) {
    auto* gauge = new CEnemyGauge(&g_CommonTexture);
    gauge->SetCount(count);
    const Picture picture = DrawFrame();
    // The half-transparent strip over the right edge.
    EXPECT_TRUE(Near(picture.At(P(600), P(300)), 0x204060, 4)) << std::hex << picture.At(P(600), P(300));
    EXPECT_TRUE(Near(picture.At(P(590), P(300)), kClear, 2)) << std::hex << picture.At(P(590), P(300));
    // The red icons, 21 pixels apart; past the count only the strip.
    for (int i = 0; i < std::min(count + 1, 22); ++i) {
      const int x = P(607.5f), y = P(22.5f + 21 * i);  // the body, below the eyes
      const bool red = picture.Red(x, y) > 150 && picture.Green(x, y) < 110 && picture.Blue(x, y) < 110;
      EXPECT_EQ(red, i < count) << "icon " << i << " of " << count << ": " << std::hex << picture.At(x, y);
    }
    if (count < 20) {
      const FontTexels font;
      std::vector<Text> texts = {{598, 424, 24, 24, 16, 0xFFFFFFFF, "RD"}, {600, 448, 24, 24, 16, 0xFFFFFFFF, "12"}};
      for (int i = 0; i < 5; ++i) texts.push_back({615, 10.0f + 20 * i, 24, 24, 0, 0xFFFFFF00, std::string(1, "ENEMY"[i])});
      const TextResult result = CompareTexts(picture, font, texts, scale_);
      EXPECT_EQ(result.wrong, 0) << "first at " << result.firstWrong;
      if (scale_ == 1.0f) {
        EXPECT_GT(result.ink, 0);
      }
      EXPECT_GT(result.empty, 0);
    }
    gauge->Kill();
    Tick();
  }
}

TEST_P(HudOnDevice, RadarShowsTheMapAndWhatMovesOnIt) {
  g_PartStatus[5] = PartStatus{kPartSolid, 0xFFFF0000, 0, 0, 0, 0, 0, 0, 0};
  g_PartStatus[6] = PartStatus{kPartBreakable, 0xFF00FF00, 0, 0, 0, 0, 0, 0, 0};
  g_MapGrid[3][2] = MapCell{5, 0};
  g_MapGrid[15][16] = MapCell{6, 0};
  // The radar blends as the gauge, drawn just before it, leaves the device.
  new CEnemyGauge(&g_CommonTexture);
  auto* radar = new CRadar();
  radar->SetPlayer(0.0f, -12.0f, 0.0f);
  auto* playerShot = new CPlayerShotBase();
  playerShot->m_X = 0.0f;
  playerShot->m_Z = 0.0f;
  auto* enemyShot = new CEnemyShotBase();
  enemyShot->m_X = 4.0f;
  enemyShot->m_Z = 6.0f;
  new StillEnemy(8.0f, -4.0f, 3.14159265f);
  new StillItem(-6.0f, 8.0f);
  const Picture picture = DrawFrame();

  auto cellCentre = [&](int col, int row) { return picture.At(P(473.0f + 6 * col), P(353.0f + 6 * row)); };
  const D3DCOLOR openOverClear = 0xFF9FBFDF;  // 0x80FFFFFF over the clear colour
  EXPECT_TRUE(Near(cellCentre(2, 3), 0xFF0000, 2)) << std::hex << cellCentre(2, 3);
  EXPECT_TRUE(Near(cellCentre(16, 15), 0x00FF00, 2)) << std::hex << cellCentre(16, 15);
  EXPECT_TRUE(Near(cellCentre(5, 5), openOverClear, 3)) << std::hex << cellCentre(5, 5);
  EXPECT_TRUE(Near(cellCentre(0, 7), 0x808080, 2)) << std::hex << cellCentre(0, 7);  // the ring
  EXPECT_TRUE(Near(picture.At(P(468), P(400)), kClear, 2)) << "left of the map";
  EXPECT_TRUE(Near(picture.At(P(586), P(400)), kClear, 2)) << "right of the map";

  struct Mark {
    const char* what;
    float x, y;  // in 640×480 units
    D3DCOLOR colour;
  };
  // The player at (527, 443) facing up: tip at (527, 435), base corners at (523, 445) and
  // (531, 445). The enemy at (551, 419) facing down.
  const Mark marks[] = {
      {"player arrow", 527, 442, 0x0000FF},  {"player arrow near its tip", 527, 439, 0x0000FF},
      {"player shot", 526, 406, 0x0000FF},   {"enemy shot", 538, 388, 0xFF0000},
      {"enemy arrow", 551, 420, 0xFF0000},   {"item", 509, 383, 0x7400FF},
  };
  for (const Mark& m : marks)
    EXPECT_TRUE(Near(picture.At(P(m.x), P(m.y)), m.colour, 8)) << m.what << ": " << std::hex << picture.At(P(m.x), P(m.y));
  // Beyond the tips of the arrows: the map.
  EXPECT_TRUE(Near(picture.At(P(527), P(432)), openOverClear, 3)) << std::hex << picture.At(P(527), P(432));
  EXPECT_TRUE(Near(picture.At(P(551), P(429)), openOverClear, 3)) << std::hex << picture.At(P(551), P(429));
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudOnDevice, ::testing::Values(640, 320),
                         [](const ::testing::TestParamInfo<int>& info) { return "Width" + std::to_string(info.param); });

}  // namespace
