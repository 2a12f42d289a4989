// The data tree's own sounds through the sound functions, the mix rendered by the test: each
// stage's music with the base alarm over it, as a stage plays them (the warning sounds twice, a
// second apart), and the busiest moments of a recorded play, as played and with the sounds
// falling together in many other ways, never reach full scale.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "compat/dmusic/limiter.h"
#include "compat/dmusic/mixer.h"
#include "framework/sound/sound_fixture.h"

namespace {

using sound_test::Recording;
using sound_test::Seconds;
using sound_test::SoundTest;

using sound_test::kEndless;
using sound_test::Now;

std::string DataSound(const std::string& name) {
  return (std::filesystem::path(BRISVANE_GAME_DIR) / "data" / "sound" / name).string();
}

void PrintLimiter(const compat::Mixer::LimiterCounters& limiter) {
  std::printf("  limiter: %llu frames attenuated, deepest %.2f dB\n",
              static_cast<unsigned long long>(limiter.attenuatedFrames), limiter.deepestDb);
}

TEST_F(SoundTest, StageMusicUnderTheAlarmNeverClips) {
  Start("offline");
  ASSERT_TRUE(g_SoundSystemOn);
  struct Span {
    std::uint64_t from, to;
  };
  std::vector<Span> alarms;
  for (char piece = 'a'; piece <= 'e'; ++piece) {
    const int slot = LoadAndPlayMusic(DataSound(std::string("stage_") + piece + ".ogg").c_str(), kEndless, 1.0f);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(RenderTo(Now() + Seconds(0.2)));
    for (int ring = 0; ring < 2; ++ring) {
      const std::uint64_t from = Now();
      ASSERT_GT(PlayEffect(DataSound("warning.wav").c_str(), 0, 0), 0);
      ASSERT_TRUE(RenderTo(from + Seconds(1.0)));
      alarms.push_back({from + compat::Limiter::kDelayFrames, from + compat::Limiter::kDelayFrames + Seconds(0.8)});
    }
    StopMusic(slot);
    ASSERT_TRUE(RenderTo(Now() + Seconds(0.1)));
  }
  const compat::Mixer::LimiterCounters limiter = compat::Mixer::Instance().LimiterStats();
  ReleaseSound();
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
  PrintLimiter(limiter);
  EXPECT_EQ(clipped, 0);
  EXPECT_GT(loudest, 8000) << "the music and the alarm are heard";
  // The alarm sounds for minutes in a stage: it must leave the limiter alone, which would
  // otherwise pull the music down every time it rings.
  EXPECT_EQ(limiter.attenuatedFrames, 0u);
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

// A sound started at a frame of the mix.
struct Timed {
  std::uint64_t at;
  const char* sound;
};

bool IsMusic(const char* sound) { return std::string(sound).ends_with(".ogg"); }

// Starts each sound at its frame (in order), music replacing the music before it, rendering the
// mix up to it with `renderTo`, and 1.5 s past the last. Returns how many effects found every
// slot playing (the game drops those).
template <class RenderTo>
int PlayCues(const std::vector<Timed>& cues, RenderTo renderTo) {
  int music = -1;
  int refused = 0;
  for (const Timed& cue : cues) {
    if (!renderTo(cue.at)) {
      ADD_FAILURE() << "the mix was not rendered";
      return refused;
    }
    if (IsMusic(cue.sound)) {
      if (music >= 0) StopMusic(music);
      music = LoadAndPlayMusic(DataSound(cue.sound).c_str(), kEndless, 1.0f);
      EXPECT_GE(music, 0) << cue.sound;
    } else if (PlayEffect(DataSound(cue.sound).c_str(), 0, 0) <= 0) {
      ++refused;
    }
  }
  EXPECT_TRUE(renderTo(Now() + Seconds(1.5)));
  return refused;
}

TEST_F(SoundTest, TheBusiestMomentsOfPlayNeverClip) {
  std::vector<Timed> cues;
  for (const Cue& cue : kBusyPlay) cues.push_back({Seconds(cue.frame / 60.0), cue.sound});
  std::vector<Recording> runs;
  for (int run = 0; run < 2; ++run) {
    Start("offline");
    ASSERT_TRUE(g_SoundSystemOn);
    EXPECT_EQ(PlayCues(cues, [this](std::uint64_t frame) { return RenderTo(frame); }), 0);
    ASSERT_GT(mix.Frames(), cues.back().at);
    int loudest = 0;
    const long clipped = ClippedSamples(mix, &loudest);
    std::printf("busiest play: %ld clipped samples, loudest %d of 32767\n", clipped, loudest);
    PrintLimiter(compat::Mixer::Instance().LimiterStats());
    EXPECT_EQ(clipped, 0);
    ReleaseSound();
    runs.push_back(std::move(mix));
    mix = {};
  }
  EXPECT_TRUE(runs[0].samples == runs[1].samples) << "the same play mixes to the same samples";
}

// The same moments with the effects moved against the music by up to two seconds either way and
// each sound by up to three frames of play more, at many draws: however the sounds fall
// together, the limiter keeps the mix below full scale.
TEST_F(SoundTest, TheBusiestMomentsOfPlayNeverClipWhereverTheSoundsFall) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> shift(-120, 120);  // frames of play, 60 a second
  std::uniform_int_distribution<int> jitter(-3, 3);
  int loudest = 0;
  long clipped = 0;
  int refused = 0;
  int limited = 0;
  double deepestDb = 0;
  for (int draw = 0; draw < 40; ++draw) {
    const int effectShift = shift(random);
    std::vector<Timed> cues;
    for (const Cue& cue : kBusyPlay) {
      const int frame = 120 + cue.frame + jitter(random) + (IsMusic(cue.sound) ? 0 : effectShift);
      cues.push_back({Seconds(std::max(frame, 0) / 60.0), cue.sound});
    }
    std::stable_sort(cues.begin(), cues.end(), [](const Timed& a, const Timed& b) { return a.at < b.at; });
    Start("offline");
    ASSERT_TRUE(g_SoundSystemOn);
    refused += PlayCues(cues, [this](std::uint64_t frame) { return RenderTo(frame); });
    const compat::Mixer::LimiterCounters limiter = compat::Mixer::Instance().LimiterStats();
    ReleaseSound();
    int loudestOfDraw = 0;
    clipped += ClippedSamples(mix, &loudestOfDraw);
    loudest = std::max(loudest, loudestOfDraw);
    limited += limiter.attenuatedFrames > 0;
    deepestDb = std::min(deepestDb, limiter.deepestDb);
    mix = {};
  }
  std::printf("busiest play, 40 draws: %ld clipped samples, loudest %d of 32767, %d effects refused\n", clipped,
              loudest, refused);
  std::printf("  limiter: acted in %d draws, deepest %.2f dB\n", limited, deepestDb);
  EXPECT_EQ(clipped, 0);
  EXPECT_LE(loudest, compat::Limiter::kCeiling);
}

}  // namespace
