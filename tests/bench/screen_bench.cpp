// Prints what each screen costs a frame when the real frame driver runs it: the game starts as it
// does in a window (start-up in the first frame), then each row puts the game into its mode and
// runs frames through GameMain, headless and in fast mode, as many as the row asks or until the
// game leaves the mode. Per row: the median and 95th percentile of the frame's update (input,
// steps, characters), draw submission (BeginScene to EndScene) and present, the game's own load
// (1 - remaining / period of the frame timer) and the longest frame after the first against the
// median, with the draw states met that the device's state table lacks (each one a compile in
// its frame: a program, or llvmpipe's machine code for the state).
//
// Usage: screen_bench [--frames N] [--size 320] [--dump FILE] [ROW ...]; rows by name (a prefix
// will do), every row by default; --frames caps every row (a short smoke run); --dump writes
// every measured frame (row, frame, update, draw, present, load, processor time of all threads)
// to FILE. Use Xvfb when headless.
// With BRISVANE_DRAW_STATES=compat/d3d9/state_table.inc it also brings the device's state table
// up to date (see the README).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/d3d9/test_hooks.h"
#include "compat/win32/keyboard.h"
#include "compat/win32/message_box.h"
#include "compat/win32/test_env.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "framework/platform/frame_timer.h"
#include "game/game_main.h"
#include "game/globals.h"
#include "game/screen_steps.h"
#include "ui/game_over.h"
#include "ui/stage_clear.h"
#include "game/screens/title.h"
#include "game/win_main.h"

namespace {

struct KeyPress {
  int frame;  // frames of the row, counted from 0 after start-up
  int key;    // virtual key, held for one frame
};

// One row of the table. A stage row starts in the stage's loading mode (3 + stage) and measures
// its play mode (16 + stage) after skipping to the moment it wants to show.
struct Row {
  const char* name;
  int startMode;  // the game mode set once start-up has run
  int mode;       // frames are measured while the game is in this mode,
  int skip;       // after this many of them have run,
  int frames;     // at most this many
  std::vector<KeyPress> keys = {};
  void (*setUp)() = nullptr;  // characters added after start-up
};

// A stage's heaviest moment becomes a row once stage play draws, for example
//   {"stage 6 boss", 3 + 6, 16 + 6, 2400, 600, {{1000, 'Z'}, {1001, VK_LEFT}}},
// which starts in the stage's loading mode, runs its play mode to its 2400th frame unmeasured,
// then measures 600 frames, with the keys a player would press (by frame since start-up).
const Row kRows[] = {
    {"maker logo", 1, 1, 0, 600},
    {"opening", 2, 2, 0, 3000},
    {"title", 3, 3, 0, 1000, {{700, 'Z'}}},
    {"stage title", 4, 4, 0, 700},
    {"continue", 31, 31, 0, 800},
    {"ending", 32, 32, 0, 6000},
    {"game over", 30, 30, 0, kGameOverLife, {}, [] { new CGameOver(kGameOverBaseDestroyed); }},
    {"stage clear", 30, 30, 0, kStageClearLife, {}, [] { new CStageClear(); }},
};

struct Sample {
  double update, draw, present, frame, load;
  double cpu;  // processor time of all the process's threads in the frame
};

double ProcessCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size()) + 0.999999);
  return v[std::min(v.size(), std::max<std::size_t>(i, 1)) - 1];
}

int ReportBox(HWND, const char* text, const char* caption, UINT) {
  std::fprintf(stderr, "message box: %s: %s\n", caption, text);
  return IDNO;
}

bool Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return false;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

bool OpenWindow() {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WndProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "Brisvane";
  RegisterClassExA(&windowClass);
  RECT rect = {0, 0, g_ScreenW, g_ScreenH};
  AdjustWindowRect(&rect, 0x00C80000, FALSE);
  g_hWnd = CreateWindowExA(0, "Brisvane", "Brisvane", 0x00C80000, 0, 0, rect.right - rect.left,
                           rect.bottom - rect.top, GetDesktopWindow(), nullptr, windowClass.hInstance, nullptr);
  if (!g_hWnd) return false;
  ShowWindow(g_hWnd, SW_SHOWNORMAL);
  return true;
}

// Destroys the window (EndGame runs) and puts the shell's words back for the next start.
void CloseGame() {
  if (g_hWnd && IsWindow(g_hWnd)) DestroyWindow(g_hWnd);
  Pump();
  g_hWnd = nullptr;
  g_GameMode = 0;
  for (StepState* state : {&g_LogoStepState, &g_OpeningStepState, &g_StageTitleStepState, &g_ContinueStepState,
                           &g_EndingStepState})
    *state = 0;
  g_TitleState = 0;
  g_TitleFrame = 0;
  g_TitleStartFrames = 0;
}

// One frame through the frame driver, split by the device's own clock.
bool RunFrame(Sample* s) {
  if (!Pump() || !g_hWnd || !IsWindow(g_hWnd)) return false;
  // Before start-up g_Device still names the device of an earlier start, released.
  const bool started = g_GameMode != 0;
  compat::DeviceFrameTimes discard;
  if (started) compat::TakeFrameTimes(g_Device, &discard);
  const double cpu = ProcessCpuMilliseconds();
  auto start = std::chrono::steady_clock::now();
  GameMain();
  s->frame = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  s->cpu = ProcessCpuMilliseconds() - cpu;
  compat::DeviceFrameTimes t;
  compat::TakeFrameTimes(g_Device, &t);
  s->draw = t.sceneMilliseconds;
  s->present = t.presentMilliseconds;
  s->update = s->frame - s->draw - s->present;
  s->load = g_Load;
  return true;
}

std::FILE* g_Dump = nullptr;

void PrintRow(const char* name, const std::vector<Sample>& samples, int newStates) {
  if (g_Dump)
    for (std::size_t i = 0; i < samples.size(); ++i)
      std::fprintf(g_Dump, "%s\t%zu\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\n", name, i, samples[i].update, samples[i].draw,
                   samples[i].present, samples[i].load, samples[i].cpu);
  auto column = [&](double Sample::*field) {
    std::vector<double> v;
    for (const Sample& s : samples) v.push_back(s.*field);
    return v;
  };
  auto pair = [&](double Sample::*field, double scale) {
    std::vector<double> v = column(field);
    std::printf(" %6.2f %6.2f", Percentile(v, 0.5) * scale, Percentile(v, 0.95) * scale);
  };
  std::printf("%-14s %6zu", name, samples.size());
  pair(&Sample::update, 1);
  pair(&Sample::draw, 1);
  pair(&Sample::present, 1);
  pair(&Sample::frame, 1);
  std::vector<double> frames = column(&Sample::frame);
  const double median = Percentile(frames, 0.5);
  const double longest = frames.size() > 1 ? *std::max_element(frames.begin() + 1, frames.end()) : 0;
  std::printf(" %6.2f %5.2f", longest, median > 0 ? longest / median : 0);
  std::vector<double> load = column(&Sample::load);
  std::printf(" %5.0f%% %5.0f%% %5d\n", Percentile(load, 0.5) * 100, Percentile(load, 0.95) * 100, newStates);
  std::fflush(stdout);
}

// Starts the game, runs the row and closes the game. False when the game did not start.
bool RunRow(const Row& row, int cap, compat::DeviceProgramStats* startUp, int* newStates) {
  if (!OpenWindow()) return false;
  Sample s;
  if (!RunFrame(&s) || g_GameMode != 1) {
    std::fprintf(stderr, "%s: the game did not start\n", row.name);
    CloseGame();
    return false;
  }
  compat::DeviceProgramStats before;
  compat::GetProgramStats(g_Device, &before);
  *startUp = before;
  g_GameMode = row.startMode;
  if (row.setUp) row.setUp();
  const int limit = cap > 0 ? std::min(cap, row.frames) : row.frames;
  std::vector<Sample> samples;
  int inMode = 0;
  bool reached = false;
  for (int frame = 0; static_cast<int>(samples.size()) < limit; ++frame) {
    const bool atMode = g_GameMode == row.mode;
    if (reached && !atMode) break;  // the screen has ended
    reached = reached || atMode;
    // The stage's loading screen and its play before the wanted moment run unmeasured; a row
    // that never reaches its mode gives up after a minute of frames.
    if (!reached && frame > 3600) break;
    for (const KeyPress& k : row.keys)
      if (k.frame == frame) compat::SetKeyDown(k.key, true);
    if (!RunFrame(&s)) break;
    for (const KeyPress& k : row.keys)
      if (k.frame == frame) compat::SetKeyDown(k.key, false);
    if (atMode && inMode++ >= row.skip) samples.push_back(s);
  }
  compat::DeviceProgramStats after;
  compat::GetProgramStats(g_Device, &after);
  PrintRow(row.name, samples, after.newDrawStates - before.newDrawStates);
  *newStates += after.newDrawStates - before.newDrawStates;
  CloseGame();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int cap = 0;
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      cap = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
      g_Dump = std::fopen(argv[++i], "w");
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      const bool small = std::atoi(argv[++i]) == 320;
      g_ScreenW = small ? 320 : 640;
      g_ScreenH = small ? 240 : 480;
    } else {
      wanted.push_back(argv[i]);
    }
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  compat::SetHeadlessForTesting(true);
  compat::SetFastForTesting(true);
  compat::ResetInputForTesting(nullptr, -1);
  compat::SetMessageBoxHookForTesting(ReportBox);
  g_Windowed = true;
  g_SoundOn = true;

  // A scratch folder with the data tree, so that nothing the game writes lands in the build.
  const auto dir = std::filesystem::temp_directory_path() / ("brisvane-screens-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::create_directory_symlink(std::filesystem::path(BRISVANE_GAME_DIR) / "data", dir / "data");
  std::filesystem::current_path(dir);

  std::printf("screen_bench: %dx%d, fast mode, times in ms (median and 95th percentile)\n", g_ScreenW, g_ScreenH);
  std::printf("%-14s %6s %13s %13s %13s %13s %12s %13s %5s\n", "screen", "frames", "update", "draw", "present",
              "frame", "longest/med", "load", "new");
  int status = 0;
  compat::DeviceProgramStats startUp;
  int newStates = 0;
  for (const Row& row : kRows) {
    bool chosen = wanted.empty();
    for (const std::string& w : wanted) chosen = chosen || std::strncmp(row.name, w.c_str(), w.size()) == 0;
    if (chosen && !RunRow(row, cap, &startUp, &newStates)) status = 1;
  }
  if (newStates > 0)
    std::printf("%d draw states are missing from compat/d3d9/state_table.inc: see the README to update it\n",
                newStates);
  std::printf("start-up (the last one): %d programs built in %.1f ms, %d draw states warmed in %.1f ms\n",
              startUp.builtAtStart, startUp.startMilliseconds, startUp.warmed, startUp.warmMilliseconds);
  if (g_Dump) std::fclose(g_Dump);
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
  return status;
}
