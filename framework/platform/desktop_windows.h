// Desktop window services: the executable behind a window, saving and restoring the placement
// of the desktop's ordinary top-level windows around a run, and forcing the cursor off or on.
#pragma once

#include <windows.h>

struct WindowPlacementEntry {
  HWND window;
  WINDOWPLACEMENT placement;
};

constexpr int kMaxWindowPlacements = 100;
extern WindowPlacementEntry g_WindowPlacements[kMaxWindowPlacements];
extern int g_WindowPlacementCount;

// 0 when the executable file name of the window's process was written to `out` (at most
// `length` characters), 1 when it was not found.
int GetWindowProcessExeName(HWND window, char* out, int length);
// True when the enumeration of the desktop's windows succeeded.
bool SaveWindowPlacements();
bool RestoreWindowPlacements();
// Forces the cursor off (hide != 0) or on, whatever the display count was; returns the last count.
int SetCursorHidden(int hide);

// Enumeration callbacks (parameter: this program's full path for the first).
BOOL ActivateOtherInstanceProc(HWND window, LPARAM param);
BOOL SaveWindowPlacementProc(HWND window, LPARAM param);
BOOL RestoreWindowPlacementProc(HWND window, LPARAM param);
