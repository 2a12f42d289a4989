// Threads started with the C runtime's thread start (see thread.h).
#include "compat/win32/thread.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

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

// The started threads that have not ended and are still waited for, each by a number of its own
// that no later thread is given. Never destroyed: a detached thread may still be on its way out
// while the process runs its exit handlers, and forgetting itself is the last thing it does.
struct Running {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::uint64_t> threads;
  std::uint64_t next = 1;
};
Running& TheRunning() {
  static Running* running = new Running;
  return *running;
}

std::uint64_t Remember() {
  Running& r = TheRunning();
  std::lock_guard<std::mutex> guard(r.lock);
  r.threads.push_back(r.next);
  return r.next++;
}

void Forget(std::uint64_t number) {
  Running& r = TheRunning();
  std::lock_guard<std::mutex> guard(r.lock);
  r.threads.erase(std::remove(r.threads.begin(), r.threads.end(), number), r.threads.end());
  r.changed.notify_all();
}

struct Start {
  void (*function)(void*);
  void* argument;
  HANDLE handle;
  std::shared_ptr<Thread> thread;
  std::uint64_t number;
};

thread_local bool t_startedThread = false;

// Marks the thread ended and closes its handle, however the thread leaves (return or _endthread).
// Once marked ended, the thread touches only the handle table and the list of running threads,
// which are never destroyed, and its own blocks on the heap; forgetting itself comes last, so a
// wait for the started threads returns only when nothing of theirs is left to run.
void Finish(void* data) {
  std::unique_ptr<Start> start(static_cast<Start*>(data));
  const std::uint64_t number = start->number;
  start->thread->End();
  RemoveHandle(start->handle);
  start.reset();
  Forget(number);
}

void* Entry(void* data) {
  t_startedThread = true;
  pthread_cleanup_push(Finish, data);
  auto* start = static_cast<Start*>(data);
  start->function(start->argument);
  pthread_cleanup_pop(1);
  return nullptr;
}

}  // namespace

bool WaitForStartedThreads(unsigned milliseconds) {
  if (t_startedThread) return true;
  Running& r = TheRunning();
  std::unique_lock<std::mutex> guard(r.lock);
  if (r.changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return r.threads.empty(); }))
    return true;
  std::fprintf(stderr, "%zu started thread(s) still running after %u ms; no longer waited for\n", r.threads.size(),
               milliseconds);
  r.threads.clear();
  return false;
}

}  // namespace compat

std::uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* argument) {
  const std::uintptr_t failure = static_cast<std::uintptr_t>(-1);
  if (!start) return failure;
  auto thread = std::make_shared<compat::Thread>();
  HANDLE handle = compat::AddHandle(thread);
  auto* data = new compat::Start{start, argument, handle, thread, compat::Remember()};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize >= PTHREAD_STACK_MIN) pthread_attr_setstacksize(&attributes, stackSize);
  pthread_t id;
  const int result = pthread_create(&id, &attributes, compat::Entry, data);
  pthread_attr_destroy(&attributes);
  if (result != 0) {
    compat::Forget(data->number);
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
