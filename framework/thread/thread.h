// A worker thread: a derived class supplies Run; the owner starts it, may raise its priority
// and polls its state once a frame until it reads finished. There is no join: the state word,
// guarded by a mutex, is the whole hand-over.
#pragma once

#include <cstdint>

#include <windows.h>

enum ThreadState {
  THREAD_IDLE = 0,
  THREAD_RUNNING = 1,
  THREAD_FINISHED = 2,
};

class CThread {
 public:
  CThread();
  // Closes the mutex only: does not wait for the thread (delete only after reading finished).
  virtual ~CThread();
  virtual void Run() = 0;

  // State = running, then starts the thread; returns the thread start's result.
  std::uintptr_t Start();
  int GetState();
  // Calls SetThreadPriority only when the value changes.
  void SetPriority(int priority);

  static void ThreadProc(void* object);

 protected:
  std::uintptr_t m_Thread;
  HANDLE m_Mutex;
  int m_State;
  int m_Priority;
};
