// The whole game in this process (see game_session.h).
#include "pilot/game_session.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "common/game_state.h"
#include "compat/win32/keyboard.h"
#include "compat/win32/message_box.h"
#include "compat/win32/test_env.h"
#include "game/config.h"
#include "game/game_main.h"
#include "game/globals.h"
#include "game/screen_steps.h"
#include "game/screens/title.h"
#include "game/win_main.h"
#include "stage/stage_base.h"
#include "stage/stages/stage_steps.h"
#include "support/game_globals.h"
#include "support/game_window.h"
#include "support/started_threads.h"

namespace pilot {
namespace {

std::vector<std::string>& BoxLog() {
  static std::vector<std::string> boxes;
  return boxes;
}

// Headless boxes take their default answer; the log keeps them for the checks.
int RecordBox(HWND, const char* text, const char* caption, UINT type) {
  BoxLog().push_back(std::string(caption) + ": " + text);
  return type == MB_YESNO ? IDNO : IDOK;
}

}  // namespace

GameSession::GameSession(const std::filesystem::path& folder, const SessionOptions& options) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  compat::SetHeadlessForTesting(true);
  compat::SetFastForTesting(true);
  compat::SetSeedForTesting(true, options.seed);
  compat::ResetInputForTesting(nullptr, -1);  // the keys come from the session alone
  oldHook_ = compat::SetMessageBoxHookForTesting(RecordBox);
  BoxLog().clear();

  std::filesystem::create_directories(folder);
  const std::filesystem::path data = folder / "data";
  if (!std::filesystem::exists(data))
    std::filesystem::create_directory_symlink(std::filesystem::path(BRISVANE_GAME_DIR) / "data", data);
  std::ofstream(folder / "Config.dat") << options.frameSkip << ' ' << (options.lowResolution ? 1 : 0) << " 1 "
                                       << (options.soundOn ? 0 : 1) << ' ' << (options.effectsOn ? 0 : 1) << ' '
                                       << (options.effectsOn ? 0 : 1) << " 0\n";
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(folder);

  // As the entry point does: the settings, then the window; the first frame starts the game.
  ReadConfig();
  OpenGameWindow();
  started_ = g_hWnd != nullptr && Frame() && g_GameMode == 1;
}

GameSession::~GameSession() {
  Close();
  compat::SetMessageBoxHookForTesting(oldHook_);
  std::filesystem::current_path(previous_);
}

bool GameSession::Frame(const Keys& keys) {
  if (closed_ || !PumpGameMessages() || !g_hWnd || !IsWindow(g_hWnd)) return false;
  for (int key : held_)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) compat::SetKeyDown(key, false);
  for (int key : keys) compat::SetKeyDown(key, true);
  held_ = keys;
  GameMain();
  ++frames_;
  return true;
}

bmp::Image GameSession::Screenshot(Keys keys) {
  const int number = g_ScreenshotNo;
  keys.push_back(VK_F8);
  Frame(keys);
  char name[32];
  FormatScreenshotName(name, sizeof name, number);
  bmp::Image image;
  bmp::Load(name, image);
  return image;
}

const std::vector<std::string>& GameSession::Boxes() const { return BoxLog(); }

void GameSession::Close() {
  if (closed_) return;
  closed_ = true;
  for (int key : held_) compat::SetKeyDown(key, false);
  held_.clear();
  if (g_hWnd && IsWindow(g_hWnd)) {
    DestroyWindow(g_hWnd);  // its end runs EndGame and posts the quit message
    while (PumpGameMessages()) {
    }
  }
  StartedThreadsEnded();  // the loader's clean-up, past the finished state EndGame waits for
  g_hWnd = nullptr;
}


}  // namespace pilot
