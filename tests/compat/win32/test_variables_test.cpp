// The variables of unattended runs that end-to-end checks rely on: the trace of the data files
// the game opens, with the frame of each, and the fixed seed of the random numbers.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "compat/crt/rand.h"
#include "compat/win32/keyboard.h"
#include "compat/win32/test_env.h"
#include "compat/win32/thread.h"
#include "support/temp_path.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(TestVariables, TheTraceNamesEveryFileOpenedForReadingWithItsInputFrame) {
  const std::string trace = TestTempPath("trace.txt");
  const std::string data = TestTempPath("data.txt");
  const std::string written = TestTempPath("written.txt");
  std::remove(trace.c_str());
  std::ofstream(data) << "x";
  compat::ResetInputForTesting(nullptr, -1);
  compat::SetTraceFileForTesting(trace);

  std::fclose(fopen(data.c_str(), "r"));  // before the first poll: frame 0
  BYTE keys[256];
  for (int i = 0; i < 3; ++i) GetKeyboardState(keys);
  std::fclose(fopen(data.c_str(), "rb"));
  EXPECT_EQ(fopen(".\\no\\such.dat", "r"), nullptr);  // tried, and named all the same
  std::fclose(fopen(written.c_str(), "w"));            // written files are not data
  compat::SetTraceFileForTesting("");
  std::fclose(fopen(data.c_str(), "r"));

  EXPECT_EQ(ReadAll(trace), "0 " + data + "\n2 " + data + "\n2 .\\no\\such.dat\n");
  std::remove(trace.c_str());
  std::remove(data.c_str());
  std::remove(written.c_str());
}

TEST(TestVariables, TheSeedTakesThePlaceOfTheStartUpSeed) {
  compat::SetSeedForTesting(true, 2004);
  srand(static_cast<unsigned>(12345));
  const int first = rand();
  unsigned state = 2004;
  EXPECT_EQ(first, compat::NextRand(state));
  compat::SetSeedForTesting(false, 0);
  srand(12345);
  state = 12345;
  EXPECT_EQ(rand(), compat::NextRand(state));
}

namespace {

// A started thread that works for a while of real time, as the stage loader does.
std::atomic<bool> g_workDone{false};
void SlowWork(void*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  g_workDone = true;
}

// A started thread that works until the test lets it end: whether it saw the release tells whether
// the test went on while it ran. Its wait is bounded (below the minute a poll in fast mode waits)
// only so that a poll that waits for it fails the test instead of hanging it.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool released = false;
  bool sawRelease = false;
};
void WorkUntilReleased(void* argument) {
  Gate& gate = *static_cast<Gate*>(argument);
  std::unique_lock<std::mutex> guard(gate.lock);
  gate.sawRelease = gate.changed.wait_for(guard, std::chrono::seconds(30), [&] { return gate.released; });
}

}  // namespace

TEST(TestVariables, InFastModeEachPollWaitsForTheStartedThreadsToEnd) {
  compat::ResetInputForTesting(nullptr, -1);
  BYTE keys[256];
  compat::SetFastForTesting(false);
  Gate gate;
  ASSERT_NE(_beginthread(WorkUntilReleased, 0, &gate), static_cast<std::uintptr_t>(-1));
  GetKeyboardState(keys);
  {
    std::lock_guard<std::mutex> guard(gate.lock);
    gate.released = true;
  }
  gate.changed.notify_all();
  ASSERT_TRUE(compat::WaitForStartedThreads(120000));
  {
    std::lock_guard<std::mutex> guard(gate.lock);
    EXPECT_TRUE(gate.sawRelease) << "a normal poll does not wait for the started threads";
  }

  compat::SetFastForTesting(true);
  g_workDone = false;
  ASSERT_NE(_beginthread(SlowWork, 0, nullptr), static_cast<std::uintptr_t>(-1));
  GetKeyboardState(keys);
  EXPECT_TRUE(g_workDone) << "the work is done by the next frame, however busy the machine";
  compat::SetFastForTesting(false);
}
