// Time: the performance counter, the multimedia millisecond clock and Sleep, all read from
// one clock. The counter runs at 1,000,000 ticks per second and starts an hour above zero when
// the process first reads it, so a first measurement "since 0" is long, as the frame timer
// expects, and tick arithmetic times a million stays far inside 64 bits.
// With BRISVANE_FAST=1 real time stands still: Sleep does not wait but moves the clock forward
// instead, and every counter reading moves it by a further 100 microseconds, so waits that sleep
// and then spin on the counter end at once while the measured frame times stay those of a real
// frame, however busy the machine is. The millisecond clock reads the same time without moving it.
#pragma once

#include "compat/win32/win_types.h"

using MMRESULT = UINT;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Milliseconds of the same clock, wrapping after 49.7 days.
DWORD timeGetTime();
// Periods 1 to 1000 ms are accepted (the clock is always fine-grained); 0 is refused. Each
// period begun must be ended with the same value; ending one that was not begun is refused.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
void Sleep(DWORD milliseconds);

namespace compat {

// A clock that tests put behind the time functions: the counter reads NowMicroseconds and
// Sleep calls SleepMilliseconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LONGLONG NowMicroseconds() = 0;
  virtual void SleepMilliseconds(DWORD milliseconds) = 0;
};

// Installs a clock (nullptr restores the system's). The caller keeps it alive while installed.
void SetClockForTesting(Clock* clock);

// Whether the counter functions should report failure (to test the fallback path).
void SetPerformanceCounterAvailableForTesting(bool available);
// The finest period timeBeginPeriod accepts (1 normally).
void SetFinestTimerPeriodForTesting(UINT period);

}  // namespace compat
