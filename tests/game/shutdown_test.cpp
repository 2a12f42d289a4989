// Shutdown on its own: after a start-up that never ran it releases nothing twice and reports
// success, and it waits for a stage loader that is still reading before deleting it.
#include <gtest/gtest.h>

#include <atomic>

#include "framework/thread/thread.h"
#include "game/globals.h"
#include "game/startup.h"
#include "support/started_threads.h"

namespace {

std::atomic<bool> g_RunEnded{false};
bool g_EndedBeforeDelete = false;

class SlowLoader : public CThread {
 public:
  void Run() override {
    Sleep(300);
    g_RunEnded = true;
  }
  ~SlowLoader() override { g_EndedBeforeDelete = g_RunEnded; }
};

}  // namespace

TEST(Shutdown, WithoutStartUpSucceedsAndWaitsForTheLoadersThread) {
  g_StageLoader = new SlowLoader;
  g_StageLoader->Start();
  EXPECT_TRUE(EndGame());
  EXPECT_TRUE(StartedThreadsEnded());
  EXPECT_TRUE(g_EndedBeforeDelete);
  EXPECT_EQ(g_StageLoader, nullptr);
  EXPECT_EQ(g_CharacterSystem, nullptr);
  EXPECT_TRUE(EndGame());  // a second shutdown finds nothing left to release
}
