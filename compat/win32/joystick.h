// The multimedia joystick functions over SDL's joystick API. Joystick ids 0 and 1 are SDL's
// first and second joysticks. Positions are unsigned: an axis's -32768..32767 becomes
// 0..65535 with the minimum at left/up; the ranges reported are 0..65535. The backend comes up
// on the first call (the input object calls these before the program's entry point).
// A joystick unplugged mid-run makes joyGetPosEx return JOYERR_UNPLUGGED; it is opened again
// when it comes back.
#pragma once

#include "compat/win32/timing.h"

constexpr UINT JOYSTICKID1 = 0;
constexpr UINT JOYSTICKID2 = 1;

constexpr MMRESULT JOYERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT JOYERR_PARMS = 165;
constexpr MMRESULT JOYERR_UNPLUGGED = 167;

constexpr DWORD JOY_RETURNX = 0x00000001u;
constexpr DWORD JOY_RETURNY = 0x00000002u;
constexpr DWORD JOY_RETURNZ = 0x00000004u;
constexpr DWORD JOY_RETURNR = 0x00000008u;
constexpr DWORD JOY_RETURNU = 0x00000010u;
constexpr DWORD JOY_RETURNV = 0x00000020u;
constexpr DWORD JOY_RETURNPOV = 0x00000040u;
constexpr DWORD JOY_RETURNBUTTONS = 0x00000080u;
constexpr DWORD JOY_RETURNALL = 0x000000FFu;

constexpr DWORD JOY_BUTTON1 = 0x0001u;
constexpr DWORD JOY_BUTTON2 = 0x0002u;
constexpr DWORD JOY_BUTTON3 = 0x0004u;
constexpr DWORD JOY_BUTTON4 = 0x0008u;

constexpr int MAXPNAMELEN = 32;
constexpr int MAX_JOYSTICKOEMVXDNAME = 260;

struct JOYINFOEX {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwXpos;
  DWORD dwYpos;
  DWORD dwZpos;
  DWORD dwRpos;
  DWORD dwUpos;
  DWORD dwVpos;
  DWORD dwButtons;
  DWORD dwButtonNumber;
  DWORD dwPOV;
  DWORD dwReserved1;
  DWORD dwReserved2;
};
using LPJOYINFOEX = JOYINFOEX*;

struct JOYCAPSA {
  WORD wMid;
  WORD wPid;
  CHAR szPname[MAXPNAMELEN];
  UINT wXmin;
  UINT wXmax;
  UINT wYmin;
  UINT wYmax;
  UINT wZmin;
  UINT wZmax;
  UINT wNumButtons;
  UINT wPeriodMin;
  UINT wPeriodMax;
  UINT wRmin;
  UINT wRmax;
  UINT wUmin;
  UINT wUmax;
  UINT wVmin;
  UINT wVmax;
  UINT wCaps;
  UINT wMaxAxes;
  UINT wNumAxes;
  UINT wMaxButtons;
  CHAR szRegKey[MAXPNAMELEN];
  CHAR szOEMVxD[MAX_JOYSTICKOEMVXDNAME];
};
using LPJOYCAPSA = JOYCAPSA*;

// The number of joysticks the driver supports (16, as the platform's driver answers).
UINT joyGetNumDevs();
// The record's size is not checked against this layer's own (callers pass the platform's 404).
MMRESULT joyGetDevCapsA(UINT_PTR id, LPJOYCAPSA caps, UINT size);
// JOYERR_NOERROR with the position and buttons 1..32 in dwButtons; JOYERR_UNPLUGGED when no
// joystick answers to the id; JOYERR_PARMS for an id above 15.
MMRESULT joyGetPosEx(UINT id, LPJOYINFOEX info);
