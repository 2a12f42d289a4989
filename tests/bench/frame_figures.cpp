// The figures of screen_bench's rows (see frame_figures.h).
#include "bench/frame_figures.h"

#include <algorithm>

namespace {

// Load limits are per cent of the frame period; MarkTargets truncates them to int.
constexpr double kScreenLoadLimit = 50;
constexpr double kSmallStageLoadLimit = 50;  // at 320 x 240
constexpr double kStageLoadLimit = 100;      // at 640 x 480
// The longest frame after the first may be at most this many times the median frame.
constexpr double kLongestToMedian = 2;

}  // namespace

// Nearest rank: the index is share × n rounded up and kept within 1..n. With ten values, 0.5 gives
// 5.999999 → 5, the fifth smallest (the lower median). 0.95 gives 10.499999 → 10, the largest.
// Share 0 gives the smallest.
double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t i = static_cast<std::size_t>(share * static_cast<double>(values.size()) + 0.999999);
  return values[std::min(values.size(), std::max<std::size_t>(i, 1)) - 1];
}

FrameFigures FigureFrames(const std::vector<double>& frameMilliseconds, double periodMilliseconds) {
  FrameFigures f;
  f.frames = frameMilliseconds.size();
  if (f.frames == 0) return f;
  f.medianFrame = Percentile(frameMilliseconds, 0.5);
  f.p95Frame = Percentile(frameMilliseconds, 0.95);
  if (periodMilliseconds > 0) {
    f.medianLoad = f.medianFrame / periodMilliseconds * 100;
    f.p95Load = f.p95Frame / periodMilliseconds * 100;
  }
  // The scan starts at the second frame, so a slow first frame never counts as the longest.
  if (f.frames > 1) f.longest = *std::max_element(frameMilliseconds.begin() + 1, frameMilliseconds.end());
  if (f.medianFrame > 0) f.longestRatio = f.longest / f.medianFrame;
  return f;
}

TargetMarks MarkTargets(Target target, int width, const FrameFigures& figures) {
  TargetMarks m;
  const bool full = width == 640;
  if (target == Target::kScreen && full) {
    m.load = true;
    m.loadLimit = static_cast<int>(kScreenLoadLimit);
    m.longest = true;
    // With no frames the ratio stays 0, which would pass, so an empty row is marked unmet.
    m.longestMet = figures.frames > 0 && figures.longestRatio <= kLongestToMedian;
  } else if (target == Target::kStage) {
    m.load = true;
    m.loadLimit = static_cast<int>(full ? kStageLoadLimit : kSmallStageLoadLimit);
  }
  // The comparison is strict: a median load exactly at the limit misses it.
  m.loadMet = m.load && figures.frames > 0 && figures.medianLoad < m.loadLimit;
  return m;
}
