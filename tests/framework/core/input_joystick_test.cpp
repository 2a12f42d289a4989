// Input from joystick 1: the stick's thresholds and buttons 1 to 4.
#include <SDL.h>
#include <gtest/gtest.h>

#include "compat/win32/keyboard.h"
#include "framework/input/input.h"

namespace {

TEST(InputJoystickTest, StickAndButtonsPressTheirButtons) {
  compat::ResetInputForTesting(nullptr, -1);
  ASSERT_GT(joyGetNumDevs(), 0u);
  // A virtual controller with two axes and four buttons lets the test run without hardware. The
  // test is skipped where SDL cannot make one.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
  if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  SDL_Joystick* device = SDL_JoystickOpen(index);
  ASSERT_NE(device, nullptr);
  struct Case {
    Sint16 x, y;
    int button;  // the one button pressed; -1: none
  };
  // 0.4 and 0.6 of the range 0..65535 are 26214 and 39321 (axis values -6554 and 6553).
  const Case cases[] = {{0, 0, -1},          {-32768, 0, INPUT_LEFT}, {32767, 0, INPUT_RIGHT},
                        {0, -32768, INPUT_UP}, {0, 32767, INPUT_DOWN}, {-6000, 6000, -1},
                        {-7000, 0, INPUT_LEFT}, {0, 7000, INPUT_DOWN}};
  for (const Case& c : cases) {
    SDL_JoystickSetVirtualAxis(device, 0, c.x);
    SDL_JoystickSetVirtualAxis(device, 1, c.y);
    // Each case sets both axes and polls once. Of buttons 0 to 3, only the expected direction may
    // be pressed.
    g_Input.GetStatus();
    for (int b = 0; b < 4; ++b) EXPECT_EQ(g_Input.IsPress(b), b == c.button) << c.x << "," << c.y << " b" << b;
  }
  SDL_JoystickSetVirtualAxis(device, 0, 0);
  SDL_JoystickSetVirtualAxis(device, 1, 0);
  for (int button = 0; button < 4; ++button) {
    // Joystick button k feeds INPUT_Z + k, and the frame it first goes down it is both pressed and
    // pushed.
    SDL_JoystickSetVirtualButton(device, button, 1);
    g_Input.GetStatus();
    EXPECT_TRUE(g_Input.IsPress(INPUT_Z + button));
    EXPECT_TRUE(g_Input.IsPush(INPUT_Z + button));
    // Released before the next button so that each press is a new push.
    SDL_JoystickSetVirtualButton(device, button, 0);
  }
  // Unplugged mid-run: the keyboard alone decides, nothing breaks.
  SDL_JoystickSetVirtualAxis(device, 0, -32768);
  // The axis is left at full left as the device is closed and detached. Only the held right arrow
  // key may then count.
  SDL_JoystickClose(device);
  SDL_JoystickDetachVirtual(index);
  compat::SetKeyDown(VK_RIGHT, true);
  g_Input.GetStatus();
  EXPECT_TRUE(g_Input.IsPress(INPUT_RIGHT));
  EXPECT_FALSE(g_Input.IsPress(INPUT_LEFT));
  compat::ReleaseAllKeys();
}

}  // namespace
