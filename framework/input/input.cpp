// Keyboard and joystick 1 as the game's 21 logical buttons.
#include "framework/input/input.h"

#include <cstring>

#include "framework/platform/debug_stream.h"

CInput g_Input;
BYTE g_PrevPress[INPUT_BUTTON_COUNT];

namespace {

// The keys of buttons 0 to 20; the second key (numeric pad) only for the four directions.
struct ButtonKeys {
  int key;
  int alternative;
};
constexpr ButtonKeys kButtonKeys[INPUT_BUTTON_COUNT] = {
    {VK_RIGHT, VK_NUMPAD6}, {VK_LEFT, VK_NUMPAD4}, {VK_UP, VK_NUMPAD8}, {VK_DOWN, VK_NUMPAD2},
    {'Z', 0},  {'X', 0},  {'C', 0},  {'V', 0},  {VK_F1, 0},  {VK_F2, 0},  {VK_F3, 0},
    {VK_F4, 0}, {VK_F5, 0}, {VK_F6, 0}, {VK_F7, 0}, {VK_F8, 0}, {VK_F9, 0}, {VK_F10, 0},
    {VK_F11, 0}, {VK_F12, 0}, {VK_ESCAPE, 0},
};

void ReportCaps(const char* label, const JOYCAPSA& caps) {
  CDebugStream out;
  out << label << caps.wXmin << " Xmax = " << caps.wXmax << " Ymin = " << caps.wYmin << " Ymax = " << caps.wYmax
      << " Zmin = " << caps.wZmin << " Zmax = " << caps.wZmax << " NumButtons = " << caps.wNumButtons << std::endl;
}

}  // namespace

CInput::CInput() {
  std::memset(caps, 0, sizeof caps);
  {
    CDebugStream out;
    out << "Supported Joystick Number:: " << joyGetNumDevs() << std::endl;
  }
  JOYINFOEX info{};
  info.dwSize = 52;
  info.dwFlags = JOY_RETURNALL;
  const MMRESULT first = joyGetPosEx(JOYSTICKID1, &info);
  const MMRESULT second = joyGetPosEx(JOYSTICKID2, &info);
  {
    CDebugStream out;
    out << "Connected Joystick:: No.1 = " << first << ": No.2 = " << second << std::endl;
  }
  if (first == JOYERR_NOERROR) {
    joyGetDevCapsA(JOYSTICKID1, &caps[0], 404);
    ReportCaps("Joystick No.1:: Xmin = ", caps[0]);
  }
  if (second == JOYERR_NOERROR) {
    joyGetDevCapsA(JOYSTICKID2, &caps[1], 404);
    ReportCaps("Joystick No.2:: Xmin = ", caps[1]);
  }
  std::memset(press, 0, sizeof press);
  std::memset(push, 0, sizeof push);
  CDebugStream out;
  out << "### Input Initialized ###\n\n" << std::flush;
}

CInput::~CInput() = default;

void CInput::GetStatus() {
  BYTE keys[256];
  if (!GetKeyboardState(keys)) throw "Failed CInput::GetStatus GetKeyboardState";
  std::memcpy(g_PrevPress, press, sizeof press);
  for (int b = 0; b < INPUT_BUTTON_COUNT; ++b) {
    const ButtonKeys& k = kButtonKeys[b];
    press[b] = (keys[k.key] & 0x80) ? 1 : 0;
    if (k.alternative && (keys[k.alternative] & 0x80)) press[b] = 1;
  }
  JOYINFOEX info{};
  info.dwSize = 52;
  info.dwFlags = JOY_RETURNALL;
  if (joyGetPosEx(JOYSTICKID1, &info) == JOYERR_NOERROR) {
    // A joystick plugged in after start-up has no ranges yet; with zero ranges its stick would
    // read right and down whenever it is off the minimum, so they are read when it first answers.
    if (caps[0].wXmax == caps[0].wXmin && caps[0].wYmax == caps[0].wYmin)
      joyGetDevCapsA(JOYSTICKID1, &caps[0], 404);
    // The position is compared as it comes, not offset by the minimum.
    const double rangeX = static_cast<double>(caps[0].wXmax - caps[0].wXmin);
    const double rangeY = static_cast<double>(caps[0].wYmax - caps[0].wYmin);
    if (info.dwXpos < 0.4 * rangeX) press[INPUT_LEFT] = 1;
    if (info.dwXpos > 0.6 * rangeX) press[INPUT_RIGHT] = 1;
    if (info.dwYpos < 0.4 * rangeY) press[INPUT_UP] = 1;
    if (info.dwYpos > 0.6 * rangeY) press[INPUT_DOWN] = 1;
    for (int bit = 0; bit < 4; ++bit)
      if (info.dwButtons & (1u << bit)) press[INPUT_Z + bit] = 1;
  }
  for (int b = 0; b < INPUT_BUTTON_COUNT; ++b) push[b] = (press[b] && !g_PrevPress[b]) ? 1 : 0;
}

bool CInput::IsDirection(int d) {
  // Held state of up, down, right, left for each direction.
  static constexpr bool kDirections[8][4] = {
      {true, false, false, false}, {true, false, true, false},  {false, false, true, false},
      {false, true, true, false},  {false, true, false, false}, {false, true, false, true},
      {false, false, false, true}, {true, false, false, true},
  };
  if (d < 0 || d > 7) return false;
  const bool* want = kDirections[d];
  return g_Input.IsPress(INPUT_UP) == want[0] && g_Input.IsPress(INPUT_DOWN) == want[1] &&
         g_Input.IsPress(INPUT_RIGHT) == want[2] && g_Input.IsPress(INPUT_LEFT) == want[3];
}
