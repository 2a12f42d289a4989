// The Windows subset the game calls, over SDL2 and POSIX (see compat/win32/ and compat/crt/).
// Including it also routes the game's fopen calls through the Windows-style path resolution
// (compat/crt/file_open.h) and gives rand() the Windows runtime's generator (compat/crt/rand.h).
#pragma once

#include "compat/win32/win_types.h"
#include "compat/win32/kernel.h"
#include "compat/win32/timing.h"
#include "compat/win32/thread.h"
#include "compat/win32/process.h"
#include "compat/win32/window.h"
#include "compat/win32/message_box.h"
#include "compat/win32/keyboard.h"
#include "compat/win32/joystick.h"
#include "compat/win32/debug_output.h"
#include "compat/win32/com.h"
#include "compat/win32/version_info.h"
#include "compat/crt/rand.h"
#include "compat/crt/file_open.h"
#include "compat/crt/full_path.h"
