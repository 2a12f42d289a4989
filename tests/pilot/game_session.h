// The whole game in this process, run as its message loop runs it: a scratch working folder with
// the data tree and a "Config.dat", the settings read by the game's own reader, the game's window
// under the test display, and frames of the real frame driver with the keys of the caller's
// choice held, fed to the keyboard state as key messages would feed it. Nothing here knows the
// game's rules; the pilot decides the keys.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "compat/win32/message_box.h"
#include "e2e/bmp_image.h"

namespace pilot {

// The keys held in one frame, by virtual-key number.
using Keys = std::vector<int>;

struct SessionOptions {
  unsigned seed = 1;        // the seed of rand (the game's own start-up seeds it)
  bool lowResolution = true;  // 320 x 240, which draws fastest
  int frameSkip = 2;        // "Config.dat"'s frame skip: 0, 1, 2 draw every 1st, 2nd, 4th frame
  bool soundOn = true;      // on SDL's dummy driver
  bool effectsOn = true;    // the water, snow and stencil effects
};

class GameSession {
 public:
  // Runs in `folder` (created if missing and kept afterwards: a second session there finds what
  // the first left, "clear.dat" among it), with the data tree linked in and "Config.dat" written
  // from the options; then runs the first frame, the game's start-up.
  GameSession(const std::filesystem::path& folder, const SessionOptions& options);
  // Closes the window, whose end shuts the framework down as the real program does.
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Whether start-up succeeded (the first frame ran InitGame and went on to the maker logo).
  bool Started() const { return started_; }
  // One frame with these keys held (every other key up). False once the window is gone.
  bool Frame(const Keys& keys = {});
  // Frames so far in this session.
  long Frames() const { return frames_; }

  // A frame with these keys and F8, whose press saves the back buffer as the last drawn frame
  // left it; the picture read back.
  bmp::Image Screenshot(Keys keys = {});

  // The message boxes shown (headless: answered with their default), "caption: text".
  const std::vector<std::string>& Boxes() const;

  // Closes the window as the player would, runs the frames until it is gone and waits for the end of
  // the threads the game started. Idempotent.
  void Close();

 private:
  std::filesystem::path previous_;
  compat::MessageBoxHook oldHook_ = nullptr;
  bool started_ = false;
  bool closed_ = false;
  long frames_ = 0;
  Keys held_;
};

}  // namespace pilot
