// The end of the threads a test started, directly or through the frame driver's stage loader. A
// thread that reads finished still has its clean-up to run; a test returns only once that is done
// too, so that nothing of its threads is left when the next test or the process's exit begins.
#pragma once

#include "compat/win32/thread.h"

// Waits until every started thread has run its clean-up to the end. The minute is only a bound on
// a thread that never ends, which then fails the test instead of hanging it.
inline bool StartedThreadsEnded() { return compat::WaitForStartedThreads(60000); }
