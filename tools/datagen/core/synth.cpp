/*
 * Generates mono float sample buffers and writes them as WAV. Tone() advances a phase in cycles,
 * feeds it to Oscillator() and scales each sample by EnvelopeAt(). The other functions filter,
 * mix, level, fade or loop Samples, and EncodeWav() turns the finished buffer into 16-bit PCM.
 * Noise draws only from the Rng passed in, so equal seeds give equal output.
 */
#include "core/synth.h"

#include <algorithm>
#include <cmath>

namespace datagen {

float Oscillator(Wave w, double phase, Rng& rng) {
  // Only the fractional part of the phase matters, so p lies in [0, 1) for any phase.
  const double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine:
      return static_cast<float>(std::sin(2.0 * 3.14159265358979 * p));
    case Wave::Square:
      return p < 0.5 ? 0.8f : -0.8f;
    case Wave::Saw:
      return static_cast<float>(2.0 * p - 1.0) * 0.8f;
    case Wave::Triangle:
      return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Wave::Noise:
    default:
      return rng.Signed();
  }
}

// The attack rises linearly to 1, the decay falls linearly to the sustain level, and then the
// sustain level holds. The 1e-6 floors keep zero-length stages from dividing by zero. With decay
// 0.1 and sustain 0.7, 0.05 s into the decay gives 0.85.
float EnvelopeAt(const Envelope& e, float t, float len) {
  auto held = [&](float x) {
    if (x < e.attack) return x / std::max(1e-6f, e.attack);
    x -= e.attack;
    if (x < e.decay) return 1.0f - (1.0f - e.sustain) * x / std::max(1e-6f, e.decay);
    return e.sustain;
  };
  if (t < len) return held(t);
  const float r = t - len;
  if (r >= e.release) return 0.0f;
  // The release fades linearly from the level reached at len, not from 1.
  return held(len) * (1.0f - r / std::max(1e-6f, e.release));
}

Samples Tone(int rate, float seconds, Wave wave, float f0, float f1, Envelope env, float gain, std::uint32_t seed) {
  const float total = seconds + env.release;
  Samples s(static_cast<size_t>(total * static_cast<float>(rate)));
  Rng rng(seed);
  double phase = 0;
  float held = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float k = std::min(1.0f, t / std::max(1e-6f, seconds));
    // k reaches 1 at the note's end and stays there, so the sweep holds f1 through the release. A
    // sweep from 880 to 1320 Hz is at 880 × √1.5 ≈ 1078 Hz halfway.
    const float f = f0 * std::pow(f1 / f0, k);
    phase += f / static_cast<double>(rate);
    float v;
    if (wave == Wave::Noise) {
      // Sample-and-hold noise: its "pitch" is the rate of new values.
      if (std::floor(phase) != std::floor(phase - f / static_cast<double>(rate)) || i == 0) held = rng.Signed();
      v = f >= static_cast<float>(rate) / 2 ? rng.Signed() : held;
    } else {
      v = Oscillator(wave, phase, rng);
    }
    s[i] = v * EnvelopeAt(env, t, seconds) * gain;
  }
  return s;
}

Samples Silence(int rate, float seconds) { return Samples(static_cast<size_t>(seconds * static_cast<float>(rate)), 0.0f); }

void LowPass(Samples& s, int rate, float cutoff) {
  // At 22050 Hz a 3000 Hz cutoff gives a = 1 - e^-0.855 ≈ 0.575. The state starts at zero, so
  // filtering begins from silence.
  const float a = 1.0f - std::exp(-2.0f * 3.14159265f * cutoff / static_cast<float>(rate));
  float y = 0;
  for (float& v : s) {
    y += a * (v - y);
    v = y;
  }
}

void HighPass(Samples& s, int rate, float cutoff) {
  const float a = 1.0f - std::exp(-2.0f * 3.14159265f * cutoff / static_cast<float>(rate));
  float y = 0;
  for (float& v : s) {
    y += a * (v - y);
    v = v - y;
  }
}

void MixInto(Samples& into, const Samples& s, size_t offset, float gain) {
  if (into.size() < offset + s.size()) into.resize(offset + s.size(), 0.0f);
  for (size_t i = 0; i < s.size(); ++i) into[offset + i] += s[i] * gain;
}

float Loudness(const Samples& s, int rate, float window) {
  // The window is at least one sample and never longer than s; empty input gives n = 0 and a
  // result of 0.
  const size_t n = std::min(s.size(), std::max<size_t>(1, static_cast<size_t>(window * static_cast<float>(rate))));
  double sum = 0, loudest = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    sum += static_cast<double>(s[i]) * s[i];
    if (i >= n) sum -= static_cast<double>(s[i - n]) * s[i - n];
    if (i + 1 >= n) loudest = std::max(loudest, sum);
  }
  return n == 0 ? 0.0f : static_cast<float>(std::sqrt(std::max(0.0, loudest) / static_cast<double>(n)));
}

Samples Levelled(Samples s, int rate, float loudnessDb) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  const float now = Loudness(s, rate);
  if (now <= 0 || peak <= 0) return s;
  // This is the smaller of the gain that reaches the target loudness and the gain that puts the
  // peak at kEffectPeakLimitDb.
  const float gain = std::min(DbToGain(loudnessDb) / now, DbToGain(kEffectPeakLimitDb) / peak);
  for (float& v : s) v *= gain;
  return s;
}

void FadeEdges(Samples& s, int rate, float in, float out) {
  const size_t ni = std::min(s.size(), static_cast<size_t>(in * static_cast<float>(rate)));
  const size_t no = std::min(s.size(), static_cast<size_t>(out * static_cast<float>(rate)));
  for (size_t i = 0; i < ni; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(ni);
  // The fade-out mirrors the fade-in, so the last sample becomes 0. A zero-length fade skips its
  // loop.
  for (size_t i = 0; i < no; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(no);
}

Samples LoopCrossfaded(const Samples& s, int rate, float seconds) {
  // The crossfade takes at most half the input. For example, 1000 samples with n = 100 give 900
  // output samples, and out[0] equals s[900].
  const size_t n = std::min(s.size() / 2, static_cast<size_t>(seconds * static_cast<float>(rate)));
  Samples out(s.begin(), s.end() - static_cast<std::ptrdiff_t>(n));
  // The tail fades into the head, so the last sample leads straight into the first.
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    out[i] = out[i] * t + s[s.size() - n + i] * (1.0f - t);
  }
  return out;
}

Bytes EncodeWav(const Samples& s, int rate) {
  Bytes b;
  auto put32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  };
  auto put16 = [&](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(t[k]));
  };
  const auto data = static_cast<std::uint32_t>(s.size() * 2);
  b.reserve(44 + data);
  tag("RIFF");
  put32(36 + data);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(static_cast<std::uint32_t>(rate));
  put32(static_cast<std::uint32_t>(rate) * 2);
  put16(2);
  put16(16);
  tag("data");
  put32(data);
  for (float v : s) {
    // Samples are clamped and scaled by 32767, so 0.5 becomes lround(16383.5) = 16384. Bytes go
    // out little-endian.
    const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  return b;
}

}  // namespace datagen
