// The stage-title screen's layout per stage and its fade-in timing.
#include <gtest/gtest.h>

#include "game/screens/stage_title.h"

// Stages 1 to 7 take sheet 0 and number column 0 with a row equal to the stage, while 8 and 13
// move to sheet and column 1 with a row of stage minus 8 (13 gives 5). titleX differs from stage
// to stage.
TEST(StageTitleScreen, CellsOfEachStage) {
  struct Case {
    int stage, numberColumn, numberRow, titleSheet, titleRow, titleX;
  };
  const Case cases[] = {
      {1, 0, 1, 0, 1, 140}, {6, 0, 6, 0, 6, 200}, {7, 0, 7, 0, 7, 110},
      {8, 1, 0, 1, 0, 140}, {13, 1, 5, 1, 5, 100},
  };
  for (const Case& c : cases) {
    const StageTitleCells cells = StageTitleCellsOf(c.stage);
    EXPECT_EQ(cells.numberColumn, c.numberColumn) << "stage " << c.stage;
    EXPECT_EQ(cells.numberRow, c.numberRow) << "stage " << c.stage;
    EXPECT_EQ(cells.titleSheet, c.titleSheet) << "stage " << c.stage;
    EXPECT_EQ(cells.titleRow, c.titleRow) << "stage " << c.stage;
    EXPECT_EQ(cells.titleX, c.titleX) << "stage " << c.stage;
  }
}

// Alpha stays 0 up to age == start, then climbs 2 per frame and clamps at 255: with start 110 it
// is 2 at 111, 254 at 237 and 255 from 238 on.
TEST(StageTitleScreen, NumberAndTitleFadeIn) {
  struct Case {
    int age, start, alpha;
  };
  const Case cases[] = {
      {1, 110, 0},   {110, 110, 0},   {111, 110, 2},   {237, 110, 254}, {238, 110, 255}, {580, 110, 255},
      {210, 210, 0}, {211, 210, 2},   {337, 210, 254}, {338, 210, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StageTitleFadeInAlpha(c.age, c.start), c.alpha) << "age " << c.age << " start " << c.start;
  }
}
