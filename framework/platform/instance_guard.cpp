// The single-instance guard over a named mutex.
#include "framework/platform/instance_guard.h"

#include "framework/platform/desktop_windows.h"

CInstanceGuard::CInstanceGuard() : m_Mutex(nullptr), m_OtherInstance(false) {}

bool CInstanceGuard::Create(const char* name) {
  m_OtherInstance = false;
  m_Mutex = CreateMutexA(nullptr, TRUE, name);
  if (!m_Mutex) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    m_OtherInstance = true;
    // The other instance holds the mutex; this handle is dropped, not closed.
    m_Mutex = nullptr;
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    EnumWindows(ActivateOtherInstanceProc, reinterpret_cast<LPARAM>(path));
    return false;
  }
  return true;
}

bool CInstanceGuard::OtherInstanceRuns() const { return m_OtherInstance; }

void CInstanceGuard::Release() {
  if (!m_Mutex) return;
  ReleaseMutex(m_Mutex);
  CloseHandle(m_Mutex);
  m_Mutex = nullptr;
}
