// Desktop window services: the process behind a window, placements, the cursor.
#include "framework/platform/desktop_windows.h"

#include <cstring>

WindowPlacementEntry g_WindowPlacements[kMaxWindowPlacements];
int g_WindowPlacementCount = 0;

// Walks a snapshot of all processes for the entry whose id is that of the window's owning process,
// and closes the snapshot whether or not it is found.
int GetWindowProcessExeName(HWND window, char* out, int length) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  int result = 1;
  PROCESSENTRY32 entry;
  // dwSize has to be filled in before Process32First reads the first entry.
  entry.dwSize = 296;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == pid) {
      lstrcpynA(out, entry.szExeFile, length);
      result = 0;
      break;
    }
  }
  CloseHandle(snapshot);
  return result;
}

// Compares only the file names of the window's executable and of this program, not their folders.
// On a match it shows and raises the window and returns FALSE, which stops the enumeration at the
// first match.
BOOL ActivateOtherInstanceProc(HWND window, LPARAM param) {
  char exe[MAX_PATH];
  if (GetWindowProcessExeName(window, exe, MAX_PATH) != 0) return TRUE;
  const char* ownName = PathFindFileNameA(reinterpret_cast<const char*>(param));
  if (std::strcmp(PathFindFileNameA(exe), ownName) != 0) return TRUE;
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  return FALSE;
}

// Keeps visible, unowned, titled windows other than Progman, up to kMaxWindowPlacements. Further
// windows are skipped without notice.
BOOL SaveWindowPlacementProc(HWND window, LPARAM) {
  char title[500];
  char className[500];
  GetWindowTextA(window, title, 500);
  GetClassNameA(window, className, 500);
  if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr && title[0] != '\0' &&
      lstrcmpA(className, "Progman") != 0 && g_WindowPlacementCount < kMaxWindowPlacements) {
    WindowPlacementEntry& entry = g_WindowPlacements[g_WindowPlacementCount];
    entry.placement.length = 44;
    GetWindowPlacement(window, &entry.placement);
    entry.window = window;
    ++g_WindowPlacementCount;
  }
  return TRUE;
}

BOOL RestoreWindowPlacementProc(HWND window, LPARAM) {
  // Windows opened after the save have no entry and are left alone.
  for (int i = 0; i < g_WindowPlacementCount; ++i) {
    if (g_WindowPlacements[i].window == window) {
      SetWindowPlacement(window, &g_WindowPlacements[i].placement);
      break;
    }
  }
  return TRUE;
}

bool SaveWindowPlacements() {
  // Resetting the count first makes a second save replace the first instead of adding to it.
  g_WindowPlacementCount = 0;
  return EnumWindows(SaveWindowPlacementProc, 0) != FALSE;
}

bool RestoreWindowPlacements() { return EnumWindows(RestoreWindowPlacementProc, 0) != FALSE; }

// ShowCursor moves a display counter by one per call and shows the cursor only at zero or above,
// so the loops call it until the counter crosses zero, at most 1000 times. A counter of 2 takes
// three hiding calls to reach -1.
int SetCursorHidden(int hide) {
  int count = 0;
  if (hide) {
    for (int i = 0; i < 1000; ++i)
      if ((count = ShowCursor(FALSE)) < 0) break;
  } else {
    for (int i = 0; i < 1000; ++i)
      if ((count = ShowCursor(TRUE)) >= 0) break;
  }
  return count;
}
