// Entry point and window procedure of the game.
#include "game/win_main.h"

#include <cstdio>

#include "framework/platform/desktop_windows.h"
#include "framework/platform/instance_guard.h"
#include "game/config.h"
#include "game/game_main.h"
#include "game/globals.h"
#include "game/startup.h"

const char* const kInstanceGuardName = "Brisvane 2004 Linux Edition";

namespace {

constexpr const char* kInstanceGuardFailure = "Failed CInstanceGuard::Create CreateMutexA";
constexpr const char* kCreateWindowFailure = "Failed WinMain CreateWindowExA";
constexpr DWORD kWindowedStyle = 0x00C80000;    // caption and system menu, not resizable
constexpr DWORD kFullScreenStyle = 0x80000000;  // pop-up

// Starts the configuration program and waits until the player closes it. A missing program is
// passed over in silence: the game then runs on whatever "Config.dat" holds.
void RunConfigProgram() {
  STARTUPINFOA startup = {};
  startup.cb = 68;
  startup.dwFlags = 0x40;  // start-up feedback cursor
  PROCESS_INFORMATION process = {};
  char commandLine[] = "Config.exe";
  if (CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  CInstanceGuard guard;
  if (!guard.Create(kInstanceGuardName)) {
    // Another copy runs: it has been brought to the front and this one ends quietly. A guard
    // that cannot be made at all is said, and the run counts as failed.
    const bool otherCopy = guard.OtherInstanceRuns();
    if (!otherCopy) MessageBoxA(nullptr, kInstanceGuardFailure, "Error", MB_OK);
    guard.Release();
    return otherCopy ? 0 : 1;
  }

  // A probe of "Config.dat" before the configuration program runs; nothing depends on it.
  if (FILE* probe = fopen("Config.dat", "rt")) fclose(probe);
  RunConfigProgram();
  ReadConfig();

  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = 48;
  windowClass.style = CS_CLASSDC;  // one device context shared by the class
  windowClass.lpfnWndProc = WndProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(107));
  windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(108));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = "Brisvane";
  RegisterClassExA(&windowClass);

  DWORD style = g_Windowed ? kWindowedStyle : kFullScreenStyle;
  RECT rect = {0, 0, g_ScreenW, g_ScreenH};
  AdjustWindowRect(&rect, style, FALSE);
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
  int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
  HWND window = CreateWindowExA(0, "Brisvane", "Brisvane", style, x, y, width, height,
                                GetDesktopWindow(), nullptr, windowClass.hInstance, nullptr);
  if (!window) {
    // No window, no game (no display to open, no video driver): said, and the run has failed.
    MessageBoxA(nullptr, kCreateWindowFailure, "Error", MB_OK);
    guard.Release();
    return 1;
  }
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  g_hWnd = window;

  MSG message = {};
  for (;;) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) break;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (g_Active) {
      GameMain();
    } else {
      Sleep(10);
    }
  }

  guard.Release();
  return static_cast<int>(message.wParam);
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      EndGame();
      // The quit message's word is the program's exit status.
      PostQuitMessage(g_StartFailed ? 1 : 0);
      return 0;
    case WM_ACTIVATE: {
      WORD state = LOWORD(wParam);
      bool active = state == WA_ACTIVE || state == WA_CLICKACTIVE;
      if (!g_Windowed) SetCursorHidden(active ? 1 : 0);
      g_Active = active;
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
