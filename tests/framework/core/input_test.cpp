// Input: the logical buttons from the keyboard state, pushes, directions and scripted input.
#include "support/temp_path.h"
#include "framework/input/input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "compat/win32/keyboard.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null script and a limit of -1 give plain keyboard input. The first poll makes sure nothing
    // carries over as a push.
    compat::ResetInputForTesting(nullptr, -1);
    g_Input.GetStatus();
  }
  void TearDown() override { compat::ResetInputForTesting(nullptr, -1); }
  // One frame with exactly these keys held.
  void Hold(std::initializer_list<int> keys) {
    // Releasing first makes the list the whole keyboard state, and the single poll turns it into
    // one frame.
    compat::ReleaseAllKeys();
    for (int k : keys) compat::SetKeyDown(k, true);
    g_Input.GetStatus();
  }
};

TEST_F(InputTest, EveryKeyFeedsItsButton) {
  struct Case {
    int key;
    int button;
  };
  // Arrow and numeric pad keys share buttons 0 to 3, and Z, X, C and V are 4 to 7. F1 to F12 are 8
  // to 19, so F8 is 15, and Esc is 20.
  const Case cases[] = {{VK_RIGHT, 0},   {VK_NUMPAD6, 0}, {VK_LEFT, 1},  {VK_NUMPAD4, 1}, {VK_UP, 2},
                        {VK_NUMPAD8, 2}, {VK_DOWN, 3},    {VK_NUMPAD2, 3}, {'Z', 4},      {'X', 5},
                        {'C', 6},        {'V', 7},        {VK_F1, 8},    {VK_F8, 15},     {VK_F12, 19},
                        {VK_ESCAPE, 20}};
  for (const Case& c : cases) {
    Hold({c.key});
    for (int b = 0; b < INPUT_BUTTON_COUNT; ++b) EXPECT_EQ(g_Input.IsPress(b), b == c.button) << c.key << " " << b;
    // Each key starts its case from a released keyboard.
    Hold({});
  }
}

TEST_F(InputTest, PushIsTrueOnlyInTheFirstFrameOfAHold) {
  Hold({'Z'});
  EXPECT_TRUE(g_Input.IsPush(INPUT_Z));
  for (int frame = 0; frame < 3; ++frame) {
    Hold({'Z'});
    EXPECT_TRUE(g_Input.IsPress(INPUT_Z));
    EXPECT_FALSE(g_Input.IsPush(INPUT_Z));
  }
  // Z needs one released frame before it can push again.
  Hold({});
  Hold({'Z'});
  EXPECT_TRUE(g_Input.IsPush(INPUT_Z));
}

TEST_F(InputTest, ArrowAndPadKeyOfOneDirectionCountOnce) {
  Hold({VK_LEFT, VK_NUMPAD4});
  EXPECT_TRUE(g_Input.IsPress(INPUT_LEFT));
  EXPECT_TRUE(g_Input.IsPush(INPUT_LEFT));
  Hold({VK_NUMPAD4});  // letting go of one of the two keeps the button held
  EXPECT_TRUE(g_Input.IsPress(INPUT_LEFT));
  EXPECT_FALSE(g_Input.IsPush(INPUT_LEFT));
}

TEST_F(InputTest, DirectionIsTrueOnlyForExactlyTheHeldCombination) {
  struct Case {
    std::initializer_list<int> keys;
    int direction;  // -1: none
  };
  // Directions 0 to 7 go clockwise from up. Opposite keys, no keys or three keys give none, and
  // indices 8 and 9 are never true.
  const Case cases[] = {
      {{VK_UP}, 0},          {{VK_UP, VK_RIGHT}, 1},   {{VK_RIGHT}, 2},       {{VK_DOWN, VK_RIGHT}, 3},
      {{VK_DOWN}, 4},        {{VK_DOWN, VK_LEFT}, 5},  {{VK_LEFT}, 6},        {{VK_UP, VK_LEFT}, 7},
      {{VK_LEFT, VK_RIGHT}, -1}, {{VK_UP, VK_DOWN}, -1}, {{}, -1}, {{VK_UP, VK_LEFT, VK_RIGHT}, -1},
  };
  for (const Case& c : cases) {
    Hold(c.keys);
    for (int d = 0; d < 10; ++d) EXPECT_EQ(CInput::IsDirection(d), d == c.direction) << c.direction << " d=" << d;
  }
}

// The script replaces the keyboard frame by frame; frames count from the first poll.
TEST_F(InputTest, ScriptedKeysFollowTheirFrames) {
  const std::string path = TestTempPath("input_script.txt");
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // A comment line, frames 1 to 2 holding Z and Right, frame 4 holding Esc with a trailing
  // comment, and a blank line.
  std::fputs("# start\n1-2 Z Right\n4 Esc   # quit\n\n", f);
  std::fclose(f);
  compat::ResetInputForTesting(path.c_str(), -1);
  compat::SetKeyDown('X', true);  // the real keyboard is not read while a script runs
  // The first poll is frame 0, so Z and Right are held on frames 1 and 2 only.
  const bool z[] = {false, true, true, false, false};
  for (int frame = 0; frame < 5; ++frame) {
    g_Input.GetStatus();
    EXPECT_EQ(g_Input.IsPress(INPUT_Z), z[frame]) << frame;
    EXPECT_EQ(g_Input.IsPress(INPUT_RIGHT), z[frame]) << frame;
    EXPECT_EQ(g_Input.IsPress(INPUT_ESC), frame == 4) << frame;
    EXPECT_FALSE(g_Input.IsPress(INPUT_X));
  }
}

TEST_F(InputTest, FrameLimitHoldsEscFromTheLimitOn) {
  // With a limit of 3, Esc is held from the fourth poll (frame 3) onward and pushes only on that
  // poll.
  compat::ResetInputForTesting(nullptr, 3);
  for (int frame = 0; frame < 6; ++frame) {
    g_Input.GetStatus();
    EXPECT_EQ(g_Input.IsPress(INPUT_ESC), frame >= 3) << frame;
    EXPECT_EQ(g_Input.IsPush(INPUT_ESC), frame == 3) << frame;
  }
}

TEST(InputScriptTest, BadLinesAreReportedWithTheirLineNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Line numbers count from 1 and include comment lines. Each message quotes the token that
  // failed, and a leading minus sign is a bad range, not a bad frame.
  const Case cases[] = {
      {"0 Z\nx Z\n", "line 2: bad frame \"x\""},
      {"5-3 Z\n", "line 1: frame range \"5-3\" ends before it starts"},
      {"1-b Z\n", "line 1: bad frame range \"1-b\""},
      {"# ok\n2 Q\n", "line 2: unknown key \"Q\""},
      {"3\n", "line 1: no key after \"3\""},
      {"1 F13\n", "line 1: unknown key \"F13\""},
      {"-1 Z\n", "line 1: bad frame range \"-1\""},
  };
  for (const Case& c : cases) {
    compat::InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(InputScriptTest, UnreadableOrBadScriptRunsWithoutScriptedKeys) {
  for (const char* text : {static_cast<const char*>(nullptr), "0-9 Z\n7 Jump\n"}) {
    std::string path = TestTempPath("missing_script.txt");
    std::remove(path.c_str());
    if (text) {
      path = TestTempPath("bad_script.txt");
      FILE* f = std::fopen(path.c_str(), "w");
      std::fputs(text, f);
      std::fclose(f);
    }
    testing::internal::CaptureStderr();
    compat::ResetInputForTesting(path.c_str(), -1);
    const std::string report = testing::internal::GetCapturedStderr();
    // The report on stderr names the path in both cases, and for the bad script it also names the
    // line.
    EXPECT_NE(report.find(path), std::string::npos) << report;
    if (text) {
      EXPECT_NE(report.find("line 2"), std::string::npos) << report;
    }
    // Even with no usable script, the held real Z key is not read.
    compat::SetKeyDown('Z', true);
    g_Input.GetStatus();
    EXPECT_FALSE(g_Input.IsPress(INPUT_Z));
  }
  compat::ResetInputForTesting(nullptr, -1);
}

}  // namespace
