// The continue screen's choice: the countdown, the highlight, the decision and the exit delay.
#include <gtest/gtest.h>

#include <set>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "compat/win32/test_env.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/light.h"
#include "framework/graphics/safe_texture.h"
#include "framework/input/input.h"
#include "game/globals.h"
#include "game/screen_fixture.h"
#include "game/screen_steps.h"
#include "game/screens/continue_screen.h"
#include "game/screens/ending.h"
#include "game/screens/maker_logo.h"
#include "game/screens/opening.h"
#include "game/screens/stage_title.h"
#include "game/screens/title.h"
#include "game/startup.h"
#include "ui/fades.h"
#include "ui/game_logo.h"

namespace {

// Drives the choice update by update from age 0 with the given side and decide presses, until
// the screen finishes or `maxAge` is reached.
struct Outcome {
  // The result is overwritten from the choice after the run, so this default is never the one
  // compared.
  ContinueResult result = kContinueNone;
  // decidedAt and finishedAt stay -1 when no update within maxAge reports the event, so a missing
  // decision or finish shows up as -1 in a failed expectation.
  int decidedAt = -1;
  int finishedAt = -1;
  int digitAtEnd = -1;
  int toggles = 0;
};

// Each set holds the ages at which that press is given, for exactly one update each. The default
// maxAge leaves room for the latest finish the cases expect: 644 plus kContinueExitDelay.
Outcome RunChoice(const std::set<int>& sideAt, const std::set<int>& decideAt, int maxAge = 2000) {
  ContinueChoice choice;
  Outcome out;
  for (int u = 0; u <= maxAge; ++u) {
    // Update u is fed age u, so the age passed to AdvanceContinue and the loop counter are the
    // same number throughout.
    const ContinueEvents e = AdvanceContinue(choice, u, sideAt.count(u) > 0, decideAt.count(u) > 0);
    out.toggles += e.toggled ? 1 : 0;
    if (e.decided) out.decidedAt = u;
    // Stopping at the finish leaves the choice as of the last update the screen runs, which is
    // what result and digitAtEnd are read from.
    if (e.finished) {
      out.finishedAt = u;
      break;
    }
  }
  out.result = choice.result;
  out.digitAtEnd = choice.digit;
  return out;
}

class ContinueOnDevice : public ScreenOnDevice {};

}  // namespace

// The cases fit one digit per 60 updates, starting from 9 at age 44. For example, age 524 is 480 =
// 8 × 60 updates past 44, so the digit is 9 - 8 = 1. Age 643 is the last age still showing 0
// before the timeout at 644.
TEST(ContinueScreen, CountdownDigit) {
  struct Case {
    int age, digit;
  };
  for (const Case& c : {Case{44, 9}, Case{103, 9}, Case{104, 8}, Case{523, 2}, Case{524, 1}, Case{583, 1}, Case{584, 0},
                        Case{643, 0}}) {
    EXPECT_EQ(ContinueDigit(c.age), c.digit) << "age " << c.age;
  }
}

// In every case, the finish comes exactly kContinueExitDelay after the decision, and this includes
// the timeouts at 644 where no press decided anything. Presses before age 44 are dropped. A side
// press and a decide in the same update apply the toggle first. Once a choice is made, later
// presses of either kind are ignored.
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

// A decision at 200 freezes the digit: (200 - 44) / 60 = 2 whole steps, and 9 - 2 = 7. Without a
// decision, the countdown runs out at 0.
TEST(ContinueScreen, DigitStopsAtTheChoice) {
  const Outcome decidedEarly = RunChoice({}, {200});
  EXPECT_EQ(decidedEarly.digitAtEnd, 7);
  const Outcome timedOut = RunChoice({}, {});
  EXPECT_EQ(timedOut.digitAtEnd, 0);
}

// The backdrop grey climbs 4 per update from 0: age 1 gives 4, age 44 gives 176, and age 60 gives
// 240. At age 64 it would reach 256, so it is held at 255. The label alpha starts at age 44 and
// climbs 16 per update: age 59 gives 240, and age 60 would give 256, so it is capped at 255.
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

// After 100 frames no choice has been made, so the screen still owns its logo in continue mode.
// Deleting everything then reports no step: the state set here stays 1.
TEST_F(ContinueOnDevice, ContinueDeletedBeforeAChoiceReportsNothingAndTakesItsLogo) {
  g_ContinueStepState = 1;
  new CContinue();
  for (int i = 0; i < 100; ++i) Frame();
  ASSERT_EQ(CountOf<CGameLogo>(), 1);
  CGameLogo* logo = nullptr;
  for (CCharacter* c : g_CharacterList) {
    if (auto* l = dynamic_cast<CGameLogo*>(c)) logo = l;
  }
  EXPECT_TRUE(logo->IsOwned);
  EXPECT_EQ(logo->Mode(), kGameLogoContinue);

  CCharacterSystem().DeleteAll();  // the next step's scene change
  EXPECT_TRUE(g_CharacterList.empty());
  EXPECT_EQ(g_ContinueStepState, 1);
  g_ContinueStepState = 0;
}

// Right and left held in the same frame count as one toggle and end in state 3. Left, then right,
// toggles back and ends in state 2. The presses start after 50 plain frames, at age 50.
TEST_F(ContinueOnDevice, ContinueChoiceByKeysReachesItsStep) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> presses;  // one frame each, from age 50 on
    StepState state;
  };
  const Case cases[] = {
      {"right and left in one frame toggle once", {{VK_RIGHT, VK_LEFT}, {}, {'Z'}}, 3},
      {"left, then right: back to continue", {{VK_LEFT}, {}, {VK_RIGHT}, {}, {'Z'}}, 2},
  };
  for (const Case& c : cases) {
    g_ContinueStepState = 1;
    new CContinue();
    for (int i = 0; i < 50; ++i) Frame();
    for (const auto& keys : c.presses) {
      // Frame takes an initializer_list, so each case's keys are spelled out by their count, from
      // zero to two.
      if (keys.size() == 2) Frame({keys[0], keys[1]});
      else if (keys.size() == 1) Frame({keys[0]});
      else Frame();
    }
    // The choice has been made; the screen and its fade end together 127 updates later.
    for (int i = 0; i < 126; ++i) Frame();
    EXPECT_EQ(CountOf<CContinue>(), 1) << c.name;
    EXPECT_EQ(CountOf<CFadeOutBlack>(), 1) << c.name;
    Frame();
    EXPECT_EQ(g_ContinueStepState, c.state) << c.name;
    EXPECT_TRUE(g_CharacterList.empty()) << c.name;
  }
  g_ContinueStepState = 0;
}

TEST_F(ContinueOnDevice, ScreensWithoutTheirDataGiveBackWhatTheyTook) {
  // Run where no data tree is: each screen's first load fails. The message reaches the caller,
  // the screen leaves no entry in the list, no texture or light behind, and no second box.
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "brisvane-no-data";
  // Changing into an empty directory makes each screen's relative data paths resolve to nothing.
  std::filesystem::create_directories(empty);
  std::filesystem::current_path(empty);
  struct Case {
    const char* name;
    void (*create)();
  };
  const Case cases[] = {
      {"maker logo", [] { new CLogo(); }},
      {"opening", [] { new COpening(); }},
      {"title", [] { new CTitle(); }},
      {"stage title", [] { new CStageTitle(3); }},
      {"continue", [] { new CContinue(); }},
      {"ending", [] { new CEnding(); }},
      {"game logo", [] { new CGameLogo(kGameLogoStageStart, 0); }},
  };
  // The counts are taken once, so each case is compared with the same baseline, and a leak in one
  // case also fails the cases after it.
  const size_t textures = g_TextureList.size();
  const size_t lights = g_LightList.size();
  for (const Case& c : cases) {
    const char* message = nullptr;
    try {
      // A failed load is expected to surface as a thrown C string.
      c.create();
    } catch (const char* thrown) {
      message = thrown;
    }
    ASSERT_NE(message, nullptr) << c.name;
    EXPECT_NE(std::string(message).find("Failed"), std::string::npos) << c.name << ": " << message;
    EXPECT_TRUE(g_CharacterList.empty()) << c.name;
    EXPECT_EQ(g_TextureList.size(), textures) << c.name;
    EXPECT_EQ(g_LightList.size(), lights) << c.name;
    // gtest evaluates the streamed message only when the expectation fails, that is, only when
    // Boxes() is not empty, so indexing [0] there has an element.
    EXPECT_TRUE(Boxes().empty()) << c.name << ": " << Boxes()[0];
  }
  // The failed title screen must leave the title state untouched.
  EXPECT_EQ(g_TitleState, 0);
  // Going back to the game directory puts the fixture's TearDown in the state SetUp left. It also
  // moves the process out of the directory before that directory is removed.
  std::filesystem::current_path(BRISVANE_GAME_DIR);
  std::filesystem::remove_all(empty);
}
