// The worker thread: a state word under a mutex is the only hand-over between the threads.
#include "framework/thread/thread.h"

CThread::CThread() : m_Thread(0), m_Mutex(CreateMutexA(nullptr, FALSE, nullptr)), m_State(THREAD_IDLE), m_Priority(0) {}

CThread::~CThread() { CloseHandle(m_Mutex); }

std::uintptr_t CThread::Start() {
  WaitForSingleObject(m_Mutex, INFINITE);
  // Running is set before the thread exists; set afterwards, it could overwrite a finished state
  // that a short Run had already written.
  m_State = THREAD_RUNNING;
  ReleaseMutex(m_Mutex);
  // A failed start gives -1, and the state then stays running.
  m_Thread = _beginthread(ThreadProc, 0, this);
  return m_Thread;
}

int CThread::GetState() {
  WaitForSingleObject(m_Mutex, INFINITE);
  const int state = m_State;
  ReleaseMutex(m_Mutex);
  return state;
}

void CThread::SetPriority(int priority) {
  // m_Priority starts at 0, so a first request for 0 makes no call.
  if (priority == m_Priority) return;
  m_Priority = priority;
  SetThreadPriority(reinterpret_cast<HANDLE>(m_Thread), priority);
}

void CThread::ThreadProc(void* object) {
  CThread* thread = static_cast<CThread*>(object);
  thread->Run();
  // Finished is written only after Run returns. Nothing after the release touches the object, so
  // the owner may delete it once it reads finished.
  WaitForSingleObject(thread->m_Mutex, INFINITE);
  thread->m_State = THREAD_FINISHED;
  ReleaseMutex(thread->m_Mutex);
  _endthread();
}
