// The levels of every effect and piece of music in the data tree, as a player hears them: every
// piece of music equally loud over its sounding part at the loudness players expect of a game,
// the base alarm a few decibels above the stage music, shots and explosions clearly above it,
// effects of one kind equally loud, and no file at full scale. The mixer limits its sum; the files
// leave it headroom so that it seldom has to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/sound_pcm.h"

namespace fs = std::filesystem;
using namespace soundcheck;

namespace {

const fs::path kSound = fs::path(BRISVANE_GAME_DIR) / "data" / "sound";

struct Kind {
  const char* name;
  std::vector<const char*> effects;
};

const Kind kKinds[] = {
    {"steps", {"walk", "walk2", "water", "snow"}},
    {"shots", {"shot", "vanish"}},
    {"explosions", {"break", "bomb", "dokan"}},
    {"clicks", {"pause", "click", "clock"}},
    {"cues", {"start", "getitem", "1up", "powdown"}},
    {"engines", {"bengine0", "bengine1"}},
    {"alarm", {"warning"}},
    {"swish", {"swing"}},
};

const char* const kMusic[] = {"quenz",   "noize",  "opening",  "title",   "stitle",  "continue", "ending",
                              "gameover", "clear", "stage_a", "stage_b", "stage_c", "stage_d", "stage_e"};

// The stage music, under which the alarm, the shots and the explosions are heard.
const char* const kStageMusic[] = {"stage_a", "stage_b", "stage_c", "stage_d", "stage_e"};

constexpr double kMusicDb = -18.0;

double Db(double v) { return 20.0 * std::log10(std::max(v, 1e-9)); }

// Measured once and printed once: the figures are the record of the data's levels.
const std::map<std::string, Level>& Levels() {
  static const std::map<std::string, Level> levels = [] {
    std::map<std::string, Level> all;
    std::printf("%-10s %11s %11s %11s %11s  (dBFS)\n", "sound", "peak", "rms", "sounding", "loudness");
    auto add = [&](const std::string& name, const Pcm& pcm) {
      EXPECT_EQ(pcm.error, "") << name;
      const Level l = Measure(pcm);
      std::printf("%-10s %11.1f %11.1f %11.1f %11.1f\n", name.c_str(), Db(l.peak), Db(l.rms), Db(l.sounding),
                  Db(l.loudness));
      all[name] = l;
    };
    for (const Kind& k : kKinds) {
      for (const char* e : k.effects) add(e, ReadWav((kSound / (std::string(e) + ".wav")).string()));
    }
    for (const char* m : kMusic) add(m, ReadOgg((kSound / (std::string(m) + ".ogg")).string()));
    return all;
  }();
  return levels;
}

// Decoded as the game decodes it: Vorbis overshoots the peak it was given a little.
TEST(SoundLevels, MusicPlaysAtOneLoudnessShortOfFullScale) {
  const auto& levels = Levels();
  for (const char* m : kMusic) {
    EXPECT_NEAR(Db(levels.at(m).sounding), kMusicDb, 1.0) << m;
    EXPECT_LE(Db(levels.at(m).peak), -1.0) << m;
  }
}

TEST(SoundLevels, EffectsPeakWithHeadroomAndAreHeard) {
  for (const Kind& k : kKinds) {
    for (const char* e : k.effects) {
      const Level& l = Levels().at(e);
      EXPECT_LE(Db(l.peak), -3.0 + 0.01) << e << " leaves the mix's limiter too little room";
      EXPECT_GT(Db(l.loudness), -30.0) << e << " is barely audible";
    }
  }
}

// The alarm over its sounding part against the music's; a shot or a blast by its loudest moment
// (levelled 4 dB above the music, and heard clearly down to 3).
TEST(SoundLevels, TheAlarmShotsAndBlastsStandAboveTheStageMusic) {
  const auto& levels = Levels();
  for (const char* m : kStageMusic) {
    const double music = Db(levels.at(m).sounding);
    const double alarm = Db(levels.at("warning").sounding) - music;
    EXPECT_GE(alarm, 2.0) << "the alarm drowns in " << m;
    EXPECT_LE(alarm, 6.0) << "the alarm blares over " << m;
    for (const char* e : {"shot", "break", "bomb"})
      EXPECT_GE(Db(levels.at(e).loudness) - music, 3.0) << e << " drowns in " << m;
  }
  EXPECT_GE(Db(levels.at("dokan").loudness) - Db(levels.at("gameover").sounding), 3.0);
}

TEST(SoundLevels, EffectsOfOneKindSoundEquallyLoud) {
  const auto& levels = Levels();
  for (const Kind& k : kKinds) {
    double quietest = 1e9, loudest = 0;
    for (const char* e : k.effects) {
      quietest = std::min(quietest, levels.at(e).loudness);
      loudest = std::max(loudest, levels.at(e).loudness);
    }
    EXPECT_LE(Db(loudest) - Db(quietest), 1.0) << k.name << ": " << Db(quietest) << " to " << Db(loudest) << " dBFS";
  }
}

// The loudness measure looks at the loudest moment, not the file's average: a short tone
// measures the same with or without silence after it, and a quieter tone measures quieter. The
// sounding part leaves the silence out too.
TEST(SoundLevels, LoudnessIgnoresSilenceAndFollowsLevel) {
  Pcm tone;
  tone.channels = 1;
  tone.rate = 22050;
  for (int i = 0; i < 2205; ++i) tone.samples.push_back(0.5f * std::sin(2 * 3.14159265f * 441 * i / 22050.0f));
  Pcm padded = tone;
  padded.samples.resize(22050 * 2, 0.0f);
  EXPECT_NEAR(Measure(tone).loudness, 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(Measure(padded).loudness, Measure(tone).loudness, 0.01);
  EXPECT_NEAR(Measure(padded).sounding, Measure(tone).sounding, 0.01);
  EXPECT_LT(Measure(padded).rms, Measure(tone).rms / 3);
  Pcm quiet = tone;
  for (float& v : quiet.samples) v *= 0.5f;
  EXPECT_NEAR(Db(Measure(tone).loudness) - Db(Measure(quiet).loudness), 6.02, 0.1);
  EXPECT_NEAR(Db(Measure(tone).sounding) - Db(Measure(quiet).sounding), 6.02, 0.1);
}

}  // namespace
