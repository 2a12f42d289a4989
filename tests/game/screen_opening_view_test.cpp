// The opening as the player sees it at 640 × 480. Its white captions are added over the sky, so
// they can be no lighter than white and read only as well as the sky behind them is dark: each
// caption is drawn at five ages of its full level, and its letters are measured against the sky
// just around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "e2e/bmp_image.h"
#include "game/screen_fixture.h"
#include "game/screen_steps.h"
#include "game/screens/opening.h"
#include "support/luminance.h"
#include "support/saved_screen.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kCaptionTop = 48, kCaptionW = 48, kCaptionH = 384;  // on the screen
constexpr int kStripW = 64, kStripH = 512;                        // in the caption picture

std::size_t At(int x, int y) { return static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x); }

// Relative luminance of a screen pixel.
double Luminance(const std::uint8_t* p) { return RelativeLuminance(p[0], p[1], p[2]); }

// What caption k adds to each screen pixel: its strip of the picture, 64 × 512 texels, is drawn
// over 48 × 384 pixels, a pixel's centre sampling the picture at (x - left) × 4/3 texels. A pixel
// is a letter where the four texels it is filtered from are lit, and clear where none of the texels
// is lit that the half-size picture blends in about them (the strip is drawn smaller than its size).
enum class Cover : std::uint8_t { Edge, Letter, Clear };

std::vector<Cover> CaptionCover(const bmp::Image& picture, int k) {
  std::vector<Cover> cover(static_cast<std::size_t>(kWidth) * kHeight, Cover::Clear);
  const int left = static_cast<int>(OpeningCaptionX(k));
  const auto texel = [&](int u, int v) {
    return picture.At(std::clamp(u, k * kStripW, k * kStripW + kStripW - 1), std::clamp(v, 0, kStripH - 1))[0];
  };
  for (int y = kCaptionTop; y < kCaptionTop + kCaptionH; ++y) {
    for (int x = left; x < left + kCaptionW; ++x) {
      // The texel left of and above the sample point.
      const int u = k * kStripW + static_cast<int>(std::floor((x - left) * (kStripW / static_cast<double>(kCaptionW)) - 0.5));
      const int v = static_cast<int>(std::floor((y - kCaptionTop) * (kStripH / static_cast<double>(kCaptionH)) - 0.5));
      int lowNear = 255, highAround = 0;
      for (int dv = -2; dv <= 3; ++dv) {
        for (int du = -2; du <= 3; ++du) {
          const int t = texel(u + du, v + dv);
          highAround = std::max(highAround, t);
          if (du >= 0 && du <= 1 && dv >= 0 && dv <= 1) lowNear = std::min(lowNear, t);
        }
      }
      cover[At(x, y)] =
          lowNear >= 200 ? Cover::Letter : (highAround <= 2 ? Cover::Clear : Cover::Edge);
    }
  }
  return cover;
}

// The pixels of each frame that show only the sky and the caption: those that agree with the
// median of the frames. The sky and the caption barely change over the caption's full level,
// while the wand turns and crosses any one pixel in few of the frames.
std::vector<std::vector<bool>> StillPixels(const std::vector<bmp::Image>& frames) {
  std::vector<std::vector<bool>> still(frames.size(), std::vector<bool>(At(0, kHeight), true));
  std::vector<int> values(frames.size());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        for (std::size_t f = 0; f < frames.size(); ++f) values[f] = frames[f].At(x, y)[c];
        std::vector<int> sorted = values;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        const int median = sorted[sorted.size() / 2];
        for (std::size_t f = 0; f < frames.size(); ++f) {
          if (std::abs(values[f] - median) > 16) still[f][At(x, y)] = false;
        }
      }
    }
  }
  return still;
}

class OpeningOnDevice : public ScreenOnDevice {
 protected:
  void TearDown() override {
    ScreenOnDevice::TearDown();
    g_OpeningStepState = 0;  // the scene's end reported it finished
  }

  // Updates the scene as the frame driver does, up to the given age, and draws that frame.
  bmp::Image DrawnAt(const COpening& opening, int age) {
    while (opening.m_Age < age) {
      g_CharacterSystem->UpdateAll();
      g_CharacterSystem->Sweep();
    }
    DrawCharacters();
    return SavedScreen();
  }
};

}  // namespace

TEST_F(OpeningOnDevice, CaptionsReadAgainstTheSkyJustAroundThem) {
  ASSERT_EQ(g_ScreenW, kWidth);
  ASSERT_EQ(g_ScreenH, kHeight);
  bmp::Image picture;
  ASSERT_TRUE(bmp::Load("data/graphics/opencomt.bmp", picture));
  ASSERT_EQ(picture.height, kStripH);
  const COpening* opening = new COpening();
  for (int k = 0; k < kOpeningCaptions; ++k) {
    const std::vector<Cover> cover = CaptionCover(picture, k);
    std::vector<bmp::Image> frames;
    for (int t = 64; t <= 264; t += 50) {  // frames into the caption's life, all at full level
      const int age = 200 + 443 * k + t;  // caption k shows from age 200 + 443 k
      ASSERT_EQ(OpeningCaptionLevel(k, age), 255) << "caption " << k << " age " << age;
      frames.push_back(DrawnAt(*opening, age));
      ASSERT_EQ(frames.back().width, kWidth);
    }
    const std::vector<std::vector<bool>> still = StillPixels(frames);
    // Each letter pixel beside clear sky against the lightest clear sky pixel 2 to 4 pixels away.
    std::vector<double> ratios;
    std::size_t besideSky = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
      for (int y = 4; y < kHeight - 4; ++y) {
        for (int x = 4; x < kWidth - 4; ++x) {
          if (cover[At(x, y)] != Cover::Letter) continue;
          bool beside = false;
          double lightest = -1;
          for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
              if (std::max(std::abs(dx), std::abs(dy)) < 2 || cover[At(x + dx, y + dy)] != Cover::Clear) continue;
              beside = true;
              if (still[f][At(x, y)] && still[f][At(x + dx, y + dy)])
                lightest = std::max(lightest, Luminance(frames[f].At(x + dx, y + dy)));
            }
          }
          besideSky += beside ? 1 : 0;
          if (lightest >= 0) ratios.push_back(Contrast(Luminance(frames[f].At(x, y)), lightest));
        }
      }
    }
    // Every caption has letters with sky beside them, and the wand hides few of them.
    ASSERT_GT(besideSky, 1000u) << "caption " << k;
    ASSERT_GT(ratios.size(), besideSky * 4 / 5) << "caption " << k;
    std::sort(ratios.begin(), ratios.end());
    // All but the faintest twentieth read at 5 : 1 or better, as white does over the sky's lightest
    // texel (no lighter than a luminance of 0.15).
    const double low = ratios[ratios.size() / 20], median = ratios[ratios.size() / 2];
    EXPECT_GE(low, 5.0) << "caption " << k << ": contrast 5th percentile " << low << ", median " << median << " over "
                        << ratios.size() << " letter pixels";
  }
}
