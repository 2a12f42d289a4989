// What screen_bench makes of a row's measured frames: the median and 95th percentile of the
// frame's wall time and of its load, the longest frame after the first, and the marks against
// the row's speed target. Pure arithmetic on the frame times it is given.
#pragma once

#include <cstddef>
#include <vector>

// The speed target a row is held to in the closing table of screen_bench (it only prints the
// marks: a missed target fails nothing).
enum class Target {
  kNone,
  kScreen,  // at 640 x 480: median load below 50 %, the longest frame after the first within
            // twice the median (no compile inside the screen)
  kStage,   // a stage at its heaviest: median load below 100 % at 640 x 480, below 50 % at 320 x 240
};

// The value that the given share (0 to 1) of the values reach or stay under, one of the values
// (the median at 0.5); 0 for none.
double Percentile(std::vector<double> values, double share);

// A row's figures. A frame's load is its wall time against the frame period: the share of the
// period its work used, the rest being what the frame timer waits for.
struct FrameFigures {
  std::size_t frames = 0;
  double medianFrame = 0, p95Frame = 0;  // ms
  double medianLoad = 0, p95Load = 0;    // per cent of the period
  double longest = 0;                    // ms, after the first frame; 0 with fewer than two
  double longestRatio = 0;               // the longest against the median frame
};

FrameFigures FigureFrames(const std::vector<double>& frameMilliseconds, double periodMilliseconds);

// A row's marks against its target at the width it ran at. A row without frames meets nothing.
struct TargetMarks {
  bool load = false;  // a load target holds at this width
  int loadLimit = 0;  // per cent, not reached
  bool loadMet = false;
  bool longest = false;  // a longest-frame target holds at this width
  bool longestMet = false;
};

TargetMarks MarkTargets(Target target, int width, const FrameFigures& figures);
