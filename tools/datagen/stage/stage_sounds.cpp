// The effects of stage play: footsteps for each ground, shots, items, explosions, the base
// alarm and the bomber's two engine layers. Mono 16-bit at 22,050 Hz, each at the loudness of
// its kind (core/synth_levels.h); the engines loop seamlessly.
#include <cmath>
#include <utility>
#include <vector>

#include "core/registry.h"
#include "core/synth.h"

namespace datagen::stage {
namespace {

constexpr int kRate = 22050;

Bytes Finish(Samples s, float loudness) {
  FadeEdges(s, kRate, 0.001f, 0.01f);
  return EncodeWav(Levelled(std::move(s), kRate, loudness), kRate);
}

Samples Noise(float seconds, Envelope env, std::uint32_t seed, float rateHz = kRate) {
  return Tone(kRate, seconds, Wave::Noise, rateHz, rateHz, env, 1.0f, seed);
}

// A soft earthy step: a low thump under a short dull rustle.
Bytes Walk() {
  Samples s = Tone(kRate, 0.05f, Wave::Sine, 110, 50, {0.002f, 0.04f, 0.0f, 0.04f}, 1.0f);
  Samples n = Noise(0.06f, {0.002f, 0.05f, 0.0f, 0.03f}, 3);
  LowPass(n, kRate, 1200);
  MixInto(s, n, 0, 0.8f);
  return Finish(s, loudness::kSteps);
}

// A hard floor: a sharp heel click with a short ring.
Bytes Walk2() {
  Samples s = Noise(0.02f, {0.0005f, 0.015f, 0.0f, 0.01f}, 5);
  HighPass(s, kRate, 1500);
  MixInto(s, Tone(kRate, 0.04f, Wave::Triangle, 520, 380, {0.001f, 0.03f, 0.0f, 0.03f}, 0.5f), 0);
  return Finish(s, loudness::kSteps);
}

// A splash: a noise swish with a few bubbles rising.
Bytes WaterStep() {
  Samples s = Noise(0.14f, {0.01f, 0.1f, 0.2f, 0.08f}, 7);
  LowPass(s, kRate, 3500);
  HighPass(s, kRate, 300);
  for (int i = 0; i < 3; ++i) {
    MixInto(s, Tone(kRate, 0.03f, Wave::Sine, 500.0f + 180 * i, 1100.0f + 220 * i, {0.002f, 0.02f, 0.0f, 0.02f}, 0.35f),
            static_cast<size_t>((0.03f + 0.04f * i) * kRate));
  }
  return Finish(s, loudness::kSteps);
}

// Snow crunch: a cluster of tiny grains.
Bytes SnowStep() {
  Samples s = Silence(kRate, 0.2f);
  Rng rng(11);
  for (int i = 0; i < 26; ++i) {
    Samples g = Noise(0.008f, {0.0005f, 0.006f, 0.0f, 0.004f}, 100 + i);
    MixInto(s, g, static_cast<size_t>(rng.Uniform() * 0.14f * kRate), 0.4f + 0.6f * rng.Uniform());
  }
  LowPass(s, kRate, 5000);
  HighPass(s, kRate, 700);
  return Finish(s, loudness::kSteps);
}

// A shot: a falling zap with a breath of noise.
Bytes Shot() {
  Samples s = Tone(kRate, 0.16f, Wave::Square, 1400, 260, {0.001f, 0.12f, 0.1f, 0.06f}, 0.6f);
  LowPass(s, kRate, 5000);
  Samples n = Noise(0.06f, {0.001f, 0.05f, 0.0f, 0.02f}, 13);
  HighPass(n, kRate, 2000);
  MixInto(s, n, 0, 0.4f);
  return Finish(s, loudness::kShots);
}

Bytes Clock() {
  Samples s = Tone(kRate, 0.015f, Wave::Sine, 2600, 2400, {0.0005f, 0.012f, 0.0f, 0.02f}, 1.0f);
  MixInto(s, Tone(kRate, 0.02f, Wave::Triangle, 1300, 1250, {0.0005f, 0.015f, 0.0f, 0.03f}, 0.6f), 0);
  MixInto(s, Tone(kRate, 0.015f, Wave::Sine, 2000, 1900, {0.0005f, 0.012f, 0.0f, 0.02f}, 0.5f),
          static_cast<size_t>(0.1f * kRate));
  return Finish(s, loudness::kClicks);
}

// A shot turned away: a rising shimmer.
Bytes Vanish() {
  Samples s = Tone(kRate, 0.18f, Wave::Triangle, 900, 3200, {0.002f, 0.1f, 0.4f, 0.08f}, 0.8f);
  MixInto(s, Tone(kRate, 0.18f, Wave::Sine, 1350, 4800, {0.002f, 0.1f, 0.3f, 0.08f}, 0.4f), 0);
  return Finish(s, loudness::kShots);
}

// A chime: four quick bell notes upwards.
Bytes GetItem() {
  Samples s;
  const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
  for (int i = 0; i < 4; ++i) {
    MixInto(s, Tone(kRate, 0.05f, Wave::Sine, notes[i], notes[i], {0.002f, 0.1f, 0.3f, 0.25f}, 0.7f),
            static_cast<size_t>(0.06f * i * kRate));
    MixInto(s, Tone(kRate, 0.05f, Wave::Sine, notes[i] * 2.0f, notes[i] * 2.0f, {0.002f, 0.05f, 0.0f, 0.1f}, 0.2f),
            static_cast<size_t>(0.06f * i * kRate));
  }
  return Finish(s, loudness::kCues);
}

// A short fanfare for the extra life.
Bytes OneUp() {
  Samples s;
  struct N {
    float at, len, hz;
  };
  const N melody[] = {{0.0f, 0.09f, 784.0f}, {0.1f, 0.09f, 1046.5f}, {0.2f, 0.09f, 1318.5f},
                      {0.3f, 0.09f, 1568.0f}, {0.42f, 0.09f, 1318.5f}, {0.52f, 0.45f, 2093.0f}};
  for (const N& n : melody) {
    MixInto(s, Tone(kRate, n.len, Wave::Square, n.hz, n.hz, {0.003f, 0.05f, 0.6f, 0.08f}, 0.35f),
            static_cast<size_t>(n.at * kRate));
    MixInto(s, Tone(kRate, n.len, Wave::Triangle, n.hz / 2, n.hz / 2, {0.003f, 0.05f, 0.6f, 0.08f}, 0.4f),
            static_cast<size_t>(n.at * kRate));
  }
  LowPass(s, kRate, 6000);
  return Finish(s, loudness::kCues);
}

Bytes PowerDown() {
  Samples s = Tone(kRate, 0.55f, Wave::Square, 880, 140, {0.005f, 0.2f, 0.7f, 0.1f}, 0.5f);
  LowPass(s, kRate, 3000);
  return Finish(s, loudness::kCues);
}

// A crumbling crash: a burst, then falling rubble.
Bytes Break() {
  Samples s = Noise(0.5f, {0.001f, 0.25f, 0.2f, 0.3f}, 17);
  LowPass(s, kRate, 2500);
  MixInto(s, Tone(kRate, 0.15f, Wave::Sine, 120, 45, {0.001f, 0.12f, 0.0f, 0.1f}, 1.0f), 0);
  Rng rng(19);
  for (int i = 0; i < 18; ++i) {
    Samples c = Noise(0.012f, {0.0005f, 0.01f, 0.0f, 0.01f}, 200 + i);
    HighPass(c, kRate, 1200);
    MixInto(s, c, static_cast<size_t>((0.08f + rng.Uniform() * 0.6f) * kRate), 0.5f * rng.Uniform());
  }
  return Finish(s, loudness::kExplosions);
}

// A short boom (the air raid plays dozens of them).
Bytes Bomb() {
  Samples s = Noise(0.3f, {0.001f, 0.2f, 0.1f, 0.15f}, 23);
  LowPass(s, kRate, 900);
  MixInto(s, Tone(kRate, 0.25f, Wave::Sine, 80, 32, {0.001f, 0.2f, 0.0f, 0.15f}, 1.2f), 0);
  return Finish(s, loudness::kExplosions);
}

// The base alarm: two alternating tones.
Bytes Warning() {
  Samples s;
  for (int i = 0; i < 4; ++i) {
    float hz = i % 2 == 0 ? 880.0f : 660.0f;
    MixInto(s, Tone(kRate, 0.17f, Wave::Square, hz, hz, {0.003f, 0.02f, 0.9f, 0.02f}, 0.45f),
            static_cast<size_t>(0.2f * i * kRate));
  }
  LowPass(s, kRate, 4000);
  return Finish(s, loudness::kAlarm);
}

// An engine drone that loops seamlessly: whole numbers of cycles in the loop's length, and the
// noise joined end to start.
Bytes Engine(float hz, std::uint32_t seed) {
  const float seconds = 2.0f;
  const int n = static_cast<int>(seconds * kRate);
  // An even number of cycles per loop, so that the sub-octave closes too.
  const double f = 2.0 * std::round(hz * seconds / 2.0) / seconds;
  // Two loops' worth, filtered, and the second kept: the filter has settled by then, so the
  // loop's end leads into its start exactly as it leads into its own middle.
  Samples s(2 * n);
  for (int i = 0; i < 2 * n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double wobble = 1.0 + 0.25 * std::sin(2 * 3.14159265358979 * 4.0 * t / seconds);  // 2 Hz
    double ph = f * t + 0.37;  // the saw's drop away from the loop's join
    double saw = 2.0 * (ph - std::floor(ph)) - 1.0;
    double low = std::sin(2 * 3.14159265358979 * 0.5 * f * t);
    s[i] = static_cast<float>((0.5 * saw + 0.6 * low) * wobble);
  }
  LowPass(s, kRate, 700);
  s.erase(s.begin(), s.begin() + n);
  Samples noise = Tone(kRate, seconds + 0.3f, Wave::Noise, 3000, 3000, {0.0f, 0.0f, 1.0f, 0.0f}, 0.25f, seed);
  LowPass(noise, kRate, 1500);
  noise = LoopCrossfaded(noise, kRate, 0.3f);
  noise.resize(n, 0.0f);
  MixInto(s, noise, 0);
  return EncodeWav(Levelled(std::move(s), kRate, loudness::kEngines), kRate);
}

const AssetTable kSounds(AssetKind::Sound, {
    {"sound/walk.wav", Walk},
    {"sound/walk2.wav", Walk2},
    {"sound/water.wav", WaterStep},
    {"sound/snow.wav", SnowStep},
    {"sound/shot.wav", Shot},
    {"sound/clock.wav", Clock},
    {"sound/vanish.wav", Vanish},
    {"sound/getitem.wav", GetItem},
    {"sound/1up.wav", OneUp},
    {"sound/powdown.wav", PowerDown},
    {"sound/break.wav", Break},
    {"sound/bomb.wav", Bomb},
    {"sound/warning.wav", Warning},
    {"sound/bengine0.wav", [] { return Engine(55.0f, 31); }},
    {"sound/bengine1.wav", [] { return Engine(82.5f, 37); }},
});

}  // namespace
}  // namespace datagen::stage
