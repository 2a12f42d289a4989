// The frame timer's waits and statistics, on a clock the test drives.
#include "framework/platform/frame_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "compat/win32/test_env.h"

namespace {

// Every reading moves the clock by one microsecond (as spinning would); Sleep moves it by
// the time asked.
class FakeClock : public compat::Clock {
 public:
  LONGLONG NowMicroseconds() override { return now += 1; }
  void SleepMilliseconds(DWORD ms) override {
    sleeps.push_back(ms);
    now += static_cast<LONGLONG>(ms) * 1000;
  }
  LONGLONG now = 3600LL * 1000000;
  std::vector<DWORD> sleeps;
};

class FrameTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    compat::SetClockForTesting(&clock_);
    g_UseQpc = g_TimerReady = false;
    g_LastQpc = g_NowQpc = 0;
    g_LastTime = 0;
  }
  void TearDown() override {
    compat::SetClockForTesting(nullptr);
    compat::SetPerformanceCounterAvailableForTesting(true);
  }
  // Starts measuring: the first frame after InitTimer measures from 0 and does not wait.
  void StartFrames() {
    ASSERT_TRUE(InitTimer());
    ASSERT_TRUE(KeepFrame(16667));
    clock_.sleeps.clear();
  }
  FakeClock clock_;
};

TEST_F(FrameTimerTest, FirstFrameMeasuresFromZeroAndDoesNotWait) {
  ASSERT_TRUE(InitTimer());
  EXPECT_TRUE(g_UseQpc);
  EXPECT_EQ(g_QpcFreq, 1000000);
  const LONGLONG before = clock_.now;
  EXPECT_TRUE(KeepFrame(16667));
  EXPECT_TRUE(clock_.sleeps.empty());
  EXPECT_LE(clock_.now - before, 2);  // one reading, no spinning
  EXPECT_LT(g_Fps, 0.001f);
  EXPECT_EQ(g_LastQpc, g_NowQpc);
}

TEST_F(FrameTimerTest, WaitSleepsCoarselyThenSpinsToThePeriod) {
  struct Case {
    LONGLONG workUs;
    DWORD sleepMs;  // 16 - 10 - elapsed whole milliseconds, at least 0
  };
  for (const Case c : {Case{2000, 4}, Case{5500, 1}, Case{6000, 0}, Case{9000, 0}}) {
    StartFrames();
    const LONGLONG start = g_LastQpc;
    clock_.now += c.workUs;
    ASSERT_TRUE(KeepFrame(16667));
    ASSERT_EQ(clock_.sleeps.size(), 1u) << c.workUs;
    EXPECT_EQ(clock_.sleeps[0], c.sleepMs) << c.workUs;
    EXPECT_EQ(g_LastQpc - start, 16668) << c.workUs;  // the first reading past the period
    EXPECT_NEAR(g_Fps, 1000000.0 / 16668, 0.001) << c.workUs;
    EXPECT_NEAR(g_Load, (c.workUs + 1) / 16667.0, 0.0001) << c.workUs;
  }
}

TEST_F(FrameTimerTest, LateFrameNeitherSleepsNorSpinsAndNextFrameCountsFromIt) {
  StartFrames();
  clock_.now += 20000;
  const LONGLONG lateStart = clock_.now;
  ASSERT_TRUE(KeepFrame(16667));
  EXPECT_TRUE(clock_.sleeps.empty());
  EXPECT_GT(g_Load, 1.0f);
  EXPECT_EQ(g_LastQpc, lateStart + 1);
  clock_.now += 1000;
  ASSERT_TRUE(KeepFrame(16667));
  EXPECT_EQ(g_LastQpc - (lateStart + 1), 16668);
}

TEST_F(FrameTimerTest, ZeroPeriodDoesNotWaitAndKeepsTheStatisticsFinite) {
  StartFrames();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(KeepFrame(0));
  EXPECT_TRUE(clock_.sleeps.empty());
  EXPECT_TRUE(std::isfinite(g_Fps));
  EXPECT_TRUE(std::isfinite(g_LoadAvg));
}

TEST_F(FrameTimerTest, RefusesANegativePeriodOrAnUnreadyTimer) {
  EXPECT_FALSE(KeepFrame(16667));  // before InitTimer
  ASSERT_TRUE(InitTimer());
  EXPECT_FALSE(KeepFrame(-1));
  EXPECT_TRUE(clock_.sleeps.empty());
}

TEST_F(FrameTimerTest, AveragesAreMeansOfTheLastTenFrames) {
  StartFrames();
  for (int i = 0; i < 10; ++i) {
    clock_.now += 4000;
    ASSERT_TRUE(KeepFrame(16667));
  }
  EXPECT_NEAR(g_FpsAvg, 1000000.0 / 16668, 0.01);
  EXPECT_NEAR(g_LoadAvg, 4001 / 16667.0, 0.001);
}

TEST_F(FrameTimerTest, WithoutTheCounterTheMultimediaTimerPacesFrames) {
  compat::SetPerformanceCounterAvailableForTesting(false);
  ASSERT_TRUE(InitTimer());
  EXPECT_FALSE(g_UseQpc);
  EXPECT_EQ(g_TimerRes, 1u);
  ASSERT_TRUE(KeepFrame(16667));  // from time 0: no wait
  EXPECT_TRUE(clock_.sleeps.empty());
  clock_.now += 3000;
  ASSERT_TRUE(KeepFrame(16667));
  EXPECT_FLOAT_EQ(g_Fps, 1000.0f / 16);  // whole milliseconds: 16 of them
  for (DWORD ms : clock_.sleeps) EXPECT_EQ(ms, 1u);
  EXPECT_TRUE(EndTimer());
}

TEST_F(FrameTimerTest, FallbackKeepsTheFirstPeriodTheSystemAcceptsAndEndsExactlyThatOne) {
  compat::SetPerformanceCounterAvailableForTesting(false);
  compat::SetFinestTimerPeriodForTesting(5);
  ASSERT_TRUE(InitTimer());
  compat::SetFinestTimerPeriodForTesting(1);
  EXPECT_EQ(g_TimerRes, 5u);
  EXPECT_TRUE(EndTimer());
  EXPECT_FALSE(EndTimer());  // that period has ended; the system refuses to end it again
}

// In fast mode the clock is made of sleeps and counter readings alone: real time passing between
// two readings moves it by nothing. Each counter reading adds 100 us (so that spinning on it ends),
// Sleep adds the time asked without waiting, and the millisecond clock only reads.
TEST(FastClockTest, RealTimeStandsStillInFastMode) {
  compat::SetFastForTesting(true);
  LARGE_INTEGER before, after;
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  const DWORD millisecondsBefore = timeGetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time, which must not count
  const DWORD millisecondsAfter = timeGetTime();
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_EQ(millisecondsAfter, millisecondsBefore);
  EXPECT_EQ(after.QuadPart - before.QuadPart, 100);
  Sleep(16);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  EXPECT_EQ(before.QuadPart - after.QuadPart, 16000 + 100);
  compat::SetFastForTesting(false);
}

// Two seconds of frames waited for in fast mode measure the rate they were kept at.
TEST(FastClockTest, FramesKeepTheirRateInFastMode) {
  compat::SetFastForTesting(true);
  ASSERT_TRUE(InitTimer());
  KeepFrame(16667);
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(KeepFrame(16667));
  compat::SetFastForTesting(false);
  EXPECT_NEAR(g_FpsAvg, 60.0, 1.0);
}

}  // namespace
