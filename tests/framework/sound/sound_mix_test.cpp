// What the player hears: effects and music through the sound functions, the mix rendered by the
// test.
#include <cmath>

#include "compat/dmusic/mixer.h"
#include "framework/sound/sound_fixture.h"

namespace {

using sound_test::Decibels;
using sound_test::Recording;
using sound_test::Seconds;
using sound_test::SoundTest;

using sound_test::kEndless;
using sound_test::Now;

// The first frame from `from` on where the 10 ms level reaches `level`.
std::uint64_t Reaches(const Recording& mix, std::uint64_t from, double level) {
  for (std::uint64_t f = from; f + 441 < mix.Frames(); f += 44)
    if (mix.Rms(f, 441) >= level) return f;
  return mix.Frames();
}

TEST_F(SoundTest, EffectsAndMusicAreHeardAsPlayed) {
  Start("offline");
  ASSERT_TRUE(g_SoundSystemOn);
  sound_test::WriteConstantWav(File("level.wav"), 16000, 0.2);
  // A 440 Hz sine at half of full scale, a quarter of a second long: it must loop to go on.
  sound_test::WriteOggFile(File("tune.ogg"), 2, 44100, 11025, 440, 0.5);
  const double fullRms = 0.5 * 32767 / std::sqrt(2.0);

  // An effect at full volume, then one at -48 dB.
  std::uint64_t loud = Now();
  ASSERT_GT(PlayEffect(File("level.wav").c_str(), 0, 0), 0);
  ASSERT_TRUE(RenderTo(loud + Seconds(0.3)));
  std::uint64_t soft = Now();
  ASSERT_GT(PlayEffect(File("level.wav").c_str(), 0, -4800), 0);
  ASSERT_TRUE(RenderTo(soft + Seconds(0.3)));

  // Endless music, silent at first, faded in over 1000 ms, then stopped.
  int slot = LoadAndPlayMusic(File("tune.ogg").c_str(), kEndless, 0.0f);
  ASSERT_EQ(slot, 0);
  ASSERT_TRUE(RenderTo(Now() + Seconds(0.2)));
  std::uint64_t fade = Now();
  SetMusicVolume(slot, 1.0f, 1000);
  ASSERT_TRUE(RenderTo(fade + Seconds(1.6)));
  StopMusic(slot);
  std::uint64_t stopped = Now();
  ASSERT_TRUE(RenderTo(stopped + Seconds(0.3)));
  ReleaseSound();
  ASSERT_GT(mix.Frames(), stopped);

  std::uint64_t first = mix.FirstSound(loud);
  ASSERT_LT(first, soft);
  EXPECT_EQ(mix.Left(first + 2000), 16000);
  EXPECT_EQ(mix.Right(first + 2000), 16000);
  std::uint64_t second = mix.FirstSound(first + Seconds(0.2));
  ASSERT_GE(second, soft);
  EXPECT_NEAR(Decibels(mix.Left(second + 2000) / 16000.0), -48.0, 0.2);
  EXPECT_EQ(mix.FirstSound(second + Seconds(0.2)), mix.FirstSound(fade));  // nothing in between

  // The fade rises by 9.6 dB every tenth of a second: from -48 dB to -24 dB takes 250 ms.
  std::uint64_t at48 = Reaches(mix, fade, fullRms * std::pow(10.0, -48 / 20.0));
  std::uint64_t at24 = Reaches(mix, fade, fullRms * std::pow(10.0, -24 / 20.0));
  std::uint64_t at6 = Reaches(mix, fade, fullRms * std::pow(10.0, -6 / 20.0));
  ASSERT_LT(at6, mix.Frames());
  EXPECT_NEAR(static_cast<double>(at24 - at48) / compat::kMixRate, 0.25, 0.02);
  EXPECT_NEAR(static_cast<double>(at6 - at24) / compat::kMixRate, 0.1875, 0.02);
  EXPECT_NEAR(static_cast<double>(at48 - fade) / compat::kMixRate, 0.5, 0.06);
  // Full level after the fade, the quarter-second piece still looping a second later.
  for (double t : {1.1, 1.3, 1.5})
    EXPECT_NEAR(Decibels(mix.Rms(fade + Seconds(t), 4410) / fullRms), 0.0, 0.5) << t;
  // Stopped: silence within a few buffers.
  EXPECT_EQ(mix.FirstSound(stopped + 4096), mix.Frames());
}

}  // namespace
