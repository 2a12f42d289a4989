// The levels of every effect and piece of music in the data tree. The mixer sums its voices at
// their full volume and clips the sum, so the data itself leaves the headroom: the loudest music
// together with the loudest effect stays below full scale. Effects of one kind (the steps, the
// explosions, ...) play equally loud, whatever their length or crest.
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

double Db(double v) { return 20.0 * std::log10(std::max(v, 1e-9)); }

// Measured once and printed once: the figures are the record of the data's levels.
const std::map<std::string, Level>& Levels() {
  static const std::map<std::string, Level> levels = [] {
    std::map<std::string, Level> all;
    std::printf("%-10s %7s %7s %9s\n", "sound", "peak", "rms", "loudness");
    auto add = [&](const std::string& name, const Pcm& pcm) {
      EXPECT_EQ(pcm.error, "") << name;
      const Level l = Measure(pcm);
      std::printf("%-10s %7.3f %7.3f %9.3f  (%.1f dBFS peak, %.1f dBFS loudness)\n", name.c_str(), l.peak, l.rms,
                  l.loudness, Db(l.peak), Db(l.loudness));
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

TEST(SoundLevels, TheLoudestMusicWithTheLoudestEffectStaysBelowFullScale) {
  const auto& levels = Levels();
  double music = 0, effect = 0;
  std::string loudestMusic, loudestEffect;
  for (const char* m : kMusic) {
    if (levels.at(m).peak > music) music = levels.at(m).peak, loudestMusic = m;
  }
  for (const Kind& k : kKinds) {
    for (const char* e : k.effects) {
      if (levels.at(e).peak > effect) effect = levels.at(e).peak, loudestEffect = e;
    }
  }
  // A little room for the mixer's resampling, which can overshoot a sample's peak.
  EXPECT_LT(music + effect, 0.97) << loudestMusic << " " << music << " with " << loudestEffect << " " << effect;
  for (const auto& [name, l] : levels) EXPECT_GT(l.loudness, 0.03) << name << " is barely audible";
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
// measures the same with or without silence after it, and a quieter tone measures quieter.
TEST(SoundLevels, LoudnessIgnoresSilenceAndFollowsLevel) {
  Pcm tone;
  tone.channels = 1;
  tone.rate = 22050;
  for (int i = 0; i < 2205; ++i) tone.samples.push_back(0.5f * std::sin(2 * 3.14159265f * 441 * i / 22050.0f));
  Pcm padded = tone;
  padded.samples.resize(22050 * 2, 0.0f);
  EXPECT_NEAR(Measure(tone).loudness, 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(Measure(padded).loudness, Measure(tone).loudness, 0.01);
  EXPECT_LT(Measure(padded).rms, Measure(tone).rms / 3);
  Pcm quiet = tone;
  for (float& v : quiet.samples) v *= 0.5f;
  EXPECT_NEAR(Db(Measure(tone).loudness) - Db(Measure(quiet).loudness), 6.02, 0.1);
}

}  // namespace
