// The edges of every voice: a sound that starts, is stopped or runs out mid-wave fades in or out
// over a few milliseconds instead of stepping, a stop lands in silence after a short tail, a loop
// from a pass's end to its start is left as it is, and how the output is cut into buffers never
// changes a sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compat/dmusic/limiter.h"
#include "compat/dmusic/memory_stream.h"
#include "compat/dmusic/mixer.h"
#include "compat/dmusic/test_sound_files.h"

namespace {

using compat::kEdgeFrames;
using compat::Mixer;

constexpr std::uint64_t kDelay = compat::Limiter::kDelayFrames;

// Interleaved stereo samples of a full-scale sine at `hz` on both channels, from the phase
// `startDegrees` on: mid-wave when that is not a multiple of 180.
std::vector<std::int16_t> Tone(double hz, double startDegrees, std::size_t frames) {
  std::vector<std::int16_t> samples;
  for (std::size_t f = 0; f < frames; ++f) {
    const double phase = startDegrees * M_PI / 180 + 2 * M_PI * hz * static_cast<double>(f) / compat::kMixRate;
    const auto v = static_cast<std::int16_t>(std::lrint(32767 * std::sin(phase)));
    samples.push_back(v);
    samples.push_back(v);
  }
  return samples;
}

std::vector<std::int16_t> Constant(int left, int right, std::size_t frames) {
  std::vector<std::int16_t> samples;
  for (std::size_t f = 0; f < frames; ++f) {
    samples.push_back(static_cast<std::int16_t>(left));
    samples.push_back(static_cast<std::int16_t>(right));
  }
  return samples;
}

// The largest step from one sample to the next on either channel.
int SteepestStep(const std::vector<std::int16_t>& samples) {
  int steepest = 0;
  for (std::size_t i = 2; i < samples.size(); ++i) steepest = std::max(steepest, std::abs(samples[i] - samples[i - 2]));
  return steepest;
}

// What a test plays: WAVE data or streamed PCM at the mixer's rate, on a path of its own.
struct Sound {
  std::vector<std::int16_t> samples;
  bool streamed = false;
  DWORD repeats = 0;
  std::int64_t failFrom = INT64_MAX;  // a streamed sound's reads fail from this byte on
};

class Plays {
 public:
  std::shared_ptr<compat::PathGain> path = compat::NewPathGain();

  std::uint64_t Start(const Sound& sound) {
    Mixer& mixer = Mixer::Instance();
    if (!sound.streamed) {
      auto wave = std::make_shared<compat::WaveData>();
      wave->samples = sound.samples;
      return mixer.PlayWave(wave, sound.repeats, path, 1);
    }
    std::string bytes(reinterpret_cast<const char*>(sound.samples.data()), sound.samples.size() * 2);
    auto* stream = new sound_test::MemoryStream(bytes);
    stream->failFrom = sound.failFrom;
    compat::StreamFormat format{2, compat::kMixRate, 0, bytes.size()};
    const std::uint64_t voice = mixer.PlayStream(stream, format, sound.repeats, path, 1);
    stream->Release();
    return voice;
  }
};

// Something done between two buffers, at the mixer's frame `at`.
struct Cue {
  std::uint64_t at;
  std::function<void()> act;
};

// Opens the mixer offline and renders `frames` frames in buffers of `chunk` (cut short at each
// cue), doing each cue at its frame.
std::vector<std::int16_t> Render(const std::vector<Cue>& cues, std::uint64_t frames, std::size_t chunk) {
  Mixer& mixer = Mixer::Instance();
  mixer.SetOfflineForTesting(true);
  std::string error;
  EXPECT_TRUE(mixer.Open(&error)) << error;
  std::vector<std::int16_t> out(2 * frames);
  std::size_t next = 0;
  while (mixer.Clock() < frames) {
    while (next < cues.size() && cues[next].at <= mixer.Clock()) cues[next++].act();
    std::uint64_t until = std::min<std::uint64_t>(frames, mixer.Clock() + chunk);
    if (next < cues.size()) until = std::min(until, cues[next].at);
    const std::uint64_t at = mixer.Clock();
    mixer.Render(out.data() + 2 * at, static_cast<std::size_t>(until - at));
  }
  mixer.Close();
  mixer.SetOfflineForTesting(false);
  return out;
}

// The frame from which the output is silent to its end.
std::uint64_t SilentFrom(const std::vector<std::int16_t>& out) {
  std::uint64_t f = out.size() / 2;
  while (f > 0 && out[2 * (f - 1)] == 0 && out[2 * (f - 1) + 1] == 0) --f;
  return f;
}

TEST(VoiceEdges, AFullScaleToneStartedAndStoppedOrEndedMidWaveNeverStepsMoreThanItself) {
  constexpr std::uint64_t kStart = 1000;
  struct Case {
    const char* name;
    double hz;
    bool streamed;
    std::size_t frames;         // of the sound's data
    std::uint64_t stopAfter;    // frames after its start; 0: it plays to its end
    std::int64_t failFrom = INT64_MAX;
  };
  // Each tone starts at 60 degrees (28,377) and is stopped near a peak or ends where its data
  // ends at 30,000 or more; the edge's own slope stays below the steepest step of any tone above
  // about 375 Hz.
  const Case cases[] = {
      {"effect stopped", 500, false, 44100, 4990},
      {"effect that ends", 3000, false, 3001, 0},
      {"music stopped", 3000, true, 44100, 7000},
      {"music that ends", 500, true, 3005, 0},
      // The first read takes 4,096 frames; the next one fails.
      {"music whose stream fails", 900, true, 44100, 0, 4 * 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sound sound{Tone(c.hz, 60, c.frames), c.streamed};
    sound.failFrom = c.failFrom;
    const std::size_t played = c.stopAfter ? c.stopAfter : std::min<std::size_t>(c.frames, c.failFrom / 4);
    ASSERT_GT(std::abs(sound.samples[2 * (played - 1)]), 28000) << "cut mid-wave near a peak";
    Plays plays;
    std::uint64_t voice = 0;
    std::vector<Cue> cues{{kStart, [&] { voice = plays.Start(sound); }}};
    if (c.stopAfter) cues.push_back({kStart + c.stopAfter, [&] { Mixer::Instance().StopVoice(voice); }});
    const std::vector<std::int16_t> out = Render(cues, kStart + played + 4096, 1024);

    const int own = SteepestStep(sound.samples);
    EXPECT_LE(SteepestStep(out), own) << "the tone's own steepest step is " << own;
    // All of the tone is heard, and it lands in silence within an edge of where it was cut.
    EXPECT_GT(std::abs(out[2 * (kStart + kDelay + played / 2)]), 0);
    const std::uint64_t silent = SilentFrom(out);
    EXPECT_GE(silent, kStart + kDelay + played);
    EXPECT_LE(silent, kStart + kDelay + played + kEdgeFrames + 8);
  }
}

TEST(VoiceEdges, StoppedMusicPlaysOnForAShortTailAndLandsInSilence) {
  constexpr std::uint64_t kStop = 20000;
  Sound music{Constant(20000, -12000, 4410), true, 0xFFFFFFFFu};
  Plays plays;
  std::uint64_t voice = 0;
  bool playingAfterStop = true;
  const std::vector<Cue> cues{{100, [&] { voice = plays.Start(music); }},
                              {kStop, [&] {
                                 Mixer::Instance().StopVoice(voice);
                                 playingAfterStop = Mixer::Instance().IsVoicePlaying(voice);
                               }}};
  const std::vector<std::int16_t> out = Render(cues, kStop + 8192, 1024);
  EXPECT_FALSE(playingAfterStop) << "a stopped voice no longer counts as playing";

  const std::uint64_t heardStop = kStop + kDelay;
  EXPECT_EQ(out[2 * (heardStop - 1)], 20000);
  EXPECT_GT(out[2 * heardStop], 19000) << "the stop is a short tail, not an instant silence";
  const std::uint64_t silent = SilentFrom(out);
  EXPECT_GT(silent, heardStop + kEdgeFrames / 2);
  EXPECT_LE(silent, heardStop + kEdgeFrames);
  // Down to silence in even steps, the last of them as small as the others.
  const int step = 20000 / static_cast<int>(kEdgeFrames + 1) + 1;
  for (std::uint64_t f = heardStop; f <= silent; ++f) {
    ASSERT_LE(out[2 * f], out[2 * (f - 1)]) << f;
    ASSERT_LE(out[2 * (f - 1)] - out[2 * f], step) << f;
    ASSERT_LE(std::abs(out[2 * (f - 1) + 1] - out[2 * f + 1]), step) << f;
  }
}

TEST(VoiceEdges, ALoopFromAPassesEndToItsStartIsNotAnEdge) {
  for (bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed" : "wave");
    constexpr std::uint64_t kStart = 500;
    constexpr std::size_t kPass = 2205;
    Sound sound{Constant(8000, -8000, kPass), streamed, 3};
    Plays plays;
    const std::vector<std::int16_t> out = Render({{kStart, [&] { plays.Start(sound); }}}, kStart + 5 * kPass, 1024);
    const std::uint64_t first = kStart + kDelay;
    std::uint64_t changed = 0;
    for (std::uint64_t f = first + kEdgeFrames; f < first + 4 * kPass - kEdgeFrames; ++f)
      if (out[2 * f] != 8000 || out[2 * f + 1] != -8000) ++changed;
    EXPECT_EQ(changed, 0u) << "frames changed between the first pass's start and the last one's end";
    EXPECT_EQ(SilentFrom(out), first + 4 * kPass);
  }
}

// A sound of one level that is no longer than its edges, played once or looped: it rises and falls
// in even steps over its whole length, the fall counted from the end of its last pass.
TEST(VoiceEdges, ASoundAsShortAsItsEdgesRisesAndFallsInEvenStepsWhetherItLoopsOrNot) {
  struct Case {
    const char* name;
    std::size_t frames;  // of one pass
    DWORD repeats;
    bool streamed;
  };
  const Case cases[] = {
      {"wave shorter than an edge", 100, 0, false},
      {"wave shorter than an edge, looped", 100, 4, false},
      {"wave of an edge, looped", kEdgeFrames, 2, false},
      {"stream shorter than an edge, looped", 100, 4, true},
  };
  constexpr std::uint64_t kStart = 700;
  constexpr int kLevel = 20000;
  const int step = kLevel / static_cast<int>(kEdgeFrames + 1) + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sound sound{Constant(kLevel, kLevel, c.frames), c.streamed, c.repeats};
    Plays plays;
    const std::size_t length = c.frames * (c.repeats + 1);
    const std::vector<std::int16_t> out = Render({{kStart, [&] { plays.Start(sound); }}}, kStart + length + 4096, 1024);
    const std::uint64_t first = kStart + kDelay;
    EXPECT_EQ(SilentFrom(out), first + length);
    EXPECT_GT(out[2 * first], 0);
    EXPECT_LE(SteepestStep(out), step);
  }
}

TEST(VoiceEdges, HowTheOutputIsCutIntoBuffersDoesNotChangeASample) {
  Sound effect{Tone(700, 45, 3000), false, 1};
  Sound music{Tone(440, 120, 20000), true};
  Sound late{Tone(1500, 200, 2500), false};
  auto play = [&](std::size_t chunk) {
    Plays effects, tunes;
    std::uint64_t effectVoice = 0;
    std::vector<Cue> cues{
        {0, [&] { effectVoice = effects.Start(effect); }},
        {777, [&] { tunes.Start(music); }},
        {1500, [&] { Mixer::Instance().SetPathVolume(tunes.path, -2000, 30); }},
        {3333, [&] { Mixer::Instance().StopVoice(effectVoice); }},
        {4000, [&] { effects.Start(late); }},
        {4050, [&] { Mixer::Instance().StopPath(effects.path); }},
    };
    return Render(cues, 24000, chunk);
  };
  const std::vector<std::int16_t> reference = play(24000);
  EXPECT_NE(SteepestStep(reference), 0);
  for (std::size_t chunk : {1, 7, 125, 176, 1024, 4099}) EXPECT_EQ(play(chunk), reference) << "buffers of " << chunk;
}

// On a device, a stream whose samples come late (its reads held until the mixer has played far
// past what was decoded) fades out over the last samples it has, is silent, and fades in again
// where it was: every frame comes out once, scaled on both channels alike where it fades, and
// no step is larger than a fade's.
TEST(VoiceEdges, OnADeviceAStreamThatRunsShortFadesOutAndInAgain) {
  const auto folder = sound_test::MakeTempFolder("voice_edges");
  sound_test::UseDiskAudio(folder / "mix.raw", 2);
  Mixer& mixer = Mixer::Instance();
  std::string error;
  ASSERT_TRUE(mixer.Open(&error)) << error;
  const std::vector<std::int16_t> samples = Constant(12000, -7000, compat::kMixRate);
  auto* stream = new sound_test::MemoryStream(
      std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
  stream->maxRead = 4000;
  stream->gate = std::make_shared<sound_test::ReadGate>();
  stream->gateFrom = 4 * 16000;  // past what is decoded before the voice starts
  auto gate = stream->gate;
  const compat::StreamFormat format{2, compat::kMixRate, 0, samples.size() * 2};
  const std::uint64_t start = mixer.Clock();
  const std::uint64_t voice = mixer.PlayStream(stream, format, 0, compat::NewPathGain(), 1);
  stream->Release();
  // Whatever fails, the reads are let through and the mixer closes, which ends its threads,
  // before the test returns.
  const bool ranDry = voice != 0 && sound_test::WaitForClock(start + 30000);
  gate->Open();
  bool played = voice != 0;
  while (played && mixer.IsVoicePlaying(voice)) played = sound_test::WaitForClock(mixer.Clock() + 1024);
  played = played && sound_test::WaitForClock(mixer.Clock() + kDelay);
  mixer.Close();
  ASSERT_NE(voice, 0u);
  ASSERT_TRUE(played);
  ASSERT_TRUE(ranDry);
  const sound_test::Recording mix = sound_test::Recording::Read(folder / "mix.raw");
  std::filesystem::remove_all(folder);

  std::uint64_t heard = 0, faded = 0, stray = 0, gap = 0;
  const std::uint64_t first = mix.FirstSound(0);
  int steepest = 0;
  for (std::uint64_t f = first; f < mix.Frames(); ++f) {
    const int left = mix.Left(f), right = mix.Right(f);
    if (left == 12000 && right == -7000)
      ++heard;
    else if (left > 0 && left < 12000 && std::abs(left * 7000 + right * 12000) <= 9600)  // each rounded
      ++faded;
    else if (left != 0 || right != 0)
      ++stray;
    else if (heard + faded < samples.size() / 2)
      ++gap;
    steepest = std::max({steepest, std::abs(left - mix.Left(f - 1)), std::abs(right - mix.Right(f - 1))});
  }
  EXPECT_EQ(stray, 0u);
  EXPECT_EQ(heard + faded, samples.size() / 2);
  EXPECT_GT(gap, 0u) << "the stream ran short";
  EXPECT_GE(faded, 4 * kEdgeFrames) << "its edges, and out and in again around the gap";
  EXPECT_LE(steepest, 12000 / static_cast<int>(kEdgeFrames + 1) + 2);
}

}  // namespace
