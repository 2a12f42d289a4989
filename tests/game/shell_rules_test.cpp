// The frame driver's hot-key rules, its FPS line and screenshot names, and the fades' alphas.
#include <gtest/gtest.h>

#include <string>

#include "game/game_main.h"
#include "ui/fades.h"

// 1 goes to 2, 2 to 4 and 4 back to 1; the other intervals shown, 3, 0 and -1, pass through
// unchanged.
TEST(HotKeys, F1CyclesTheDrawIntervalThroughOneTwoFour) {
  struct Case { int from, to; };
  for (Case c : {Case{1, 2}, Case{2, 4}, Case{4, 1}, Case{3, 3}, Case{0, 0}, Case{-1, -1}}) {
    EXPECT_EQ(NextDrawInterval(c.from), c.to) << c.from;
  }
  int interval = 1;
  for (int press = 0; press < 3; ++press) interval = NextDrawInterval(interval);
  EXPECT_EQ(interval, 1);
}

// View mode cycles 0, 1, 2 and back to 0, leaving 5 alone; the stereo wrap keeps 1 and 3 and turns
// 4 and 9 into 1.
TEST(HotKeys, XCyclesTheViewModeAndVWrapsTheStereoStep) {
  struct Case { int from, to; };
  for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}, Case{5, 5}}) {
    EXPECT_EQ(NextViewMode(c.from), c.to) << c.from;
  }
  // V pressed at step 3 goes to 4, which the frame wraps to 1.
  for (Case c : {Case{1, 1}, Case{3, 3}, Case{4, 1}, Case{9, 1}}) {
    EXPECT_EQ(WrapStereoStep(c.from), c.to) << c.from;
  }
}

// A frame draws when it divides by the interval: with 4, frames 0, 4 and 8 draw and frames 1 and 3
// skip.
TEST(FrameDriver, DrawsOnlyFramesThatAreMultiplesOfTheInterval) {
  struct Case { int frame, interval; bool draws; };
  for (Case c : {Case{0, 4, true}, Case{1, 4, false}, Case{3, 4, false}, Case{4, 4, true},
                 Case{8, 4, true}, Case{1, 2, false}, Case{2, 2, true}, Case{7, 1, true}}) {
    EXPECT_EQ(IsDrawFrame(c.frame, c.interval), c.draws) << c.frame << " / " << c.interval;
  }
}

// The drawn rate is fps over the interval, truncated (59.9/2 gives 29). The nominal rate is fps
// rounded (59.9 gives 30). CPU is load times 100, truncated (0.256 gives 25).
TEST(FrameDriver, FpsLineShowsDrawnRateNominalRateAndLoad) {
  struct Case { float fps, load; int interval; const char* line; };
  for (Case c : {Case{59.9f, 0.256f, 2, "FPS: 29:30 CPU: 25"},
                 Case{60.0f, 0.0f, 1, "FPS: 60:60 CPU: 0"},
                 Case{15.2f, 1.5f, 4, "FPS: 3:15 CPU: 150"}}) {
    char line[64];
    FormatFpsLine(line, sizeof line, c.fps, c.load, c.interval);
    EXPECT_STREQ(line, c.line);
  }
}

TEST(FrameDriver, ScreenshotsAreNumberedWithSixDigits) {
  char name[32];
  FormatScreenshotName(name, sizeof name, 2);
  EXPECT_STREQ(name, "sc000002.bmp");  // the third press of a run
  FormatScreenshotName(name, sizeof name, 123456);
  EXPECT_STREQ(name, "sc123456.bmp");
}

// Fade-in is 255·(frames−age)/frames and fade-out is 255·age/frames, both truncated: age 64 of 128
// gives 127 for each, and age 1 of 64 gives 251 and 3.
TEST(Fades, AlphaRunsFromFirstToLastDrawnAge) {
  struct Case { int age, frames, in, out; };
  for (Case c : {Case{1, 128, 253, 1}, Case{64, 128, 127, 127}, Case{128, 128, 0, 255},
                 Case{1, 64, 251, 3}, Case{103, 103, 0, 255}, Case{0, 180, 255, 0}}) {
    EXPECT_EQ(FadeInAlpha(c.age, c.frames), c.in) << c.age << "/" << c.frames;
    EXPECT_EQ(FadeOutAlpha(c.age, c.frames), c.out) << c.age << "/" << c.frames;
  }
}
