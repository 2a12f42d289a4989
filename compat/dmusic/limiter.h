// A look-ahead peak limiter on the mixer's output. Loud sounds that meet can sum past full
// scale; rather than clip them, the limiter lowers the gain of both channels together just before
// such a peak, along a smooth curve, and brings it back slowly afterwards. While the mix stays at
// or below the ceiling the gain is exactly 1 and every sample passes unchanged, only delayed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace compat {

class Limiter {
 public:
  // No sample leaves louder than this: about -0.48 dB of full scale.
  static constexpr double kCeiling = 31000.0;
  // Each of the two moving averages that shape the gain's way down; the look-ahead spans both.
  static constexpr std::size_t kRampFrames = 64;
  // How much later a frame comes out than it went in (126 frames, 2.9 ms at 44,100 Hz).
  static constexpr std::size_t kDelayFrames = 2 * kRampFrames - 2;

  Limiter() { Reset(); }

  // Gain 1, an empty delay line (silence comes out first) and the counters at 0.
  void Reset();

  // Limits `frames` interleaved stereo frames of `in` into `out`; each frame comes out
  // kDelayFrames after it went in, so the state carries from one call to the next.
  void Process(const float* in, std::int16_t* out, std::size_t frames);

  // Frames put out with a gain below 1 since Reset.
  std::uint64_t AttenuatedFrames() const { return m_attenuated; }
  // The lowest gain since Reset, in decibels (0 when the gain never moved).
  double DeepestDb() const;

 private:
  // The lowest required gain of the last kHoldFrames frames is the envelope's target: it covers
  // the look-ahead and holds a little after a peak, so that the gain does not ripple between
  // the peaks of a low tone.
  static constexpr std::size_t kHoldFrames = 256;
  // Gains summed in the moving averages are fixed-point, so that the sums are exact and a gain
  // of 1 comes out as exactly 1.
  static constexpr std::int64_t kUnity = std::int64_t{1} << 30;
  static constexpr std::int64_t kFullSum = kUnity * kRampFrames * kRampFrames;

  double HeldGain(double required);
  double Envelope(double target);
  double Smoothed(double envelope);

  std::array<float, 2 * kDelayFrames> m_delay{};
  std::size_t m_delayAt = 0;

  // Required gains in ascending order from the oldest: a sliding minimum over kHoldFrames.
  std::array<double, kHoldFrames> m_holdGain{};
  std::array<std::uint64_t, kHoldFrames> m_holdFrame{};
  std::size_t m_holdFirst = 0;
  std::size_t m_holdCount = 0;
  std::uint64_t m_frame = 0;

  double m_envelope = 1.0;

  std::array<std::int64_t, kRampFrames> m_first{};   // envelope, fixed-point
  std::array<std::int64_t, kRampFrames> m_second{};  // sums of the first average
  std::int64_t m_firstSum = 0;
  std::int64_t m_secondSum = 0;
  std::size_t m_rampAt = 0;

  std::uint64_t m_attenuated = 0;
  double m_lowestGain = 1.0;
};

}  // namespace compat
