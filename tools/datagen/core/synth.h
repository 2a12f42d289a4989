// A small synthesiser for effects and music, and the WAV writer.
//
// Samples are mono floats in -1..1 at a given rate. Tone() makes one shaped note with an
// exponential pitch sweep; filters and mixing work in place; EncodeWav() writes the canonical
// 16-bit PCM mono RIFF file the game plays.
//
//   Samples s = Tone(22050, 0.2f, Wave::Square, 880, 1320, {0.002f, 0.05f, 0.4f, 0.1f}, 0.6f);
//   LowPass(s, 22050, 3000);
//   Bytes wav = EncodeWav(Levelled(s, 22050, loudness::kShots), 22050);
//
// Noise comes from a seeded generator (Rng), so every call gives the same samples.
#pragma once

#include <cstdint>
#include <vector>

#include "core/registry.h"
#include "core/synth_levels.h"

namespace datagen {

using Samples = std::vector<float>;

class Rng {
 public:
  explicit Rng(std::uint32_t seed = 1) : state_(seed * 2654435761u + 1u) {}
  std::uint32_t NextU32() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  float Uniform() { return static_cast<float>(NextU32() >> 8) / 16777216.0f; }  // 0..1
  float Signed() { return Uniform() * 2.0f - 1.0f; }                         // -1..1

 private:
  std::uint32_t state_;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Attack, decay and release in seconds; sustain level 0..1. Release starts at the note's end.
struct Envelope {
  float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
};

float Oscillator(Wave w, double phase, Rng& rng);  // phase in cycles
float EnvelopeAt(const Envelope& e, float t, float noteLength);

// A note of `seconds` (plus the release) sweeping exponentially from f0 to f1 Hz.
Samples Tone(int rate, float seconds, Wave wave, float f0, float f1, Envelope env, float gain,
             std::uint32_t seed = 1);
Samples Silence(int rate, float seconds);

void LowPass(Samples& s, int rate, float cutoffHz);   // one pole
void HighPass(Samples& s, int rate, float cutoffHz);  // one pole
// Resonant state-variable low-pass whose cutoff follows cutoff(t seconds).
template <typename Fn>
void SweepLowPass(Samples& s, int rate, float resonance, Fn cutoff);
void MixInto(Samples& into, const Samples& s, size_t offset, float gain = 1.0f);
// The root mean square of the loudest `window` seconds (all of `s` when shorter).
float Loudness(const Samples& s, int rate, float window = 0.05f);
// Scaled to `loudnessDb` dBFS (see Loudness), but never to a peak above kEffectPeakLimitDb: a
// sound too peaky for its loudness comes out quieter instead of reaching into the mix's headroom.
Samples Levelled(Samples s, int rate, float loudnessDb);
void FadeEdges(Samples& s, int rate, float inSeconds, float outSeconds);
// Joins the end smoothly to the start over `seconds` (for endlessly repeated effects).
Samples LoopCrossfaded(const Samples& s, int rate, float seconds);

Bytes EncodeWav(const Samples& s, int rate);

}  // namespace datagen

#include "core/synth_inl.h"
