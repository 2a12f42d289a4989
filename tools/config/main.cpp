// The configuration program: shows the seven settings of "Config.dat" (in the working
// directory, which is the game's folder when the game starts it), lets the player change them
// with the keyboard and saves them. Enter on "SAVE AND START" saves and ends; Esc or the close
// button ends without saving. When no Config.dat exists yet, ending always leaves one with the
// settings shown, so the game starts from a complete file. Without a person (BRISVANE_HEADLESS)
// it ends at once and only writes the defaults when no Config.dat exists. Something by that name
// that cannot be read (a folder, a FIFO, a device, a file without permission) may be the
// player's own: it is left as it is, the program says why and ends, and the game starts on its
// defaults.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "compat/win32/icon.h"
#include "compat/win32/test_env.h"
#include "tools/config/bitmap_font.h"
#include "tools/config/config_file.h"

namespace {

const char kConfigFile[] = "Config.dat";
constexpr int kIconResource = 107;
constexpr int kSmallIconResource = 108;

struct Row {
  const char* label;
  const char* choices[3];
};

const Row kRows[config::kSettingCount] = {
    {"FRAME SKIP", {"DRAW EVERY FRAME", "DRAW 1 IN 2", "DRAW 1 IN 4"}},
    {"SCREEN SIZE", {"640 X 480", "320 X 240", nullptr}},
    {"DISPLAY", {"FULL SCREEN", "WINDOW", nullptr}},
    {"SOUND", {"ON", "OFF", nullptr}},
    {"WATER EFFECT", {"ON", "OFF", nullptr}},
    {"SNOW AND STENCIL EFFECTS", {"ON", "OFF", nullptr}},
    {"CLEAR RECORD", {"USE", "IGNORE", nullptr}},
};

constexpr int kSaveRow = config::kSettingCount;
constexpr int kCancelRow = config::kSettingCount + 1;
constexpr int kRowCount = config::kSettingCount + 2;
constexpr int kWidth = 600;
constexpr int kHeight = 370;
constexpr int kScale = 2;
constexpr int kLineHeight = 26;

void Draw(SDL_Renderer* r, const config::Settings& s, int selected, const std::string& note) {
  SDL_SetRenderDrawColor(r, 16, 24, 48, 255);
  SDL_RenderClear(r);
  SDL_SetRenderDrawColor(r, 255, 220, 120, 255);
  config::DrawText(r, 20, 16, kScale + 1, "BRISVANE SETTINGS");
  for (int row = 0; row < kRowCount; ++row) {
    const int y = 60 + row * kLineHeight + (row >= kSaveRow ? 10 : 0);
    if (row == selected) {
      SDL_SetRenderDrawColor(r, 60, 90, 160, 255);
      const SDL_Rect bar{12, y - 5, kWidth - 24, kLineHeight - 2};
      SDL_RenderFillRect(r, &bar);
    }
    SDL_SetRenderDrawColor(r, 235, 235, 235, 255);
    if (row < config::kSettingCount) {
      config::DrawText(r, 24, y, kScale, kRows[row].label);
      const std::string value = std::string("< ") + kRows[row].choices[s.values[row]] + " >";
      config::DrawText(r, kWidth - 24 - config::TextWidth(kScale, value), y, kScale, value);
    } else {
      config::DrawText(r, 24, y, kScale, row == kSaveRow ? "SAVE AND START" : "CANCEL");
    }
  }
  SDL_SetRenderDrawColor(r, 150, 170, 200, 255);
  config::DrawText(r, 20, kHeight - 40, 1, "UP/DOWN: CHOOSE   LEFT/RIGHT: CHANGE   ENTER: SAVE AND START   ESC: CANCEL");
  if (!note.empty()) {
    SDL_SetRenderDrawColor(r, 255, 140, 120, 255);
    config::DrawText(r, 20, kHeight - 22, 1, note);
  }
  SDL_RenderPresent(r);
}

// Runs the window; true when the player chose to save.
bool RunWindow(config::Settings* s, const std::string& note) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "brisvane-config: no display (%s); settings left as they are\n", SDL_GetError());
    return false;
  }
  SDL_Window* window = SDL_CreateWindow("Brisvane settings", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                        kHeight, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "brisvane-config: cannot open a window (%s); settings left as they are\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return false;
  }
  // The game's own icons (resources 107 and 108), as on the game's window. Set once the renderer
  // exists: a renderer that needs OpenGL makes the window anew, and the new X11 window keeps only
  // the one picture SDL remembers, not the small one.
  compat::SetWindowIcons(window, kIconResource, kSmallIconResource);
  int selected = kSaveRow;
  bool save = false, done = false;
  while (!done) {
    Draw(renderer, *s, selected, note);
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) break;
    if (e.type == SDL_QUIT) done = true;
    if (e.type != SDL_KEYDOWN) continue;
    const int step = e.key.keysym.sym == SDLK_LEFT ? -1 : 1;
    switch (e.key.keysym.sym) {
      case SDLK_UP:
        selected = (selected + kRowCount - 1) % kRowCount;
        break;
      case SDLK_DOWN:
      case SDLK_TAB:
        selected = (selected + 1) % kRowCount;
        break;
      case SDLK_LEFT:
      case SDLK_RIGHT:
      case SDLK_SPACE:
        if (selected < config::kSettingCount) {
          const int n = config::ChoiceCount(selected);
          s->values[selected] = (s->values[selected] + n + step) % n;
        }
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        if (selected == kCancelRow) {
          done = true;
        } else if (selected == kSaveRow) {
          save = done = true;
        } else {
          const int n = config::ChoiceCount(selected);
          s->values[selected] = (s->values[selected] + 1) % n;
        }
        break;
      case SDLK_ESCAPE:
        done = true;
        break;
      default:
        break;
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return save;
}

}  // namespace

int main(int, char**) {
  config::Settings settings;
  int error = 0;
  const int read = config::Load(kConfigFile, &settings, &error);
  if (read == config::kUnreadable) {
    std::fprintf(stderr,
                 "brisvane-config: %s cannot be read (%s); it is left as it is, and the game starts on its "
                 "defaults\n",
                 kConfigFile, config::UnreadableReason(error).c_str());
    return 1;
  }
  const bool exists = read >= 0;
  std::string note;
  if (exists && read < config::kSettingCount) {
    note = "CONFIG.DAT HELD ONLY " + std::to_string(read) + " OF 7 SETTINGS: THE OTHERS SHOW THEIR DEFAULTS";
    std::fprintf(stderr, "brisvane-config: %s holds only %d of the 7 settings; the others are shown at their defaults\n",
                 kConfigFile, read);
  }

  bool save = !exists;
  if (!compat::GetTestEnvironment().headless) save = RunWindow(&settings, note) || !exists;
  if (save && !config::Save(kConfigFile, settings)) {
    std::fprintf(stderr, "brisvane-config: cannot write %s\n", kConfigFile);
    return 1;
  }
  return 0;
}
