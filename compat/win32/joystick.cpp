// The multimedia joystick functions over SDL's joystick API (see joystick.h).
#include "compat/win32/joystick.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace compat {
namespace {

// Ids 0 to 15 are accepted. Each id is also the SDL device index and the slot in the open table.
constexpr UINT kMaxIds = 16;

// All state is process-wide. Every public function takes the lock before it reads or changes
// initialised, available or open.
struct Joysticks {
  std::mutex lock;
  bool initialised = false;
  bool available = false;
  SDL_Joystick* open[kMaxIds] = {};
};

// The function-local static is built on the first call, so the state is ready even when the first
// joystick call comes before the program's entry point.
Joysticks& State() {
  static Joysticks state;
  return state;
}

// Tries to start SDL's joystick subsystem only once. A failure is remembered, so later calls
// return false without trying again. The caller must hold the lock.
bool EnsureBackend(Joysticks& j) {
  if (!j.initialised) {
    j.initialised = true;
    j.available = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  }
  return j.available;
}

// The open joystick of an id, opened (again) when SDL has one at that index; nullptr otherwise.
SDL_Joystick* Attached(Joysticks& j, UINT id) {
  // Refreshes SDL's joystick state so the attached check below notices a device that has been
  // unplugged.
  SDL_JoystickUpdate();
  // A closed-out slot becomes nullptr, so the next line can open whatever device SDL now lists at
  // that index.
  if (j.open[id] && !SDL_JoystickGetAttached(j.open[id])) {
    SDL_JoystickClose(j.open[id]);
    j.open[id] = nullptr;
  }
  // With two devices attached, ids 0 and 1 open and id 2 stays nullptr, which callers report as
  // JOYERR_UNPLUGGED.
  if (!j.open[id] && static_cast<int>(id) < SDL_NumJoysticks()) j.open[id] = SDL_JoystickOpen(static_cast<int>(id));
  return j.open[id];
}

DWORD Position(SDL_Joystick* joystick, int axis) {
  if (axis >= SDL_JoystickNumAxes(joystick)) return 32767;
  // The shift by 32768 maps -32768 to 0, 0 to 32768 and 32767 to 65535.
  return static_cast<DWORD>(static_cast<int>(SDL_JoystickGetAxis(joystick, axis)) + 32768);
}

}  // namespace
}  // namespace compat

UINT joyGetNumDevs() {
  compat::Joysticks& j = compat::State();
  std::lock_guard<std::mutex> guard(j.lock);
  return compat::EnsureBackend(j) ? compat::kMaxIds : 0;
}

MMRESULT joyGetDevCapsA(UINT_PTR id, LPJOYCAPSA caps, UINT) {
  if (!caps) return MMSYSERR_INVALPARAM;
  if (id >= compat::kMaxIds) return JOYERR_PARMS;
  compat::Joysticks& j = compat::State();
  std::lock_guard<std::mutex> guard(j.lock);
  if (!compat::EnsureBackend(j)) return MMSYSERR_NODRIVER;
  SDL_Joystick* joystick = compat::Attached(j, static_cast<UINT>(id));
  if (!joystick) return JOYERR_UNPLUGGED;
  // Zeroing first keeps szPname terminated, because strncpy copies at most MAXPNAMELEN - 1 bytes.
  // It also leaves wCaps, szRegKey and szOEMVxD at zero.
  std::memset(caps, 0, sizeof *caps);
  const Uint16 vendor = SDL_JoystickGetVendor(joystick);
  const Uint16 product = SDL_JoystickGetProduct(joystick);
  caps->wMid = vendor;
  caps->wPid = product;
  if (const char* name = SDL_JoystickName(joystick)) std::strncpy(caps->szPname, name, MAXPNAMELEN - 1);
  const int axes = SDL_JoystickNumAxes(joystick);
  caps->wXmin = caps->wYmin = caps->wZmin = caps->wRmin = caps->wUmin = caps->wVmin = 0;
  caps->wXmax = caps->wYmax = caps->wZmax = caps->wRmax = caps->wUmax = caps->wVmax = 65535;
  // Limited to 32 because joyGetPosEx reports buttons as bits of one 32-bit mask.
  caps->wNumButtons = static_cast<UINT>(std::min(SDL_JoystickNumButtons(joystick), 32));
  caps->wMaxButtons = 32;
  caps->wPeriodMin = 10;
  caps->wPeriodMax = 1000;
  caps->wNumAxes = static_cast<UINT>(std::min(axes, 6));
  caps->wMaxAxes = 6;
  return JOYERR_NOERROR;
}

MMRESULT joyGetPosEx(UINT id, LPJOYINFOEX info) {
  if (!info) return MMSYSERR_INVALPARAM;
  if (id >= compat::kMaxIds) return JOYERR_PARMS;
  compat::Joysticks& j = compat::State();
  std::lock_guard<std::mutex> guard(j.lock);
  if (!compat::EnsureBackend(j)) return MMSYSERR_NODRIVER;
  SDL_Joystick* joystick = compat::Attached(j, id);
  if (!joystick) return JOYERR_UNPLUGGED;
  info->dwXpos = compat::Position(joystick, 0);
  info->dwYpos = compat::Position(joystick, 1);
  info->dwZpos = compat::Position(joystick, 2);
  info->dwRpos = compat::Position(joystick, 3);
  info->dwUpos = compat::Position(joystick, 4);
  info->dwVpos = compat::Position(joystick, 5);
  DWORD buttons = 0, count = 0;
  const int n = std::min(SDL_JoystickNumButtons(joystick), 32);
  for (int b = 0; b < n; ++b)
    if (SDL_JoystickGetButton(joystick, b)) {
      // Button b sets bit b. For example, buttons 0 and 2 held give 0x5 with a count of 2.
      buttons |= 1u << b;
      ++count;
    }
  info->dwButtons = buttons;
  info->dwButtonNumber = count;
  // Hats are never read, so every poll reports this value.
  info->dwPOV = 0xFFFF;  // centred
  return JOYERR_NOERROR;
}
