// The data tree's own sounds through the sound functions, recorded by SDL's disk audio driver in
// real time: each stage's music with the base alarm over it, as a stage plays them (the warning
// sounds twice, a second apart), leaves the mix unclipped.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/dmusic/mixer.h"
#include "framework/sound/sound_fixture.h"

namespace {

using sound_test::Recording;
using sound_test::Seconds;
using sound_test::SoundTest;
using sound_test::WaitForClock;

constexpr DWORD kEndless = 0xFFFFFFFF;

std::uint64_t Now() { return compat::Mixer::Instance().Clock(); }

std::string DataSound(const std::string& name) {
  return (std::filesystem::path(BRISVANE_GAME_DIR) / "data" / "sound" / name).string();
}

TEST_F(SoundTest, StageMusicUnderTheAlarmNeverClips) {
  Start("disk");
  ASSERT_TRUE(g_SoundSystemOn);
  struct Span {
    std::uint64_t from, to;
  };
  std::vector<Span> alarms;
  for (char piece = 'a'; piece <= 'e'; ++piece) {
    const int slot = LoadAndPlayMusic(DataSound(std::string("stage_") + piece + ".ogg").c_str(), kEndless, 1.0f);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(WaitForClock(Now() + Seconds(0.2)));
    for (int ring = 0; ring < 2; ++ring) {
      const std::uint64_t from = Now();
      ASSERT_GT(PlayEffect(DataSound("warning.wav").c_str(), 0, 0), 0);
      ASSERT_TRUE(WaitForClock(from + Seconds(1.0)));
      alarms.push_back({from, from + Seconds(0.8)});
    }
    StopMusic(slot);
    ASSERT_TRUE(WaitForClock(Now() + Seconds(0.1)));
  }
  ReleaseSound();
  Recording mix = Recording::Read(output());
  ASSERT_GT(mix.Frames(), alarms.back().to);

  long clipped = 0;
  int loudest = 0;
  for (const Span& a : alarms) {
    for (std::uint64_t f = a.from; f < a.to; ++f) {
      for (int v : {mix.Left(f), mix.Right(f)}) {
        loudest = std::max(loudest, std::abs(v));
        if (v >= 32767 || v <= -32767) ++clipped;
      }
    }
  }
  std::printf("music under the alarm: %ld clipped samples, loudest %d of 32767\n", clipped, loudest);
  EXPECT_EQ(clipped, 0);
  EXPECT_GT(loudest, 8000) << "the music and the alarm are heard";
}

}  // namespace
