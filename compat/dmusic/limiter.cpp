// The limiter works frame by frame on the peak of both channels:
//   required gain  ceiling / peak for a frame above the ceiling, else 1;
//   held gain      the lowest required gain of the last kHoldFrames frames;
//   envelope       follows the held gain down at once and back up slowly (time constant 150 ms);
//   gain           the envelope through two moving averages of kRampFrames each.
// The frame that needed a gain is put out kDelayFrames late, when every envelope value the two
// averages take in is at or below that gain (the hold spans the look-ahead), so the peak comes
// out at the ceiling at most, and the gain reaches it along an S-shaped curve instead of a step.
#include "compat/dmusic/limiter.h"

#include <algorithm>
#include <cmath>

namespace compat {

namespace {

constexpr double kRelease = 1.0 / (0.150 * 44100);  // per frame: a 150 ms time constant
// An envelope this close below its target joins it, so that the gain ends at exactly 1 once the
// mix is quiet again; the averages smooth the last step.
constexpr double kSnap = 1e-3;

std::int16_t ToSample(double value) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace

void Limiter::Reset() {
  m_delay.fill(0.0f);
  m_delayAt = 0;
  m_holdFirst = 0;
  m_holdCount = 0;
  m_frame = 0;
  m_envelope = 1.0;
  m_first.fill(kUnity);
  m_firstSum = kUnity * static_cast<std::int64_t>(kRampFrames);
  m_second.fill(m_firstSum);
  m_secondSum = kFullSum;
  m_rampAt = 0;
  m_attenuated = 0;
  m_lowestGain = 1.0;
}

double Limiter::DeepestDb() const { return m_lowestGain < 1.0 ? 20.0 * std::log10(m_lowestGain) : 0.0; }

double Limiter::HeldGain(double required) {
  constexpr std::size_t kMask = kHoldFrames - 1;
  static_assert((kHoldFrames & kMask) == 0 && kHoldFrames > kDelayFrames);
  while (m_holdCount > 0 && m_holdFrame[m_holdFirst] + kHoldFrames <= m_frame) {
    m_holdFirst = (m_holdFirst + 1) & kMask;
    --m_holdCount;
  }
  while (m_holdCount > 0 && m_holdGain[(m_holdFirst + m_holdCount - 1) & kMask] >= required) --m_holdCount;
  const std::size_t back = (m_holdFirst + m_holdCount) & kMask;
  m_holdGain[back] = required;
  m_holdFrame[back] = m_frame;
  ++m_holdCount;
  ++m_frame;
  return m_holdGain[m_holdFirst];
}

double Limiter::Envelope(double target) {
  if (target <= m_envelope) {
    m_envelope = target;
  } else {
    m_envelope += (target - m_envelope) * kRelease;
    if (target - m_envelope < kSnap) m_envelope = target;
  }
  return m_envelope;
}

double Limiter::Smoothed(double envelope) {
  const auto fixed = static_cast<std::int64_t>(envelope * static_cast<double>(kUnity));  // truncated: never above
  m_firstSum += fixed - m_first[m_rampAt];
  m_first[m_rampAt] = fixed;
  m_secondSum += m_firstSum - m_second[m_rampAt];
  m_second[m_rampAt] = m_firstSum;
  m_rampAt = (m_rampAt + 1) % kRampFrames;
  return static_cast<double>(m_secondSum) / static_cast<double>(kFullSum);
}

void Limiter::Process(const float* in, std::int16_t* out, std::size_t frames) {
  for (std::size_t f = 0; f < frames; ++f) {
    const float left = in[2 * f];
    const float right = in[2 * f + 1];
    const double peak = std::max(std::fabs(left), std::fabs(right));
    const double gain = Smoothed(Envelope(HeldGain(peak > kCeiling ? kCeiling / peak : 1.0)));

    float* slot = &m_delay[2 * m_delayAt];
    const double delayedLeft = slot[0];
    const double delayedRight = slot[1];
    slot[0] = left;
    slot[1] = right;
    m_delayAt = (m_delayAt + 1) % kDelayFrames;

    if (gain < 1.0) {
      ++m_attenuated;
      m_lowestGain = std::min(m_lowestGain, gain);
    }
    out[2 * f] = ToSample(delayedLeft * gain);
    out[2 * f + 1] = ToSample(delayedRight * gain);
  }
}

}  // namespace compat
