// Keyboard state with the platform's virtual-key numbers, fed by the key messages that
// PeekMessageA has taken. Each GetKeyboardState call counts as one frame's input poll.
// With BRISVANE_INPUT=FILE the keyboard is replaced by the script's keys for the poll's frame
// (lines "FIRST[-LAST] KEY [KEY ...]", frames from 0 at the first poll; keys Left Right Up Down
// Z X C V F1..F12 Esc; '#' starts a comment). A script that cannot be read or holds a bad line
// is reported on standard error with the file name and line, and the program then runs with
// no scripted keys at all (the real keyboard stays off too, so a broken test run never waits
// for a person). With BRISVANE_MAX_FRAMES=N every poll from the N-th on reports Esc held.
#pragma once

#include <string>
#include <vector>

#include "compat/win32/win_types.h"

constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD1 = 0x61;
constexpr int VK_NUMPAD2 = 0x62;
constexpr int VK_NUMPAD3 = 0x63;
constexpr int VK_NUMPAD4 = 0x64;
constexpr int VK_NUMPAD5 = 0x65;
constexpr int VK_NUMPAD6 = 0x66;
constexpr int VK_NUMPAD7 = 0x67;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;

// 256 bytes, bit 7 set for each key held. TRUE.
BOOL GetKeyboardState(PBYTE keyState);

namespace compat {

// Records a key going down or up (the window layer calls this as it takes key messages).
void SetKeyDown(int virtualKey, bool down);
// Lets go of every key (focus lost).
void ReleaseAllKeys();

// The script's key names mapped to virtual keys: Left Right Up Down Z X C V F1..F12 Esc;
// -1 for any other name.
int ScriptKeyCode(const std::string& name);

// A parsed input script: which keys are held in which frame.
class InputScript {
 public:
  // Parses the script's text; on a bad line returns false and sets `error` to
  // "line N: ..." (the first bad line).
  bool Parse(const std::string& text, std::string* error);
  // Whether the key is held in the frame.
  bool IsHeld(long frame, int virtualKey) const;

 private:
  struct Span {
    long first;
    long last;
    int key;
  };
  std::vector<Span> spans_;
};

// The frame of the latest input poll as the input script counts it (0 before the first poll).
long CurrentInputFrame();

// Restarts the poll count and reads the test variables' input settings again (tests).
void ResetInputForTesting(const char* scriptPath, long maxFrames);

}  // namespace compat
