// Threads started with the C runtime's thread start (see thread.h).
#include "compat/win32/thread.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "compat/win32/handle_table.h"

namespace compat {
namespace {

class Thread : public KernelObject {
 public:
  DWORD Wait(DWORD milliseconds) override {
    std::unique_lock<std::mutex> guard(lock_);
    auto ended = [&] { return ended_; };
    if (milliseconds == INFINITE) {
      done_.wait(guard, ended);
      return WAIT_OBJECT_0;
    }
    return done_.wait_for(guard, std::chrono::milliseconds(milliseconds), ended) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  void End() {
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;
    done_.notify_all();
  }

  std::atomic<int> priority{THREAD_PRIORITY_NORMAL};

 private:
  std::mutex lock_;
  std::condition_variable done_;
  bool ended_ = false;
};

struct Start {
  void (*function)(void*);
  void* argument;
  HANDLE handle;
  std::shared_ptr<Thread> thread;
};

// Marks the thread ended and closes its handle, however the thread leaves (return or _endthread).
void Finish(void* data) {
  std::unique_ptr<Start> start(static_cast<Start*>(data));
  start->thread->End();
  RemoveHandle(start->handle);
}

void* Entry(void* data) {
  pthread_cleanup_push(Finish, data);
  auto* start = static_cast<Start*>(data);
  start->function(start->argument);
  pthread_cleanup_pop(1);
  return nullptr;
}

}  // namespace
}  // namespace compat

std::uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* argument) {
  const std::uintptr_t failure = static_cast<std::uintptr_t>(-1);
  if (!start) return failure;
  auto thread = std::make_shared<compat::Thread>();
  HANDLE handle = compat::AddHandle(thread);
  auto* data = new compat::Start{start, argument, handle, thread};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize >= PTHREAD_STACK_MIN) pthread_attr_setstacksize(&attributes, stackSize);
  pthread_t id;
  const int result = pthread_create(&id, &attributes, compat::Entry, data);
  pthread_attr_destroy(&attributes);
  if (result != 0) {
    delete data;
    compat::RemoveHandle(handle);
    return failure;
  }
  return reinterpret_cast<std::uintptr_t>(handle);
}

void _endthread() { pthread_exit(nullptr); }

BOOL SetThreadPriority(HANDLE thread, int priority) {
  auto found = compat::FindHandleAs<compat::Thread>(thread);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  found->priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  auto found = compat::FindHandleAs<compat::Thread>(thread);
  return found ? found->priority.load() : 0x7FFFFFFF;
}
