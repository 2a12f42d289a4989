#include "bench/frame_figures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kPeriod = 16.667;  // ms, as the frame timer holds the game to

std::vector<double> Plus(std::vector<double> frames, double ms) {
  for (double& f : frames) f += ms;
  return frames;
}

TEST(FrameFiguresTest, LoadIsTheFramesWallTimeAgainstThePeriod) {
  const std::vector<double> light = {3.0, 4.0, 4.5, 5.0, 4.0, 4.2, 6.0, 4.1, 3.9, 4.0};
  const FrameFigures a = FigureFrames(light, kPeriod);
  const FrameFigures b = FigureFrames(Plus(light, 5.0), kPeriod);
  EXPECT_GT(b.medianLoad, a.medianLoad);
  EXPECT_GT(b.p95Load, a.p95Load);
  EXPECT_DOUBLE_EQ(a.medianFrame, 4.0);
  EXPECT_DOUBLE_EQ(b.medianFrame, 9.0);
  EXPECT_NEAR(b.medianLoad, 9.0 / kPeriod * 100, 1e-9);
  EXPECT_DOUBLE_EQ(b.p95Frame, 11.0);
  EXPECT_NEAR(b.p95Load, 11.0 / kPeriod * 100, 1e-9);

  // One frame of the period's length is the whole period, two are twice it.
  EXPECT_NEAR(FigureFrames({kPeriod}, kPeriod).medianLoad, 100, 1e-9);
  EXPECT_NEAR(FigureFrames({2 * kPeriod, 2 * kPeriod}, kPeriod).medianLoad, 200, 1e-9);
}

TEST(FrameFiguresTest, TheLongestFrameIsTakenAfterTheFirst) {
  FrameFigures f = FigureFrames({80.0, 4.0, 4.0, 9.0, 4.0}, kPeriod);
  EXPECT_DOUBLE_EQ(f.longest, 9.0);
  EXPECT_DOUBLE_EQ(f.longestRatio, 9.0 / 4.0);
  EXPECT_EQ(f.frames, 5u);

  f = FigureFrames({4.0}, kPeriod);  // nothing after the first
  EXPECT_DOUBLE_EQ(f.longest, 0);
  EXPECT_DOUBLE_EQ(f.longestRatio, 0);

  f = FigureFrames({}, kPeriod);
  EXPECT_EQ(f.frames, 0u);
  EXPECT_DOUBLE_EQ(f.medianLoad, 0);
}

TEST(FrameFiguresTest, MarksAgainstEachTarget) {
  struct Case {
    Target target;
    int width;
    std::vector<double> frames;
    bool load, loadMet;
    int limit;
    bool longest, longestMet;
  };
  const double half = kPeriod / 2;
  const Case cases[] = {
      // Screens: below half the period at 640 x 480, no frame after the first beyond twice the median.
      {Target::kScreen, 640, {50, 8, 8, 16, 8}, true, true, 50, true, true},
      {Target::kScreen, 640, {8, 8, 8, 16.1, 8}, true, true, 50, true, false},
      {Target::kScreen, 640, {half, half, half}, true, false, 50, true, true},
      {Target::kScreen, 320, {30, 30, 30}, false, false, 0, false, false},
      // Stages: below the whole period at 640 x 480, below half of it at 320 x 240.
      {Target::kStage, 640, {16, 16, 16}, true, true, 100, false, false},
      {Target::kStage, 640, {17, 17, 17}, true, false, 100, false, false},
      {Target::kStage, 320, {8, 8, 8}, true, true, 50, false, false},
      {Target::kStage, 320, {9, 9, 9}, true, false, 50, false, false},
      {Target::kNone, 640, {1, 1, 1}, false, false, 0, false, false},
      // A row that measured nothing meets nothing.
      {Target::kScreen, 640, {}, true, false, 50, true, false},
      {Target::kStage, 320, {}, true, false, 50, false, false},
  };
  for (const Case& c : cases) {
    const TargetMarks m = MarkTargets(c.target, c.width, FigureFrames(c.frames, kPeriod));
    SCOPED_TRACE(testing::Message() << "target " << static_cast<int>(c.target) << " width " << c.width << " frames "
                                    << c.frames.size());
    EXPECT_EQ(m.load, c.load);
    EXPECT_EQ(m.loadMet, c.loadMet);
    EXPECT_EQ(m.loadLimit, c.limit);
    EXPECT_EQ(m.longest, c.longest);
    EXPECT_EQ(m.longestMet, c.longestMet);
  }
}

}  // namespace
