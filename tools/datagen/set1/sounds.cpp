// The effects of the screens (data/sound/*.wav): 16-bit mono at 22,050 Hz, each at the loudness
// of its kind (core/synth_levels.h), which it shares with the like effects of stage play.
#include <cmath>

#include "core/registry.h"
#include "core/synth.h"

namespace datagen {
namespace {

constexpr int kRate = 22050;

Bytes Finish(Samples s, float loudness) {
  FadeEdges(s, kRate, 0.001f, 0.01f);
  return EncodeWav(Levelled(std::move(s), kRate, loudness), kRate);
}

// A short two-note blip.
Bytes Pause() {
  Samples s;
  MixInto(s, Tone(kRate, 0.06f, Wave::Square, 988, 988, {0.002f, 0.03f, 0.5f, 0.04f}, 0.5f), 0);
  MixInto(s, Tone(kRate, 0.1f, Wave::Square, 1319, 1319, {0.002f, 0.05f, 0.4f, 0.08f}, 0.5f),
          static_cast<size_t>(0.07f * kRate));
  LowPass(s, kRate, 5000);
  return Finish(s, loudness::kClicks);
}

// Air rushing past: band-limited noise whose colour rises and falls.
Bytes Swing() {
  const float len = 0.7f;
  Samples s = Tone(kRate, len, Wave::Noise, 22050, 22050, {0.0f, 0.0f, 1.0f, 0.0f}, 1.0f, 3);
  s.resize(static_cast<size_t>(len * kRate));
  SweepLowPass(s, kRate, 3.0f, [&](float t) {
    const float x = t / len;
    return 300.0f + 3200.0f * std::sin(3.14159f * x) * std::sin(3.14159f * x);
  });
  for (size_t i = 0; i < s.size(); ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(s.size());
    s[i] *= std::pow(std::sin(3.14159f * x), 1.5f);
  }
  return Finish(s, loudness::kSwish);
}

// A bright rising arpeggio with a shimmer on top.
Bytes Start() {
  Samples s;
  const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
  for (int k = 0; k < 4; ++k) {
    const float len = k == 3 ? 0.5f : 0.07f;
    MixInto(s, Tone(kRate, len, Wave::Square, notes[k], notes[k], {0.003f, 0.1f, 0.5f, 0.3f}, 0.4f),
            static_cast<size_t>(0.065f * k * kRate));
    MixInto(s, Tone(kRate, len, Wave::Triangle, notes[k] * 2, notes[k] * 2, {0.003f, 0.1f, 0.4f, 0.3f}, 0.3f),
            static_cast<size_t>(0.065f * k * kRate));
  }
  LowPass(s, kRate, 6000);
  return Finish(s, loudness::kCues);
}

// A crisp, very short click.
Bytes Click() {
  Samples s = Tone(kRate, 0.02f, Wave::Sine, 2200, 1400, {0.0005f, 0.015f, 0.0f, 0.02f}, 0.8f);
  MixInto(s, Tone(kRate, 0.004f, Wave::Noise, 22050, 22050, {0.0f, 0.004f, 0.0f, 0.002f}, 0.5f, 9), 0);
  return Finish(s, loudness::kClicks);
}

// A heavy boom: a falling low thump under noise whose brightness dies away.
Bytes Dokan() {
  const float len = 0.55f;
  Samples thump = Tone(kRate, 0.4f, Wave::Sine, 110, 38, {0.001f, 0.35f, 0.0f, 0.15f}, 1.0f);
  Samples noise = Tone(kRate, len - 0.15f, Wave::Noise, 22050, 22050, {0.001f, 0.3f, 0.2f, 0.15f}, 1.0f, 5);
  SweepLowPass(noise, kRate, 1.2f, [](float t) { return 2500.0f * std::exp(-t * 7.0f) + 150.0f; });
  Samples s;
  MixInto(s, thump, 0, 0.9f);
  MixInto(s, noise, 0, 1.2f);
  s.resize(static_cast<size_t>(len * kRate));
  return Finish(s, loudness::kExplosions);
}

const AssetTable kScreenSounds(AssetKind::Sound, {
    {"sound/pause.wav", Pause},
    {"sound/swing.wav", Swing},
    {"sound/start.wav", Start},
    {"sound/click.wav", Click},
    {"sound/dokan.wav", Dokan},
});

}  // namespace
}  // namespace datagen
