// The frame timer: holds the game at one frame per period (16,667 us for 60 frames a second)
// by sleeping coarsely and then spinning on the performance counter, and measures the frames'
// rate and load (the share of the period that the frame's own work used).
#pragma once

#include <cstdint>

#include <windows.h>

// Prepares the timer; false when neither the performance counter nor the multimedia timer works.
bool InitTimer();
// Waits until periodUs microseconds have passed since the end of the previous call's wait, then
// updates the statistics. False, without waiting, before InitTimer or for a negative period.
bool KeepFrame(int periodUs);
// Ends the multimedia timer period when the fallback used one; false when that fails.
bool EndTimer();

extern bool g_UseQpc;
extern bool g_TimerReady;
extern std::int64_t g_QpcFreq;
extern std::uint32_t g_TimerRes;
extern std::int64_t g_Period;
extern std::int64_t g_Remaining;  // us of the period left when KeepFrame was entered
extern std::int64_t g_LastQpc;
extern std::int64_t g_NowQpc;
extern std::uint32_t g_LastTime;
extern float g_Fps;
extern float g_FpsAvg;   // mean of the last ten frames' rate
extern float g_Load;     // 1 - remaining / period
extern float g_LoadAvg;  // mean of the last ten frames' load
