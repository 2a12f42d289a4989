// A started thread still on its way out when its process ends: the process runs its exit handlers
// while the thread runs its clean-up, and everything that clean-up touches is still there. Shown
// in a child process (this same test program) whose thread is held inside its clean-up until the
// exit handlers have destroyed whatever they destroy.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "compat/win32/thread.h"
#include "support/this_program.h"

namespace {

constexpr const char* kChildVariable = "BRISVANE_THREAD_EXIT_CHILD";
constexpr const char* kCleanUpEnded = "the clean-up ended during the exit handlers";

// Where the child's main thread and the thread it starts meet. Never destroyed: both use it after
// the exit handlers have run every destructor.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool parked = false;  // the thread is in its clean-up, ahead of the part that _beginthread added
  bool open = false;    // the exit handlers have begun: the thread goes on
  bool done = false;    // the thread's clean-up has run to its end
};

Gate& TheGate() {
  static Gate* gate = new Gate;
  return *gate;
}

// Waits (at most half a minute, so that a fault cannot hang the child) until the flag is set.
bool WaitFor(bool Gate::*flag) {
  Gate& g = TheGate();
  std::unique_lock<std::mutex> guard(g.lock);
  return g.changed.wait_for(guard, std::chrono::seconds(30), [&] { return g.*flag; });
}

void Set(bool Gate::*flag) {
  Gate& g = TheGate();
  std::lock_guard<std::mutex> guard(g.lock);
  g.*flag = true;
  g.changed.notify_all();
}

pthread_key_t g_cleanUpKey;

// Pushed by the thread's own function, so it runs before the clean-up that _beginthread set up.
void ParkUntilExit(void*) {
  Set(&Gate::parked);
  WaitFor(&Gate::open);
}

// A key's destructor runs once every clean-up handler of its thread has returned.
void NoteCleanUpEnded(void*) { Set(&Gate::done); }

void LeaveThroughTheCleanUp(void*) {
  pthread_setspecific(g_cleanUpKey, &g_cleanUpKey);
  pthread_cleanup_push(ParkUntilExit, nullptr);
  _endthread();
  pthread_cleanup_pop(0);
}

// Registered before the child starts its thread, so it runs after the destructors of everything
// the start made.
void ReleaseTheThread() {
  Set(&Gate::open);
  if (WaitFor(&Gate::done)) std::fprintf(stderr, "%s\n", kCleanUpEnded);
}

TEST(ThreadExitChild, EndsWhileAStartedThreadIsInItsCleanUp) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs only as the child of the thread exit test";
  TheGate();
  std::atexit(ReleaseTheThread);
  ASSERT_EQ(pthread_key_create(&g_cleanUpKey, NoteCleanUpEnded), 0);
  ASSERT_NE(_beginthread(LeaveThroughTheCleanUp, 0, nullptr), static_cast<std::uintptr_t>(-1));
  ASSERT_TRUE(WaitFor(&Gate::parked));
}

struct ChildRun {
  int status = -1;  // the exit status, or -1 when it did not exit (killed, or never started)
  std::string output;
};

// Runs the child test in a process of its own; what it writes (its standard output and error) and
// how it ended. A child that has not ended after two minutes is killed.
ChildRun RunChild() {
  ChildRun run;
  int out = -1;
  const pid_t child =
      StartThisProgram("ThreadExitChild.*", {std::string(kChildVariable) + "=1"}, &out, /*errorsToo=*/true);
  if (child < 0) return run;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    pollfd ready{out, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      kill(child, SIGKILL);
      run.output += "\n(killed: still running after two minutes)";
      break;
    }
    char buffer[4096];
    const ssize_t n = read(out, buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

TEST(ThreadExit, ACleanUpThatRunsDuringTheExitHandlersFindsWhatItUses) {
  const ChildRun run = RunChild();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[       OK ] ThreadExitChild."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(kCleanUpEnded), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
}

}  // namespace
