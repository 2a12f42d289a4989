// The single-instance guard: only one copy of the game runs; a second copy brings the first
// one's window to the front and ends.
#pragma once

#include <windows.h>

class CInstanceGuard {
 public:
  CInstanceGuard();
  // True when this is the only instance and the guard now holds the named mutex.
  bool Create(const char* name);
  // Gives the mutex up; safe to call twice.
  void Release();

 private:
  HANDLE m_Mutex;
};
