// The Windows subset the game calls, over SDL2 and POSIX (see compat/win32/).
#pragma once
#include "compat/win32/win_types.h"
