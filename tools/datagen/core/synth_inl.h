// Template parts of synth.h.
#pragma once

#include <algorithm>
#include <cmath>

namespace datagen {

// A state-variable filter carrying its low and band states across samples. q = 1/resonance, with
// resonance floored at 0.5. The cutoff is clamped to 20 Hz..0.2 × rate (4410 Hz at 22050).
template <typename Fn>
void SweepLowPass(Samples& s, int rate, float resonance, Fn cutoff) {
  float low = 0, band = 0;
  const float q = 1.0f / std::max(0.5f, resonance);
  for (size_t i = 0; i < s.size(); ++i) {
    const float fc = std::min(static_cast<float>(rate) * 0.2f, std::max(20.0f, cutoff(static_cast<float>(i) / rate)));
    const float f = 2.0f * std::sin(3.14159265f * fc / static_cast<float>(rate));
    low += f * band;
    const float high = s[i] - low - q * band;
    band += f * high;
    s[i] = low;
  }
}

}  // namespace datagen
