// Windows and the message loop: activation on show, close and destroy, quit, key messages,
// message boxes without a person.
#include <SDL.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "compat/win32/keyboard.h"
#include "compat/win32/sdl_bridge.h"
#include "compat/win32/test_env.h"

namespace {

// Log shared by GameProc and the tests; each check compares the exact sequence, so it is cleared
// before the step under test.
std::vector<std::string> g_messages;

// Window procedure for the "Brisvane" class. WM_CLOSE is logged, then falls through to
// DefWindowProcA, which destroys the window. The resulting WM_DESTROY posts quit code 7, which
// RunLoop returns. Close therefore gives "close", "destroy", then exit code 7.
LRESULT CALLBACK GameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      g_messages.push_back(LOWORD(wParam) == WA_INACTIVE ? "inactive" : "active");
      return 0;
    case WM_DESTROY:
      g_messages.push_back("destroy");
      PostQuitMessage(7);
      return 0;
    case WM_CLOSE:
      g_messages.push_back("close");
      break;
    case WM_KEYDOWN:
      g_messages.push_back("keydown " + std::to_string(wParam));
      return 0;
    // BeginPaint/EndPaint validate the update region; returning without them would leave WM_PAINT
    // pending and regenerated on every pass.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
 protected:
  // Without an SDL video subsystem the test is skipped rather than failed. The class is registered
  // once per process through the static flag, because the second RegisterClassExA with the same
  // name returns 0, as checked below.
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = 48;
      wc.style = CS_CLASSDC;
      wc.lpfnWndProc = GameProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(107));
      wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      // Win32 convention: a system colour index plus one stands in for a brush handle.
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
      wc.lpszClassName = "Brisvane";
      ASSERT_NE(RegisterClassExA(&wc), 0);
      EXPECT_EQ(RegisterClassExA(&wc), 0);  // a name registers once
      registered = true;
    }
    // Runs on every SetUp, after registration, so messages from an earlier test never leak in.
    g_messages.clear();
  }

  // The window as the game makes it: a client area of w x h, centred.
  HWND MakeGameWindow(int w, int h) {
    // AdjustWindowRect grows the rectangle by the caption and borders, so the outer size exceeds w
    // x h while GetClientRect reports exactly w x h. The position is half the screen minus half
    // that outer size on each axis.
    const DWORD style = WS_CAPTION | WS_SYSMENU;
    RECT rect{0, 0, w, h};
    AdjustWindowRect(&rect, style, FALSE);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    return CreateWindowExA(0, "Brisvane", "Brisvane", style, GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2,
                           GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2, width, height, GetDesktopWindow(), nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  }

  // Runs the loop as the game does until WM_QUIT or the pass limit; returns the quit code or -1.
  int RunLoop(int passes) {
    // Each pass drains the whole queue, then sleeps 1 ms so pushed SDL events can become messages
    // on the next pass. WM_QUIT returns at once, leaving any later messages queued. With 5 passes
    // and no quit, the result is -1.
    MSG msg;
    for (int i = 0; i < passes; ++i) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      SDL_Delay(1);
    }
    return -1;
  }
};

// Both sizes run in one test; each iteration destroys its window and drains the quit message, so
// the second size starts with an empty queue.
TEST_F(WindowTest, ClientAreaHasTheAdjustedSizeAndShowingActivatesAtOnce) {
  for (const SDL_Point size : {SDL_Point{640, 480}, SDL_Point{320, 240}}) {
    HWND hwnd = MakeGameWindow(size.x, size.y);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_NE(compat::SdlWindowOf(hwnd), nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(compat::SdlWindowOf(hwnd)) & SDL_WINDOW_OPENGL);
    RECT client;
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, size.x);
    EXPECT_EQ(client.bottom, size.y);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // Creation may already have logged messages; only those caused by showing are checked.
    g_messages.clear();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages[0], "active");  // before any message is taken from the queue
    EXPECT_TRUE(IsWindowVisible(hwnd));
    DestroyWindow(hwnd);
    // DestroyWindow sends WM_DESTROY directly, so quit code 7 is already queued before the loop
    // runs.
    EXPECT_EQ(RunLoop(5), 7);
  }
}

TEST_F(WindowTest, CloseRequestDestroysTheWindowAndEndsTheLoop) {
  HWND hwnd = MakeGameWindow(320, 240);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  ASSERT_TRUE(PostMessageA(hwnd, WM_CLOSE, 0, 0));
  EXPECT_EQ(RunLoop(50), 7);
  EXPECT_FALSE(IsWindow(hwnd));
  // Only the last two entries are compared, because activation messages from showing come first.
  std::vector<std::string> tail(g_messages.end() - 2, g_messages.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"close", "destroy"}));
  EXPECT_EQ(RunLoop(3), -1);  // the quit message comes once
  // Posting to a destroyed handle fails, which confirms the window is gone.
  EXPECT_FALSE(PostMessageA(hwnd, WM_CLOSE, 0, 0));
}

TEST_F(WindowTest, CloseButtonOfTheSdlWindowArrivesAsWmClose) {
  HWND hwnd = MakeGameWindow(320, 240);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(compat::SdlWindowOf(hwnd));
  // The event carries the SDL window's ID; the bridge turns it into WM_CLOSE, so the same close,
  // destroy and quit path ends the loop.
  SDL_PushEvent(&e);
  EXPECT_EQ(RunLoop(50), 7);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, KeysArriveAsMessagesAndInTheKeyboardState) {
  compat::SetHeadlessForTesting(true);  // keeps the window active whatever else takes the focus
  HWND hwnd = MakeGameWindow(320, 240);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  compat::ResetInputForTesting(nullptr, -1);
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    int vk;
  };
  // One event per case is reused for keydown and then keyup. The letter case uses 'Z', which is
  // also its virtual-key code.
  for (const Case c : {Case{SDLK_z, SDL_SCANCODE_Z, 'Z'}, Case{SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
                       Case{SDLK_F8, SDL_SCANCODE_F8, VK_F8}, Case{SDLK_KP_4, SDL_SCANCODE_KP_4, VK_NUMPAD4},
                       Case{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE}}) {
    g_messages.clear();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(compat::SdlWindowOf(hwnd));
    e.key.keysym.sym = c.sym;
    e.key.keysym.scancode = c.scancode;
    SDL_PushEvent(&e);
    RunLoop(2);
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    // In GetKeyboardState the high bit 0x80 marks a key as down.
    EXPECT_TRUE(keys[c.vk] & 0x80) << c.vk;
    EXPECT_EQ(g_messages, (std::vector<std::string>{"keydown " + std::to_string(c.vk)}));
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    RunLoop(2);
    ASSERT_TRUE(GetKeyboardState(keys));
    EXPECT_FALSE(keys[c.vk] & 0x80) << c.vk;
  }
  // Draining after destroy removes this window's quit message; headless is reset so later tests
  // see the default.
  DestroyWindow(hwnd);
  RunLoop(3);
  compat::SetHeadlessForTesting(false);
}

// Other windows on the same display may take the focus meanwhile, so a focus change is pushed
// again until the window was seen to be active just before it.
TEST_F(WindowTest, FocusLossDeactivatesExceptWhenHeadless) {
  // Each round gains focus, clears the log, loses focus, then regains it. Success means the first
  // logged message is "inactive" and the last is "active", within 20 rounds. When headless,
  // neither may ever happen.
  for (const bool headless : {false, true}) {
    compat::SetHeadlessForTesting(headless);
    HWND hwnd = MakeGameWindow(320, 240);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(compat::SdlWindowOf(hwnd));
    bool deactivated = false, reactivated = false;
    for (int attempt = 0; attempt < 20 && !(deactivated && reactivated); ++attempt) {
      e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
      SDL_PushEvent(&e);
      RunLoop(1);
      g_messages.clear();
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&e);
      RunLoop(1);
      deactivated = !g_messages.empty() && g_messages.front() == "inactive";
      e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
      SDL_PushEvent(&e);
      RunLoop(1);
      reactivated = !g_messages.empty() && g_messages.back() == "active";
    }
    EXPECT_EQ(deactivated, !headless);
    EXPECT_EQ(reactivated, !headless);
    DestroyWindow(hwnd);
    RunLoop(3);
  }
  compat::SetHeadlessForTesting(false);
}

// When headless, the box blocks on nothing: it writes "caption: text" plus a newline to stderr and
// returns the default answer. That is IDOK for MB_OK and IDNO for MB_YESNO; an icon flag does not
// change it.
TEST(MessageBoxTest, HeadlessBoxesGoToStandardErrorWithTheirDefaultAnswer) {
  compat::SetHeadlessForTesting(true);
  struct Case {
    UINT type;
    int answer;
  };
  for (const Case c : {Case{MB_OK, IDOK}, Case{MB_YESNO, IDNO}, Case{MB_ICONEXCLAMATION | MB_OK, IDOK}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Config.datが読み込めません。", "Error!!", c.type), c.answer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error!!: Config.datが読み込めません。\n");
  }
  compat::SetHeadlessForTesting(false);
}

}  // namespace
