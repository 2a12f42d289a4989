// Runs a function on a thread with a small stack (256 KB), as the game's worker threads might
// have: a walk whose call depth grows with the data overflows it long before the main thread's.
#pragma once

#include <pthread.h>

#include <functional>
#include <stdexcept>

inline void RunOnSmallStack(const std::function<void()>& f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  const int failed = pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f));
  pthread_attr_destroy(&attr);
  if (failed) throw std::runtime_error("cannot start a thread");
  pthread_join(thread, nullptr);
}
