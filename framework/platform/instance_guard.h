// The single-instance guard: only one copy of the game runs; a second copy brings the first
// one's window to the front and ends.
#pragma once

#include <windows.h>

class CInstanceGuard {
 public:
  CInstanceGuard();
  // True when this is the only instance and the guard now holds the named mutex; false when
  // another instance holds it or the mutex cannot be made.
  bool Create(const char* name);
  // After a false Create: true when it was another instance, false when the mutex could not be
  // made at all (GetLastError still tells why).
  bool OtherInstanceRuns() const;
  // Gives the mutex up; safe to call twice.
  void Release();

 private:
  HANDLE m_Mutex;
  bool m_OtherInstance;
};
