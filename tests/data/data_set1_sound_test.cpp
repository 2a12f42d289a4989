// The effects and music of the screens: WAV files in the format the effect player takes and
// within the lengths their screens leave them, and music that decodes through the Vorbis
// decoder, lasts as long as its screen plays it, and joins its end to its start where the game
// loops it.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/data_set1_support.h"

namespace set1 {
namespace {

struct Effect {
  std::string path;
  double maxSeconds;
};

TEST(ScreenSounds, EffectsArePlainPcmWavesShortEnoughForTheirUse) {
  const std::vector<Effect> cases{{"sound/pause.wav", 0.5}, {"sound/swing.wav", 1.5}, {"sound/start.wav", 1.5},
                                  {"sound/click.wav", 0.3}, {"sound/dokan.wav", 0.6}};
  for (const Effect& e : cases) {
    SCOPED_TRACE(e.path);
    const auto b = ReadBytes(DataPath(e.path));
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(Le(b, 20, 2), 1u);   // PCM
    EXPECT_EQ(Le(b, 22, 2), 1u);   // mono
    const std::uint32_t rate = Le(b, 24, 4);
    EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
    EXPECT_EQ(Le(b, 34, 2), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const std::uint32_t bytes = Le(b, 40, 4);
    ASSERT_EQ(bytes + 44, b.size());
    EXPECT_LE(bytes / 2.0 / rate, e.maxSeconds);
  }
}

struct Decoded {
  int channels = 0;
  long rate = 0;
  std::vector<float> samples;  // interleaved
  std::string error;
  double Seconds() const { return channels ? static_cast<double>(samples.size()) / channels / rate : 0; }
};

Decoded Decode(const std::string& rel) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(DataPath(rel).c_str(), &vf) != 0) {
    d.error = "does not open as Ogg Vorbis";
    return d;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  d.channels = info->channels;
  d.rate = info->rate;
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  char buf[4096];
  int section = 0;
  for (;;) {
    const long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
    if (n < 0) {
      d.error = "decoding fails";
      break;
    }
    if (n == 0) break;
    for (long i = 0; i + 1 < n; i += 2)
      d.samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(buf[i]) | (buf[i + 1] << 8)) / 32768.0f);
  }
  if (d.error.empty() && static_cast<ogg_int64_t>(d.samples.size()) != total * d.channels) d.error = "length differs";
  ov_clear(&vf);
  return d;
}

// Root mean square of channel c over frames [from, to).
float Rms(const Decoded& d, size_t from, size_t to, int c) {
  double s = 0;
  for (size_t i = from; i < to; ++i) {
    const float v = d.samples[i * d.channels + static_cast<size_t>(c)];
    s += v * v;
  }
  return static_cast<float>(std::sqrt(s / std::max<size_t>(1, to - from)));
}

// How much larger the step from the last frame to the first is than the steps around it:
// about 1 for a seamless loop, large for a click.
float SeamJump(const Decoded& d) {
  const size_t frames = d.samples.size() / d.channels;
  float worst = 0;
  for (int c = 0; c < d.channels; ++c) {
    auto at = [&](size_t i) { return d.samples[(i % frames) * d.channels + static_cast<size_t>(c)]; };
    double steps = 0;
    const size_t around = 256;
    for (size_t k = frames - around; k < frames + around; ++k) steps += std::fabs(at(k + 1) - at(k));
    const float typical = static_cast<float>(steps / (2 * around)) + 1e-4f;
    worst = std::max(worst, std::fabs(at(0) - at(frames - 1)) / typical);
  }
  return worst;
}

struct Piece {
  std::string path;
  double minSeconds, maxSeconds;
  bool loops;
};

TEST(ScreenSounds, MusicDecodesLastsAsLongAsItsScreenAndLoopsWithoutASeam) {
  const std::vector<Piece> cases{
      {"sound/quenz.ogg", 5.0, 7.0, true},      {"sound/noize.ogg", 1.0, 2.0, true},
      {"sound/opening.ogg", 40.0, 43.0, false}, {"sound/title.ogg", 30.0, 90.0, true},
      {"sound/stitle.ogg", 8.0, 9.5, false},    {"sound/continue.ogg", 10.0, 12.0, false},
      {"sound/ending.ogg", 75.0, 78.0, false},  {"sound/gameover.ogg", 4.0, 11.0, false},
      {"sound/clear.ogg", 4.0, 13.0, false},
  };
  for (const Piece& p : cases) {
    SCOPED_TRACE(p.path);
    const Decoded d = Decode(p.path);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    EXPECT_GE(d.Seconds(), p.minSeconds);
    EXPECT_LE(d.Seconds(), p.maxSeconds);
    const size_t frames = d.samples.size() / 2;
    const size_t tenth = static_cast<size_t>(d.rate / 10);
    EXPECT_GT(Rms(d, frames / 2 - tenth, frames / 2 + tenth, 0), 0.02f) << "silent in the middle";
    if (p.loops) {
      // Still playing at the end, and the end leads straight into the start.
      EXPECT_GT(Rms(d, frames - tenth, frames, 0), 0.01f);
      EXPECT_LT(SeamJump(d), 6.0f);
    } else {
      // A piece played once dies away instead of stopping dead.
      EXPECT_LT(Rms(d, frames - tenth / 4, frames, 0), 0.01f);
    }
  }
}

TEST(ScreenSounds, SeamCheckCatchesAClick) {
  Decoded d;
  d.channels = 1;
  d.rate = 1000;
  for (int i = 0; i < 4000; ++i) d.samples.push_back(0.5f * std::sin(2 * 3.14159265f * 5 * i / 1000.0f));
  EXPECT_LT(SeamJump(d), 6.0f);  // whole cycles: seamless
  d.samples.resize(3950);        // cut mid-cycle: a jump
  EXPECT_GT(SeamJump(d), 6.0f);
}

}  // namespace
}  // namespace set1
