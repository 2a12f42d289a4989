// The music's mastering on small signals: the limiter keeps every sample under its ceiling, leaves
// what lies away from the loud spots alone, and treats a looping piece as a circle; Mastered()
// lands on its loudness with the peaks held down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/mastering.h"

namespace {

using datagen::GatedRms;
using datagen::Limit;
using datagen::Mastered;

constexpr int kRate = 8000;  // 5 ms of look-ahead: 40 frames

// Stereo: a steady tone at 0.3 with a burst to 1.5 (on both channels) around each given frame.
std::vector<float> ToneWithBursts(std::size_t frames, const std::vector<std::size_t>& bursts) {
  std::vector<float> pcm(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    float v = 0.3f * std::sin(2 * 3.14159265f * 250.0f * static_cast<float>(i) / kRate);
    for (std::size_t b : bursts)
      if (i >= b && i < b + 8) v = (i % 2 == 0 ? 1.5f : -1.5f);
    pcm[2 * i] = v;
    pcm[2 * i + 1] = -v;
  }
  return pcm;
}

float Peak(const std::vector<float>& pcm) {
  float p = 0;
  for (float v : pcm) p = std::max(p, std::fabs(v));
  return p;
}

TEST(Mastering, TheLimiterHoldsPeaksUnderTheCeilingAndLeavesTheRestAlone) {
  struct Case {
    const char* name;
    std::vector<std::size_t> bursts;
    bool loop;
  };
  const std::size_t frames = 4 * kRate;
  const Case cases[] = {
      {"middle", {2 * kRate}, false},
      {"first frames", {0}, false},
      {"last frames", {frames - 8}, false},
      {"first frames of a loop", {0}, true},
      {"last frames of a loop", {frames - 8}, true},
      {"two close together", {kRate, kRate + 30}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> before = ToneWithBursts(frames, c.bursts);
    std::vector<float> after = before;
    Limit(after, 2, kRate, 0.8f, c.loop);
    EXPECT_LE(Peak(after), 0.8f + 1e-5f);
    // A second away from any burst (round the loop's join too) the tone is as it was.
    std::size_t untouched = 0, far = 0;
    for (std::size_t i = 0; i < frames; ++i) {
      bool isFar = true;
      for (std::size_t b : c.bursts) {
        const std::size_t d = i > b ? i - b : b - i;
        isFar = isFar && std::min(d, c.loop ? frames - d : d) > static_cast<std::size_t>(kRate);
      }
      if (!isFar) continue;
      ++far;
      untouched += after[2 * i] == before[2 * i];
    }
    EXPECT_EQ(untouched, far);
  }
}

// A loop that starts with a burst is turned down before its join too, so that the end leads into
// the start at the start's gain; played once, the end keeps its level.
TEST(Mastering, ALoopsEndHearsTheBurstAtItsStart) {
  const std::size_t frames = 2 * kRate;
  const std::vector<float> before = ToneWithBursts(frames, {0});
  auto gainAtEnd = [&](bool loop) {
    std::vector<float> after = before;
    Limit(after, 2, kRate, 0.8f, loop);
    // The last frames' gain, on the tone's largest sample among them.
    std::size_t at = frames - 16;
    for (std::size_t i = frames - 16; i < frames; ++i)
      if (std::fabs(before[2 * i]) > std::fabs(before[2 * at])) at = i;
    return after[2 * at] / before[2 * at];
  };
  EXPECT_LT(gainAtEnd(true), 0.8f / 1.5f + 0.1f);
  EXPECT_FLOAT_EQ(gainAtEnd(false), 1.0f);
}

TEST(Mastering, MasteredMeetsItsLoudnessUnderItsCeiling) {
  // Quiet, with a burst a second and silence after it that the loudness leaves out.
  std::vector<float> pcm = ToneWithBursts(4 * kRate, {0, kRate, 2 * kRate, 3 * kRate});
  for (float& v : pcm) v *= 0.1f;
  pcm.resize(pcm.size() + 2 * kRate, 0.0f);
  const std::vector<float> out = Mastered(pcm, 2, kRate, false, {-12.0f, -3.0f});
  EXPECT_NEAR(20 * std::log10(GatedRms(out, 2, kRate)), -12.0, 0.1);
  EXPECT_LE(Peak(out), datagen::DbToGain(-3.0f) + 1e-5f);
  EXPECT_EQ(Peak(std::vector<float>(out.end() - kRate, out.end())), 0.0f);
}

}  // namespace
