// Keyboard and joystick 1 as 21 logical buttons, sampled once per frame by GetStatus.
#pragma once

#include <windows.h>

enum InputButton {
  INPUT_RIGHT = 0,
  INPUT_LEFT = 1,
  INPUT_UP = 2,
  INPUT_DOWN = 3,
  INPUT_Z = 4,
  INPUT_X = 5,
  INPUT_C = 6,
  INPUT_V = 7,
  INPUT_F1 = 8,   // F1..F12 are 8..19
  INPUT_F12 = 19,
  INPUT_ESC = 20,
  INPUT_BUTTON_COUNT = 21,
};

class CInput {
 public:
  // Reports the joysticks to the debugger and reads their ranges.
  CInput();
  ~CInput();

  // Samples the keyboard and joystick 1. Throws "Failed CInput::GetStatus GetKeyboardState".
  void GetStatus();
  // Held in this frame (button 0 to 20).
  bool IsPress(int button) const { return press[button] != 0; }
  // Held in this frame and not in the one before.
  bool IsPush(int button) const { return push[button] != 0; }
  // True when exactly direction d is held on g_Input: 0 up, 1 up-right, 2 right, ... 7 up-left.
  static bool IsDirection(int d);

  JOYCAPSA caps[2];
  BYTE press[INPUT_BUTTON_COUNT];
  BYTE push[INPUT_BUTTON_COUNT];
};

extern CInput g_Input;
// The previous frame's press bytes.
extern BYTE g_PrevPress[INPUT_BUTTON_COUNT];
