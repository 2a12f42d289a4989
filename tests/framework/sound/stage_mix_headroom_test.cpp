// The data tree's own sounds through the sound functions, recorded by SDL's disk audio driver in
// real time: each stage's music with the base alarm over it, as a stage plays them (the warning
// sounds twice, a second apart), and the busiest moments of a recorded play leave the mix
// unclipped.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "compat/dmusic/mixer.h"
#include "framework/sound/sound_fixture.h"

namespace {

using sound_test::Recording;
using sound_test::Seconds;
using sound_test::SoundTest;
using sound_test::WaitForClock;

using sound_test::kEndless;
using sound_test::Now;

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

// Counts the recording's samples at full scale; `loudest` gets the largest magnitude.
long ClippedSamples(const Recording& mix, int* loudest) {
  long clipped = 0;
  *loudest = 0;
  for (std::uint64_t f = 0; f < mix.Frames(); ++f) {
    for (int v : {mix.Left(f), mix.Right(f)}) {
      *loudest = std::max(*loudest, std::abs(v));
      clipped += v >= 32767 || v <= -32767;
    }
  }
  return clipped;
}

// Two stretches of a recorded play of stage 1 (frames at 60 a second) in which the enemies
// broke into the base while the player stood by: alarms a few frames apart under volleys of
// shots and explosions, then the base falling in a string of blasts as the game-over music
// starts. Music replaces the music before it.
struct Cue {
  int frame;
  const char* sound;
};
const Cue kBusyPlay[] = {
    {0, "stage_a.ogg"}, {0, "shot.wav"}, {18, "warning.wav"}, {21, "bomb.wav"}, {23, "shot.wav"}, {45, "break.wav"},
    {49, "bomb.wav"}, {56, "shot.wav"}, {78, "warning.wav"}, {79, "bomb.wav"}, {81, "bomb.wav"},
    {90, "warning.wav"}, {98, "shot.wav"}, {111, "shot.wav"}, {150, "shot.wav"}, {152, "shot.wav"},
    {153, "break.wav"}, {159, "warning.wav"}, {189, "bomb.wav"}, {193, "break.wav"}, {212, "shot.wav"},
    {218, "shot.wav"}, {219, "bomb.wav"}, {219, "warning.wav"}, {220, "shot.wav"}, {238, "warning.wav"},
    {247, "bomb.wav"}, {251, "bomb.wav"}, {293, "shot.wav"}, {295, "bomb.wav"}, {298, "warning.wav"},
    {305, "shot.wav"}, {309, "shot.wav"}, {312, "bomb.wav"}, {324, "bomb.wav"}, {349, "bomb.wav"},
    {349, "gameover.ogg"}, {357, "dokan.wav"}, {359, "dokan.wav"}, {362, "dokan.wav"}, {366, "dokan.wav"},
    {370, "bomb.wav"}, {373, "dokan.wav"}, {379, "dokan.wav"}, {381, "dokan.wav"}, {383, "shot.wav"},
    {386, "dokan.wav"}, {387, "dokan.wav"}, {388, "dokan.wav"}, {390, "dokan.wav"}, {395, "dokan.wav"},
    {398, "dokan.wav"}, {401, "dokan.wav"}, {405, "dokan.wav"}, {405, "shot.wav"}, {406, "bomb.wav"},
};

TEST_F(SoundTest, TheBusiestMomentsOfPlayNeverClip) {
  Start("disk");
  ASSERT_TRUE(g_SoundSystemOn);
  const std::uint64_t start = Now();
  int music = -1;
  for (const Cue& cue : kBusyPlay) {
    ASSERT_TRUE(WaitForClock(start + Seconds(cue.frame / 60.0)));
    if (std::string(cue.sound).ends_with(".ogg")) {
      if (music >= 0) StopMusic(music);
      music = LoadAndPlayMusic(DataSound(cue.sound).c_str(), kEndless, 1.0f);
      ASSERT_GE(music, 0) << cue.sound;
    } else {
      ASSERT_GT(PlayEffect(DataSound(cue.sound).c_str(), 0, 0), 0) << cue.sound;
    }
  }
  ASSERT_TRUE(WaitForClock(Now() + Seconds(1.5)));
  ReleaseSound();
  const Recording mix = Recording::Read(output());
  ASSERT_GT(mix.Frames(), Seconds(std::end(kBusyPlay)[-1].frame / 60.0));
  int loudest = 0;
  const long clipped = ClippedSamples(mix, &loudest);
  std::printf("busiest play: %ld clipped samples, loudest %d of 32767\n", clipped, loudest);
  EXPECT_EQ(clipped, 0);
}

}  // namespace
