// The performance counter, the millisecond clock and Sleep over CLOCK_MONOTONIC (see timing.h).
#include "compat/win32/timing.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "compat/win32/test_env.h"

namespace compat {
namespace {

constexpr LONGLONG kTicksPerSecond = 1000000;
constexpr LONGLONG kStartTicks = 3600LL * kTicksPerSecond;  // the counter starts an hour above 0
constexpr LONGLONG kFastReadStep = 100;                     // us added by each reading in fast mode

LONGLONG MonotonicMicroseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<LONGLONG>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 1000;
}

class SystemClock : public Clock {
 public:
  SystemClock() : origin_(MonotonicMicroseconds()) {}

  LONGLONG NowMicroseconds() override { return Elapsed() + kStartTicks + offset_.load(); }

  // A counter reading: in fast mode each one also moves the clock on, so spinning ends at once.
  LONGLONG CounterMicroseconds() {
    if (GetTestEnvironment().fast) offset_.fetch_add(kFastReadStep);
    return NowMicroseconds();
  }

  void SleepMilliseconds(DWORD milliseconds) override {
    if (GetTestEnvironment().fast) {
      offset_.fetch_add(static_cast<LONGLONG>(milliseconds) * 1000);
      std::this_thread::yield();
      return;
    }
    if (milliseconds == 0) {
      std::this_thread::yield();
      return;
    }
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
  }

 private:
  // Real time since the clock was made; in fast mode it stands still where it was when fast
  // mode began, so that the time read there is made of sleeps and counter readings alone: a run
  // measures the same frame times however busy the machine is. It never goes back.
  LONGLONG Elapsed() {
    if (GetTestEnvironment().fast) return realSeen_.load();
    const LONGLONG real = MonotonicMicroseconds() - origin_;
    LONGLONG seen = realSeen_.load();
    while (seen < real && !realSeen_.compare_exchange_weak(seen, real)) {
    }
    return std::max(seen, real);
  }

  LONGLONG origin_;
  std::atomic<LONGLONG> realSeen_{0};  // the latest real time read outside fast mode
  std::atomic<LONGLONG> offset_{0};    // time that fast mode skipped
};

SystemClock& TheSystemClock() {
  static SystemClock clock;
  return clock;
}

std::atomic<Clock*> g_testClock{nullptr};
std::atomic<bool> g_counterAvailable{true};
std::atomic<UINT> g_finestPeriod{1};

// The timer periods begun and not yet ended, with their counts.
struct Periods {
  std::mutex lock;
  std::map<UINT, int> begun;
};
Periods& ThePeriods() {
  static Periods periods;
  return periods;
}

Clock& CurrentClock() {
  Clock* test = g_testClock.load();
  return test ? *test : TheSystemClock();
}

LONGLONG CounterNow() {
  Clock* test = g_testClock.load();
  return test ? test->NowMicroseconds() : TheSystemClock().CounterMicroseconds();
}

}  // namespace

void SetClockForTesting(Clock* clock) { g_testClock = clock; }
void SetPerformanceCounterAvailableForTesting(bool available) { g_counterAvailable = available; }
void SetFinestTimerPeriodForTesting(UINT period) { g_finestPeriod = period; }

}  // namespace compat

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count || !compat::g_counterAvailable) return FALSE;
  count->QuadPart = compat::CounterNow();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency || !compat::g_counterAvailable) return FALSE;
  frequency->QuadPart = compat::kTicksPerSecond;
  return TRUE;
}

DWORD timeGetTime() { return static_cast<DWORD>(compat::CurrentClock().NowMicroseconds() / 1000); }

MMRESULT timeBeginPeriod(UINT period) {
  if (period < compat::g_finestPeriod || period > 1000) return TIMERR_NOCANDO;
  compat::Periods& p = compat::ThePeriods();
  std::lock_guard<std::mutex> guard(p.lock);
  ++p.begun[period];
  return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
  compat::Periods& p = compat::ThePeriods();
  std::lock_guard<std::mutex> guard(p.lock);
  auto it = p.begun.find(period);
  if (it == p.begun.end()) return TIMERR_NOCANDO;
  if (--it->second == 0) p.begun.erase(it);
  return TIMERR_NOERROR;
}

void Sleep(DWORD milliseconds) { compat::CurrentClock().SleepMilliseconds(milliseconds); }
