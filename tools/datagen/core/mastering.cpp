#include "core/mastering.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace datagen {

float GatedRms(const std::vector<float>& pcm, int channels, int rate) {
  const size_t ch = static_cast<size_t>(std::max(1, channels));
  const size_t block = std::max<size_t>(1, static_cast<size_t>(rate / 10)) * ch;
  const double gate = 0.01 * 0.01;  // -40 dBFS, as a mean square
  double kept = 0;
  size_t keptSamples = 0;
  for (size_t from = 0; from < pcm.size(); from += block) {
    const size_t to = std::min(pcm.size(), from + block);
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
    if (sum / static_cast<double>(to - from) >= gate) {
      kept += sum;
      keptSamples += to - from;
    }
  }
  return keptSamples == 0 ? 0.0f : static_cast<float>(std::sqrt(kept / static_cast<double>(keptSamples)));
}

void Limit(std::vector<float>& pcm, int channels, int rate, float ceiling, bool loop) {
  const size_t ch = static_cast<size_t>(std::max(1, channels));
  const size_t n = pcm.size() / ch;
  if (n == 0) return;
  // The gain each frame may have at most.
  std::vector<float> allowed(n, 1.0f);
  bool over = false;
  for (size_t i = 0; i < n; ++i) {
    float peak = 0;
    for (size_t c = 0; c < ch; ++c) peak = std::max(peak, std::fabs(pcm[i * ch + c]));
    if (peak > ceiling) {
      allowed[i] = ceiling / peak;
      over = true;
    }
  }
  if (!over) return;
  const auto ahead = static_cast<std::ptrdiff_t>(std::min(n - 1, static_cast<size_t>(rate) / 200));  // 5 ms
  const auto count = static_cast<std::ptrdiff_t>(n);
  auto at = [&](std::ptrdiff_t i) {
    return static_cast<size_t>(loop ? ((i % count) + count) % count : std::clamp<std::ptrdiff_t>(i, 0, count - 1));
  };
  // The smallest allowance in the next `ahead` frames (a sliding minimum).
  std::vector<float> soon(n);
  std::deque<std::ptrdiff_t> window;  // positions of rising allowances
  for (std::ptrdiff_t k = 0; k < count + ahead; ++k) {
    while (!window.empty() && allowed[at(window.back())] >= allowed[at(k)]) window.pop_back();
    window.push_back(k);
    if (k < ahead) continue;
    while (window.front() < k - ahead) window.pop_front();
    soon[static_cast<size_t>(k - ahead)] = allowed[at(window.front())];
  }
  // Recovery: the gain rises back towards 1 with an 80 ms time constant and settles on 1 exactly
  // (within a thousandth of a decibel), so that what follows is left as it was; a looping piece
  // goes round twice so that its start recovers from its end.
  const float release = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(rate)));
  std::vector<float> held(n);
  float g = 1.0f;
  for (int pass = 0; pass < (loop ? 2 : 1); ++pass) {
    for (size_t i = 0; i < n; ++i) {
      g += (1.0f - g) * release;
      if (g > 0.9999f) g = 1.0f;
      g = std::min(soon[i], g);
      held[i] = g;
    }
  }
  // Averaging the held gain over the last `ahead` frames ramps it down before each peak; every
  // frame averaged at a peak is at most that peak's allowance, so the peak comes out under it.
  double sum = 0;
  for (std::ptrdiff_t j = -ahead; j <= 0; ++j) sum += held[at(j)];
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    if (i > 0) sum += static_cast<double>(held[at(i)]) - held[at(i - ahead - 1)];
    const float gain = static_cast<float>(sum / static_cast<double>(ahead + 1));
    for (size_t c = 0; c < ch; ++c) pcm[static_cast<size_t>(i) * ch + c] *= gain;
  }
}

std::vector<float> Mastered(std::vector<float> pcm, int channels, int rate, bool loop, MasteringTarget target) {
  const float wanted = DbToGain(target.rmsDb);
  const float ceiling = DbToGain(target.ceilingDb);
  const float now = GatedRms(pcm, channels, rate);
  if (now <= 0) return pcm;
  // Limiting takes a little of the loudness away; the gain grows to make up for it.
  float gain = wanted / now;
  std::vector<float> out;
  for (int round = 0; round < 8; ++round) {
    out = pcm;
    for (float& v : out) v *= gain;
    Limit(out, channels, rate, ceiling, loop);
    const float got = GatedRms(out, channels, rate);
    if (std::fabs(std::log10(got / wanted)) < 0.002f) break;  // within 0.04 dB
    gain *= wanted / got;
  }
  return out;
}

}  // namespace datagen
