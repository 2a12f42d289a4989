// The seam between the window services (compat/win32) and the layers that draw into a window or
// read its events (compat/d3d9): a window handle stands for one SDL window.
#pragma once

#include <SDL.h>

#include "compat/win32/win_types.h"

namespace compat {

// The SDL window behind a handle made by CreateWindowExA or WrapSdlWindow; nullptr for others.
SDL_Window* SdlWindowOf(HWND hwnd);

// Gives an SDL window a handle, so that a window made outside the window services (a test's)
// can be handed to the device. The same window always gets the same handle.
HWND WrapSdlWindow(SDL_Window* window);

// Forgets the handle of a window that is about to be destroyed.
void ForgetSdlWindow(HWND hwnd);

}  // namespace compat
