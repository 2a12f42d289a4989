// The limiter on the mix: quiet stretches pass bit for bit, loud ones come out scaled below the
// ceiling without a click, the gain comes back to exactly 1, and the mixer puts its whole output
// through it and counts what it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "compat/dmusic/limiter.h"
#include "compat/dmusic/mixer.h"

namespace {

using compat::Limiter;

constexpr std::size_t kDelay = Limiter::kDelayFrames;
constexpr int kProbe = 10000;  // a constant on the right channel: what comes out is the gain
// The mix never goes above -0.4 dB of full scale: 32,767 x 10^(-0.4 / 20). The limiter's own
// ceiling is a little lower, so its loudest peaks come out above 30,000 and at most this.
constexpr int kLoudestAllowed = 31164;
constexpr int kLoudestPeaksAbove = 30000;

std::size_t Frames(double seconds) { return static_cast<std::size_t>(seconds * compat::kMixRate); }

// Interleaved stereo input: noise within ±`level` on the left (a fixed seed), kProbe on the right.
void AddNoise(std::vector<float>& in, double seconds, float level, std::mt19937& random) {
  std::uniform_real_distribution<float> noise(-level, level);
  for (std::size_t f = 0; f < Frames(seconds); ++f) {
    in.push_back(noise(random));
    in.push_back(kProbe);
  }
}

// Three full-scale tones summed on the left: peaks near three times full scale.
void AddTones(std::vector<float>& in, double seconds) {
  for (std::size_t f = 0; f < Frames(seconds); ++f) {
    double t = static_cast<double>(f) / compat::kMixRate;
    double sum = 0;
    for (double hz : {220.0, 277.2, 329.6}) sum += 32767 * std::sin(2 * M_PI * hz * t);
    in.push_back(static_cast<float>(sum));
    in.push_back(kProbe);
  }
}

std::vector<std::int16_t> Limit(Limiter& limiter, const std::vector<float>& in, std::size_t chunk) {
  std::vector<std::int16_t> out(in.size());
  for (std::size_t at = 0; at < in.size() / 2; at += chunk)
    limiter.Process(in.data() + 2 * at, out.data() + 2 * at, std::min(chunk, in.size() / 2 - at));
  return out;
}

TEST(Limiter, QuietMixPassesBitForBitOnlyDelayed) {
  std::mt19937 random(7);
  std::vector<float> in;
  AddNoise(in, 1.0, 31000.0f, random);  // up to the ceiling itself, with fractions
  in[2 * 1000] = 31000.0f;
  in[2 * 2000 + 1] = -31000.0f;
  Limiter limiter;
  std::vector<std::int16_t> out = Limit(limiter, in, 1024);
  for (std::size_t i = 0; i < 2 * kDelay; ++i) ASSERT_EQ(out[i], 0) << i;
  for (std::size_t i = 2 * kDelay; i < out.size(); ++i)
    ASSERT_EQ(out[i], std::lrint(in[i - 2 * kDelay])) << "sample " << i;
  EXPECT_EQ(limiter.AttenuatedFrames(), 0u);
  EXPECT_EQ(limiter.DeepestDb(), 0.0);
}

TEST(Limiter, LoudStretchIsScaledBelowTheCeilingWithoutAClickAndThenLetGo) {
  std::mt19937 random(11);
  std::vector<float> in;
  AddNoise(in, 0.5, 20000.0f, random);
  const std::size_t loudFrom = in.size() / 2;
  AddTones(in, 0.5);
  const std::size_t loudTo = in.size() / 2;
  AddNoise(in, 2.5, 20000.0f, random);
  float peak = 0;
  for (std::size_t f = loudFrom; f < loudTo; ++f) peak = std::max(peak, std::fabs(in[2 * f]));
  ASSERT_GT(peak, 90000.0f);

  Limiter limiter;
  const std::vector<std::int16_t> out = Limit(limiter, in, 1024);
  int loudest = 0;
  int largestGainStep = 0;
  for (std::size_t f = kDelay; f < out.size() / 2; ++f) {
    const int left = out[2 * f];
    const int probe = out[2 * f + 1];
    loudest = std::max(loudest, std::abs(left));
    // Scaled, not clipped: the left channel is its input times the probe's gain.
    const double expected = in[2 * (f - kDelay)] * probe / static_cast<double>(kProbe);
    ASSERT_NEAR(left, expected, 6.0) << "frame " << f;
    if (f > kDelay) largestGainStep = std::max(largestGainStep, std::abs(probe - out[2 * (f - 1) + 1]));
  }
  std::printf("loudest %d, largest gain step %d of %d, %llu frames attenuated, deepest %.2f dB\n", loudest,
              largestGainStep, kProbe, static_cast<unsigned long long>(limiter.AttenuatedFrames()),
              limiter.DeepestDb());
  EXPECT_LE(loudest, kLoudestAllowed);
  EXPECT_GT(loudest, kLoudestPeaksAbove) << "the loudest peaks come out near the ceiling";
  // No click: the gain never moves by more than 1/kRampFrames of full gain from one frame to
  // the next (a hard limiter would jump by two thirds in one frame).
  EXPECT_LE(largestGainStep, kProbe / static_cast<int>(Limiter::kRampFrames) + 1);
  EXPECT_NEAR(limiter.DeepestDb(), 20 * std::log10(Limiter::kCeiling / peak), 0.05);
  EXPECT_GE(limiter.AttenuatedFrames(), loudTo - loudFrom);

  // A second and a half after the loud stretch the gain is exactly 1 again.
  for (std::size_t f = loudTo + Frames(1.5) + kDelay; f < out.size() / 2; ++f) {
    ASSERT_EQ(out[2 * f], std::lrint(in[2 * (f - kDelay)])) << "frame " << f;
    ASSERT_EQ(out[2 * f + 1], kProbe) << "frame " << f;
  }
}

// A burst at about twice the ceiling needs a gain of about one half; once it ends, the gain stays
// there for the hold and then comes back with a time constant of 150 ms: slowly enough that the
// music after a loud moment does not pump, soon enough that it is at full level again within half
// a second. The probe channel gives the gain of every output frame.
TEST(Limiter, TheGainComesBackOverAboutAHundredAndFiftyMillisecondsAfterALoudBurst) {
  std::vector<float> in;
  for (std::size_t f = 0; f < Frames(0.1); ++f) in.insert(in.end(), {5000.0f, kProbe});
  for (std::size_t f = 0; f < Frames(0.2); ++f) in.insert(in.end(), {62000.0f, kProbe});
  const std::size_t burstEnd = in.size() / 2;
  for (std::size_t f = 0; f < Frames(1.0); ++f) in.insert(in.end(), {5000.0f, kProbe});
  Limiter limiter;
  const std::vector<std::int16_t> out = Limit(limiter, in, 1024);
  // The gain of the frame that went in `seconds` after the burst's last frame.
  auto gainAfter = [&](double seconds) {
    return out[2 * (burstEnd + kDelay + Frames(seconds)) + 1] / static_cast<double>(kProbe);
  };
  const double depth = gainAfter(0);
  ASSERT_LT(depth, 0.55);
  // How far the gain has come back from its depth towards 1.
  auto recovered = [&](double seconds) { return (gainAfter(seconds) - depth) / (1 - depth); };
  for (double ms : {10.0, 50.0, 150.0, 450.0})
    std::printf("%3.0f ms after the burst: gain %.4f, %.0f%% of the way back\n", ms, gainAfter(ms / 1000),
                100 * recovered(ms / 1000));
  EXPECT_LE(recovered(0.010), 0.2) << "not let go at once";
  // One time constant on, the gain has come about 1 - 1/e of the way back: a time constant
  // between about 105 and 210 ms gives a share in these bounds.
  EXPECT_GE(recovered(0.150), 0.5);
  EXPECT_LE(recovered(0.150), 0.74);
  EXPECT_GE(recovered(0.450), 0.9) << "back to full level within half a second";
  for (std::size_t f = burstEnd + kDelay + 1; f < out.size() / 2; ++f)
    ASSERT_GE(out[2 * f + 1], out[2 * (f - 1) + 1]) << "the gain only rises: frame " << f;
}

TEST(Limiter, HowTheMixIsCutIntoBuffersDoesNotChangeTheOutput) {
  std::mt19937 random(3);
  std::vector<float> in;
  AddNoise(in, 0.1, 30000.0f, random);
  AddTones(in, 0.2);
  AddNoise(in, 0.3, 30000.0f, random);
  Limiter whole;
  const std::vector<std::int16_t> reference = Limit(whole, in, in.size());
  for (std::size_t chunk : {1, 7, 125, 126, 127, 1024, 4099}) {
    Limiter limiter;
    EXPECT_EQ(Limit(limiter, in, chunk), reference) << "buffers of " << chunk << " frames";
    EXPECT_EQ(limiter.AttenuatedFrames(), whole.AttenuatedFrames()) << chunk;
  }
}

// A WAVE voice of a full-scale sine at `hz`, both channels.
std::shared_ptr<compat::WaveData> FullScaleTone(double hz, double seconds) {
  auto wave = std::make_shared<compat::WaveData>();
  for (std::size_t f = 0; f < Frames(seconds); ++f) {
    const double t = static_cast<double>(f) / compat::kMixRate;
    const auto v = static_cast<std::int16_t>(std::lrint(32767 * std::sin(2 * M_PI * hz * t)));
    wave->samples.push_back(v);
    wave->samples.push_back(v);
  }
  return wave;
}

TEST(MixerLimiter, FullScaleVoicesTogetherNeverReachFullScaleAndAreCounted) {
  compat::Mixer& mixer = compat::Mixer::Instance();
  mixer.SetOfflineForTesting(true);
  for (int open = 0; open < 2; ++open) {
    std::string error;
    ASSERT_TRUE(mixer.Open(&error)) << error;
    EXPECT_EQ(mixer.LimiterStats().attenuatedFrames, 0u) << "counted since the device opened";
    auto path = compat::NewPathGain();
    std::vector<double> sum(2 * Frames(0.5));
    for (double hz : {220.0, 330.0, 440.0, 550.0}) {
      auto tone = FullScaleTone(hz, 0.5);
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += tone->samples[i];
      EXPECT_NE(mixer.PlayWave(tone, 0, path, 1), 0u);
    }
    double peak = 0;
    for (double v : sum) peak = std::max(peak, std::fabs(v));
    std::vector<std::int16_t> out(2 * Frames(1.0));
    for (std::size_t at = 0; at < out.size() / 2; at += 1024)
      mixer.Render(out.data() + 2 * at, std::min<std::size_t>(1024, out.size() / 2 - at));
    int loudest = 0;
    for (int v : out) loudest = std::max(loudest, std::abs(v));
    const compat::Mixer::LimiterCounters counters = mixer.LimiterStats();
    std::printf("four full-scale voices: loudest %d, %llu frames attenuated, deepest %.2f dB\n", loudest,
                static_cast<unsigned long long>(counters.attenuatedFrames), counters.deepestDb);
    EXPECT_LE(loudest, kLoudestAllowed);
    EXPECT_GT(loudest, kLoudestPeaksAbove);
    EXPECT_GE(counters.attenuatedFrames, Frames(0.45));
    EXPECT_NEAR(counters.deepestDb, 20 * std::log10(Limiter::kCeiling / peak), 0.05);
    mixer.Close();
  }
  mixer.SetOfflineForTesting(false);
}

}  // namespace
