// The game's window as the tests and benchmarks open it, in place of the game's WinMain: the
// game's window class and windowed style at the configured size, and the message pump that runs
// between frames.
#pragma once

#include <windows.h>

#include "game/globals.h"
#include "game/win_main.h"

// Opens the window (whose creation starts the framework, as in the game) and sets g_hWnd; false
// when it could not be made.
inline bool OpenGameWindow() {
  constexpr DWORD kStyle = 0x00C80000;  // the game's windowed style
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WndProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "Brisvane";
  RegisterClassExA(&windowClass);
  RECT rect = {0, 0, g_ScreenW, g_ScreenH};
  AdjustWindowRect(&rect, kStyle, FALSE);
  g_hWnd = CreateWindowExA(0, "Brisvane", "Brisvane", kStyle, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                           GetDesktopWindow(), nullptr, windowClass.hInstance, nullptr);
  if (!g_hWnd) return false;
  ShowWindow(g_hWnd, SW_SHOWNORMAL);
  return true;
}

// Takes every pending message, as the message loop does between frames. False once the quit
// message came.
inline bool PumpGameMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return false;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}
