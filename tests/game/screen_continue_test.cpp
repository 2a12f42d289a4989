// The continue screen's choice: the countdown, the highlight, the decision and the exit delay.
#include <gtest/gtest.h>

#include <set>

#include "game/screens/continue_screen.h"

namespace {

// Drives the choice update by update from age 0 with the given side and decide presses, until
// the screen finishes or `maxAge` is reached.
struct Outcome {
  ContinueResult result = kContinueNone;
  int decidedAt = -1;
  int finishedAt = -1;
  int digitAtEnd = -1;
  int toggles = 0;
};

Outcome RunChoice(const std::set<int>& sideAt, const std::set<int>& decideAt, int maxAge = 2000) {
  ContinueChoice choice;
  Outcome out;
  for (int u = 0; u <= maxAge; ++u) {
    const ContinueEvents e = AdvanceContinue(choice, u, sideAt.count(u) > 0, decideAt.count(u) > 0);
    out.toggles += e.toggled ? 1 : 0;
    if (e.decided) out.decidedAt = u;
    if (e.finished) {
      out.finishedAt = u;
      break;
    }
  }
  out.result = choice.result;
  out.digitAtEnd = choice.digit;
  return out;
}

}  // namespace

TEST(ContinueScreen, CountdownDigit) {
  struct Case {
    int age, digit;
  };
  for (const Case& c : {Case{44, 9}, Case{103, 9}, Case{104, 8}, Case{523, 2}, Case{524, 1}, Case{583, 1}, Case{584, 0},
                        Case{643, 0}}) {
    EXPECT_EQ(ContinueDigit(c.age), c.digit) << "age " << c.age;
  }
}

TEST(ContinueScreen, Choices) {
  struct Case {
    const char* name;
    std::set<int> side, decide;
    ContinueResult result;
    int decidedAt;
  };
  const Case cases[] = {
      {"decide before 44 is ignored", {}, {43}, kContinueYes, 644},
      {"decide at 44 takes continue", {}, {44}, kContinueYes, 44},
      {"toggle then decide gives up", {50}, {60}, kContinueGiveUp, 60},
      {"toggling twice returns to continue", {50, 51}, {60}, kContinueYes, 60},
      {"toggles before 44 are ignored", {10, 43}, {60}, kContinueYes, 60},
      {"no input continues at 644", {}, {}, kContinueYes, 644},
      {"a toggle left standing gives up at 644", {300}, {}, kContinueGiveUp, 644},
      {"toggle and decide in one frame", {100}, {100}, kContinueGiveUp, 100},
      {"presses after the choice change nothing", {200, 210}, {100, 220}, kContinueYes, 100},
  };
  for (const Case& c : cases) {
    const Outcome out = RunChoice(c.side, c.decide);
    EXPECT_EQ(out.result, c.result) << c.name;
    EXPECT_EQ(out.decidedAt, c.decidedAt) << c.name;
    EXPECT_EQ(out.finishedAt, c.decidedAt + kContinueExitDelay) << c.name;
  }
}

TEST(ContinueScreen, DigitStopsAtTheChoice) {
  const Outcome decidedEarly = RunChoice({}, {200});
  EXPECT_EQ(decidedEarly.digitAtEnd, 7);
  const Outcome timedOut = RunChoice({}, {});
  EXPECT_EQ(timedOut.digitAtEnd, 0);
}

TEST(ContinueScreen, PicturesFadeIn) {
  struct Case {
    int age, grey, labelAlpha;
  };
  for (const Case& c : {Case{44, 176, 0}, Case{45, 180, 16}, Case{59, 236, 240}, Case{60, 240, 255},
                        Case{64, 255, 255}, Case{700, 255, 255}}) {
    EXPECT_EQ(ContinueBackdropGrey(c.age), c.grey) << "age " << c.age;
    EXPECT_EQ(ContinueLabelAlpha(c.age), c.labelAlpha) << "age " << c.age;
  }
  EXPECT_EQ(ContinueBackdropGrey(1), 4);
}
