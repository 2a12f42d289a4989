// Plays one stage from its loading in a folder of the caller's, for runs against a damaged or
// replaced data tree: the folder's own "data" is used when it has one (else the built tree is
// linked in). The pilot plays; from frame ESC on Esc is held, as a player would press it, and the
// run ends when the window is gone or after FRAMES frames. Every message box goes to standard
// error as "caption: text", as the headless program shows it, and the last line says how the run
// ended, with the most characters that were ever in the list and the frames run per second of
// wall time (frames do not wait for their period here), so that a run whose characters pile up
// or whose frames slow down shows it:
//
//   pilot_stage_run FOLDER STAGE [ESC [FRAMES]]     (defaults: Esc at 1500, at most 3000 frames)
//
// The exit status is 0 when the game ended on Esc, 1 when it was still running after FRAMES
// frames, 2 when it did not start.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/game_state.h"
#include "compat/win32/keyboard.h"
#include "framework/character/character.h"
#include "game/globals.h"
#include "pilot/game_modes.h"
#include "pilot/game_session.h"
#include "pilot/pilot.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER STAGE [ESC [FRAMES]]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
  const int stage = std::atoi(argv[2]);
  const long escAt = argc > 3 ? std::atol(argv[3]) : 1500;
  const long limit = argc > 4 ? std::atol(argv[4]) : 3000;
  if (stage < 1 || stage > 13) {
    std::fprintf(stderr, "stage %d: not 1 to 13\n", stage);
    return 2;
  }

  pilot::SessionOptions options;
  options.lowResolution = false;
  pilot::GameSession session(folder, options);
  std::size_t shown = 0;
  auto showBoxes = [&] {
    for (; shown < session.Boxes().size(); ++shown) std::fprintf(stderr, "%s\n", session.Boxes()[shown].c_str());
  };
  showBoxes();
  if (!session.Started()) {
    std::fprintf(stderr, "stage_run: the game did not start\n");
    return 2;
  }
  g_GameMode = pilot::LoadingMode(stage);
  g_Lives = 3;
  g_Score = 0;

  pilot::Pilot pilot;
  bool reachedPlay = false;
  std::size_t mostCharacters = 0;
  const auto start = std::chrono::steady_clock::now();
  long frame = 0;
  for (; frame < limit; ++frame) {
    pilot::Keys keys = frame >= escAt ? pilot::Keys{VK_ESCAPE} : pilot.Decide();
    if (g_GameMode == pilot::PlayMode(stage)) reachedPlay = true;
    if (!session.Frame(keys)) break;
    mostCharacters = std::max(mostCharacters, g_CharacterList.size());
    showBoxes();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool ended = frame < limit;
  std::fprintf(stderr, "stage_run: stage %d %s, %s after %ld frames; at most %zu characters, %.0f frames/s\n", stage,
               reachedPlay ? "reached its play mode" : "never reached its play mode", ended ? "ended on Esc" : "still running", frame,
               mostCharacters, seconds > 0 ? frame / seconds : 0.0);
  session.Close();
  showBoxes();
  return ended ? 0 : 1;
}
