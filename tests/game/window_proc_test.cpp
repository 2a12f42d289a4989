// The window procedure's activation: frames run only while the window is active, and only a
// full-screen game hides the cursor.
#include <gtest/gtest.h>

#include "game/globals.h"
#include "game/win_main.h"

namespace {

// The cursor's display count, read without changing it.
int CursorCount() {
  int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  return count;
}

}  // namespace

TEST(WindowProc, ActivationSetsTheActiveFlagAndTheCursorOnlyInFullScreen) {
  struct Case { bool windowed; WORD state; bool active; bool cursorHidden; };
  const Case cases[] = {
      {false, WA_ACTIVE, true, true},
      {false, WA_INACTIVE, false, false},
      {false, WA_CLICKACTIVE, true, true},
      {false, 7, false, false},  // any other state counts as inactive
      {true, WA_ACTIVE, true, false},
      {true, WA_CLICKACTIVE, true, false},
      {true, WA_INACTIVE, false, false},
  };
  for (const Case& c : cases) {
    g_Windowed = c.windowed;
    EXPECT_EQ(WndProc(nullptr, WM_ACTIVATE, static_cast<WPARAM>(c.state), 0), 0);
    EXPECT_EQ(g_Active, c.active) << c.windowed << " " << c.state;
    EXPECT_EQ(CursorCount() < 0, c.cursorHidden) << c.windowed << " " << c.state;
  }
  g_Windowed = false;
  g_Active = false;
}
