// The frame timer: the performance counter, or the multimedia timer when there is none.
#include "framework/platform/frame_timer.h"

bool g_UseQpc = false;
bool g_TimerReady = false;
std::int64_t g_QpcFreq = 0;
std::uint32_t g_TimerRes = 0;
std::int64_t g_Period = 0;
std::int64_t g_Remaining = 0;
std::int64_t g_LastQpc = 0;
std::int64_t g_NowQpc = 0;
std::uint32_t g_LastTime = 0;
float g_Fps = 0.0f;
float g_FpsAvg = 0.0f;
float g_Load = 0.0f;
float g_LoadAvg = 0.0f;

namespace {

constexpr int kHistory = 10;
float g_FpsHistory[kHistory];
float g_LoadHistory[kHistory];

// Drops the oldest value, appends the newest and returns the mean of the ten.
float PushAndAverage(float (&history)[kHistory], float value) {
  float sum = 0.0f;
  for (int i = 0; i < kHistory - 1; ++i) {
    history[i] = history[i + 1];
    sum += history[i];
  }
  history[kHistory - 1] = value;
  sum += value;
  return sum * 0.1f;
}

}  // namespace

bool InitTimer() {
  LARGE_INTEGER counter, frequency;
  if (QueryPerformanceCounter(&counter) && QueryPerformanceFrequency(&frequency)) {
    g_QpcFreq = frequency.QuadPart;
    g_UseQpc = true;
    g_TimerReady = true;
    return true;
  }
  if (!g_UseQpc) {
    UINT r = 1;
    while (r <= 999 && timeBeginPeriod(r) != TIMERR_NOERROR) ++r;
    if (r > 999) return false;
    g_TimerRes = r;
  }
  g_TimerReady = true;
  return true;
}

bool KeepFrame(int periodUs) {
  g_Period = periodUs;
  if (!g_TimerReady || periodUs < 0) return false;
  double rate;
  if (g_UseQpc) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    g_NowQpc = now.QuadPart;
    std::int64_t e = g_NowQpc - g_LastQpc;
    g_Remaining = periodUs - e * 1000000 / g_QpcFreq;
    if (g_Remaining > 0) {
      const std::int64_t elapsedMs = e * 1000 / g_QpcFreq;
      const std::int64_t sleepMs = periodUs / 1000 - 10 - elapsedMs;
      Sleep(sleepMs > 0 ? static_cast<DWORD>(sleepMs) : 0);
      // Sleep may oversleep; the last stretch spins on the counter.
      do {
        QueryPerformanceCounter(&now);
        g_NowQpc = now.QuadPart;
        e = g_NowQpc - g_LastQpc;
      } while (e <= static_cast<std::int64_t>(periodUs) * g_QpcFreq / 1000000);
    }
    // Two readings in the same tick (a zero period) count as one tick, not an endless rate.
    rate = static_cast<double>(g_QpcFreq) / static_cast<double>(e > 0 ? e : 1);
    g_LastQpc = g_NowQpc;
  } else {
    DWORD now = timeGetTime();
    g_Remaining = periodUs - static_cast<std::int64_t>(static_cast<DWORD>(now - g_LastTime)) * 1000;
    if (g_Remaining > 0) {
      do {
        Sleep(1);
        now = timeGetTime();
      } while (static_cast<DWORD>(now - g_LastTime) < static_cast<DWORD>(periodUs / 1000));
    }
    const DWORD elapsed = static_cast<DWORD>(now - g_LastTime);
    rate = 1000.0 / static_cast<double>(elapsed > 0 ? elapsed : 1);
    g_LastTime = now;
  }
  g_Fps = static_cast<float>(rate);
  g_FpsAvg = PushAndAverage(g_FpsHistory, g_Fps);
  // A zero period has no share to measure; it counts as fully used rather than dividing by zero.
  g_Load = g_Period > 0 ? static_cast<float>(1.0 - static_cast<double>(g_Remaining) / static_cast<double>(g_Period))
                        : 1.0f;
  g_LoadAvg = PushAndAverage(g_LoadHistory, g_Load);
  return true;
}

bool EndTimer() {
  if (g_TimerReady && !g_UseQpc) return timeEndPeriod(g_TimerRes) == TIMERR_NOERROR;
  return true;
}
