// Threads of the C runtime's thread start, with priorities as scheduling hints only.
#pragma once

#include "compat/win32/kernel.h"

constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;

// Starts a detached thread running start(argument). Returns its handle, which closes itself
// when the thread ends (a later use of it fails cleanly), or (uintptr_t)-1 on failure.
std::uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* argument);
// Ends the calling thread (only from a thread started by _beginthread).
[[noreturn]] void _endthread();

namespace compat {

// Waits until every thread started by _beginthread has ended, its clean-up included, or
// `milliseconds` have passed; the threads still running then are not waited for again (said on
// standard error). True when none runs. A started thread that calls it returns at once rather than
// wait for itself.
bool WaitForStartedThreads(unsigned milliseconds);

// How long an input poll in fast mode waits for started threads before it gives up on them.
constexpr unsigned kFastThreadWaitMs = 60000;

}  // namespace compat

// Records the priority of a running thread; FALSE with ERROR_INVALID_HANDLE once the thread has
// ended. Scheduling is left to the system.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
