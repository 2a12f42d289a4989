// The single-instance guard between real processes, and the desktop window services.
#include "framework/platform/instance_guard.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "compat/win32/sdl_bridge.h"
#include "framework/platform/desktop_windows.h"
#include "support/this_program.h"

namespace {

// The second copy: this same test program, started with a filter that runs only the helper.
// It exits with 10 when it got the guard, 20 when another instance holds it and 30 when the
// guard could not be made at all; in "hold" mode it takes the guard and waits to be killed.
TEST(InstanceGuardHelper, SecondCopy) {
  const char* name = std::getenv("BRISVANE_GUARD_HELPER");
  if (!name) GTEST_SKIP() << "runs only as the second process of the guard tests";
  CInstanceGuard guard;
  const bool got = guard.Create(name);
  if (std::getenv("BRISVANE_GUARD_HOLD")) {
    std::printf("holding\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  _exit(got ? 10 : guard.OtherInstanceRuns() ? 20 : 30);
}

// The window lister: this same test program, started with a filter that runs only this helper.
// It prints each window that other processes publish in the window list, one line each, as
// "window: TITLE, shown" (or hidden), and exits.
TEST(InstanceGuardHelper, WindowLister) {
  if (!std::getenv("BRISVANE_LIST_WINDOWS")) GTEST_SKIP() << "runs only as the second process of the window tests";
  EnumWindows(
      [](HWND window, LPARAM) -> BOOL {
        char title[500];
        GetWindowTextA(window, title, sizeof title);
        std::printf("window: %s, %s\n", title, IsWindowVisible(window) ? "shown" : "hidden");
        return TRUE;
      },
      0);
  std::fflush(stdout);
  _exit(0);
}

pid_t StartSecondCopy(const std::string& name, bool hold, int* outFd = nullptr, const std::string& runtime = "") {
  std::vector<std::string> set{"BRISVANE_GUARD_HELPER=" + name};
  if (hold) set.push_back("BRISVANE_GUARD_HOLD=1");
  if (!runtime.empty()) set.push_back("XDG_RUNTIME_DIR=" + runtime);
  return StartThisProgram("InstanceGuardHelper.SecondCopy", set, outFd);
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The windows another process finds in the window list, as the window lister prints them.
std::string WindowsSeenByAnotherProcess() {
  int out = -1;
  const pid_t lister = StartThisProgram("InstanceGuardHelper.WindowLister", {"BRISVANE_LIST_WINDOWS=1"}, &out);
  std::string output;
  char buffer[256];
  ssize_t n;
  while ((n = read(out, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
  close(out);
  EXPECT_EQ(ExitCodeOf(lister), 0);
  std::string windows, line;
  std::istringstream lines(output);
  while (std::getline(lines, line))
    if (line.rfind("window: ", 0) == 0) windows += line + "\n";
  return windows;
}

std::string UniqueName(const char* what) {
  return std::string("Brisvane 2004 test ") + what + " " + std::to_string(getpid());
}

TEST(InstanceGuardTest, SecondProcessIsRefusedWhileTheFirstHoldsTheGuard) {
  const std::string name = UniqueName("refuse");
  CInstanceGuard first;
  ASSERT_TRUE(first.Create(name.c_str()));
  EXPECT_EQ(ExitCodeOf(StartSecondCopy(name, false)), 20);
  first.Release();
  first.Release();  // twice is safe
  EXPECT_EQ(ExitCodeOf(StartSecondCopy(name, false)), 10);
  // A guard that cannot be made is not taken for another instance.
  EXPECT_EQ(ExitCodeOf(StartSecondCopy(name, false, nullptr, "/nonexistent-runtime-folder")), 30);
}

TEST(InstanceGuardTest, GuardDiesWithItsHolder) {
  const std::string name = UniqueName("holder");
  int out = -1;
  const pid_t holder = StartSecondCopy(name, true, &out);
  std::string output;  // the test framework's own lines come first
  char buffer[256];
  ssize_t n;
  while (output.find("holding") == std::string::npos && (n = read(out, buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<std::size_t>(n));
  close(out);
  ASSERT_NE(output.find("holding"), std::string::npos);
  CInstanceGuard guard;
  EXPECT_FALSE(guard.Create(name.c_str()));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(guard.Create(name.c_str()));
  guard.Release();
}

TEST(CursorTest, SetCursorHiddenForcesTheDisplayCount) {
  while (ShowCursor(TRUE) < 3) {
  }
  EXPECT_LT(SetCursorHidden(1), 0);
  EXPECT_EQ(SetCursorHidden(1), -2);  // one further call, still hidden
  EXPECT_EQ(SetCursorHidden(0), 0);
  EXPECT_EQ(SetCursorHidden(0), 1);
  while (ShowCursor(FALSE) > 0) {
  }
}

LRESULT TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class DesktopWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    // A meeting folder of this test's own, so that instances of the game or of these tests
    // running at the same time are not among the windows listed.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime) savedRuntime_ = runtime;
    hadRuntime_ = runtime != nullptr;
    folder_ = testing::TempDir() + "brisvane_windows_" + std::to_string(getpid());
    mkdir(folder_.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    static bool registered = false;
    if (!registered) {
      for (const char* name : {"BrisvaneTest", "Progman"}) {
        WNDCLASSEXA wc{};
        wc.cbSize = 48;
        wc.lpfnWndProc = TestProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassExA(&wc), 0);
      }
      registered = true;
    }
  }
  HWND Make(const char* className, const char* title, bool visible, HWND parent = nullptr) {
    HWND hwnd = CreateWindowExA(0, className, title, WS_CAPTION | WS_SYSMENU, 10, 10, 200, 150,
                                parent ? parent : GetDesktopWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(hwnd, nullptr);
    if (visible) ShowWindow(hwnd, SW_SHOWNORMAL);
    made_.push_back(hwnd);
    return hwnd;
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) DestroyWindow(*it);
    if (hadRuntime_) setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(folder_);
  }
  std::vector<HWND> made_;
  std::string folder_, savedRuntime_;
  bool hadRuntime_ = false;
};

TEST_F(DesktopWindowsTest, OnlyVisibleTitledUnownedWindowsOtherThanTheDesktopAreSaved) {
  HWND game = Make("BrisvaneTest", "Game", true);
  const HWND skipped[] = {Make("Progman", "Program Manager", true), Make("BrisvaneTest", "", true),
                          Make("BrisvaneTest", "Hidden", false), Make("BrisvaneTest", "Owned", true, game)};
  ASSERT_TRUE(SaveWindowPlacements());
  // Windows of other running instances of the game may be listed too; this process's own
  // windows decide the test.
  int saved = 0;
  for (int i = 0; i < g_WindowPlacementCount; ++i) {
    for (HWND s : skipped) EXPECT_NE(g_WindowPlacements[i].window, s);
    if (g_WindowPlacements[i].window == game) {
      ++saved;
      EXPECT_EQ(g_WindowPlacements[i].placement.length, 44u);
    }
  }
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(RestoreWindowPlacements());
}

// Another process finds the window as it is now: its entry in the window list is written anew
// when the window is renamed or shown, not kept as it was first published.
TEST_F(DesktopWindowsTest, AnotherProcessSeesTheWindowAsItIsNow) {
  HWND window = Make("BrisvaneTest", "Loading", false);
  EXPECT_EQ(WindowsSeenByAnotherProcess(), "window: Loading, hidden\n");
  ASSERT_TRUE(SetWindowTextA(window, "Brisvane"));
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_EQ(WindowsSeenByAnotherProcess(), "window: Brisvane, shown\n");
}

TEST_F(DesktopWindowsTest, SecondInstanceRaisesTheFirstInstancesWindow) {
  const std::string name = UniqueName("raise");
  CInstanceGuard first;
  ASSERT_TRUE(first.Create(name.c_str()));
  HWND window = Make("BrisvaneTest", "Brisvane", false);
  SDL_Window* sdl = compat::SdlWindowOf(window);
  ASSERT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
  EXPECT_EQ(ExitCodeOf(StartSecondCopy(name, false)), 20);
  MSG msg;
  for (int i = 0; i < 100 && !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN); ++i) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
  first.Release();
}

}  // namespace
