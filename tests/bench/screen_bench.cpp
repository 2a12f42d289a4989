// Prints what each screen and each stage costs a frame when the real frame driver runs it: the
// game starts as it does in a window (start-up in the first frame), then each row puts the game
// into its mode (a stage row also holds the stage at its heaviest moment, stage_rows.cpp) and
// runs frames through GameMain, headless and in fast mode, as many as the row asks or until the
// game leaves the mode. Every row runs at 640 x 480 and at 320 x 240. Per row: the median and
// 95th percentile of the frame's update (input, steps, characters), draw submission (BeginScene
// to EndScene) and present, of the whole frame and of the processor time of all its threads
// (llvmpipe draws on several), the longest frame after the first against the median, the load
// (the frame's wall time against the frame period), the time waited for the threads the game
// started, and the draw states met that the device's state table lacks (each one a compile in
// its frame: a program, or llvmpipe's machine code for the state). The load average of the
// machine is printed before and after.
//
// The figures are of real time, read here: fast mode only stops the frame timer's own clock, so
// the frames follow one another without waiting for the period. What fast mode adds is kept out
// of them: each of its input polls first waits for the threads the game started (the stage
// loader) to end, and the bench makes that wait before the frame's clock starts, so the poll
// inside the frame finds nothing left to wait for.
//
// Usage: screen_bench [--frames N] [--size 640|320] [--dump FILE] [ROW ...]; rows by name (a
// prefix will do), every row by default; --frames caps every row (a short smoke run); --size
// runs one size only; --dump writes every measured frame (row, size, frame, update, draw,
// present, whole frame, load, processor time, thread wait) to FILE. Use Xvfb when headless. A closing table marks each
// screen and each stage at its heaviest against its speed target (it prints; a miss fails nothing).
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

#include "bench/bench_rows.h"
#include "common/game_state.h"
#include "compat/d3d9/test_hooks.h"
#include "compat/win32/keyboard.h"
#include "compat/win32/message_box.h"
#include "compat/win32/test_env.h"
#include "compat/win32/thread.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "game/game_main.h"
#include "game/globals.h"
#include "game/render_paths.h"
#include "game/screen_steps.h"
#include "game/screens/title.h"
#include "game/win_main.h"
#include "stage/stages/stage_steps.h"
#include "ui/game_over.h"
#include "support/game_globals.h"
#include "support/game_window.h"
#include "ui/stage_clear.h"

namespace {

std::vector<Row> ScreenRows() {
  std::vector<Row> rows = {
      {"maker logo", 1, 1, 0, 600},
      {"opening", 2, 2, 0, 3000},
      {"title", 3, 3, 0, 1000, {{700, 'Z'}}},
      {"stage title", 4, 4, 0, 700},
      {"continue", 31, 31, 0, 800},
      {"ending", 32, 32, 0, 6000},
      {"game over", 30, 30, 0, kGameOverLife, {}, [] { new CGameOver(kGameOverBaseDestroyed); }},
      {"stage clear", 30, 30, 0, kStageClearLife, {}, [] { new CStageClear(); }},
  };
  for (Row& row : rows) row.target = Target::kScreen;
  return rows;
}

constexpr double kFramePeriodMilliseconds = kFramePeriodUs / 1000.0;

struct Sample {
  double update, draw, present, frame;
  double cpu;   // processor time of all the process's threads in the frame
  double wait;  // ms waited, before the frame, for the threads the game started
};

double ProcessCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The machine's load average over the last minute, as /proc/loadavg has it.
double LoadAverage() {
  double load = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

int ReportBox(HWND, const char* text, const char* caption, UINT) {
  std::fprintf(stderr, "message box: %s: %s\n", caption, text);
  return IDNO;
}

void ApplyOptions(const RowOptions& options) {
  g_Cleared = options.cleared;
  g_WaterEffectOn = options.waterEffect;
  g_StencilEffectOn = options.stencilEffect;
}

// Destroys the window (EndGame runs, releasing the render path in use) and puts the shell's
// words back for the next start; a stage deleted while it runs reports nothing, so its step
// starts afresh.
void CloseGame() {
  EndStageRow();
  if (g_hWnd && IsWindow(g_hWnd)) DestroyWindow(g_hWnd);
  PumpGameMessages();
  g_hWnd = nullptr;
  ResetGameGlobals();
  ApplyOptions(RowOptions{});
}

// Fast mode's wait for the threads the game started, made before a frame and timed apart (see
// the top of the file). Without fast mode the poll waits for nothing and neither does this.
double WaitForStartedThreads() {
  if (!compat::GetTestEnvironment().fast) return 0;
  auto start = std::chrono::steady_clock::now();
  compat::WaitForStartedThreads(compat::kFastThreadWaitMs);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One frame through the frame driver, split by the device's own clock.
bool RunFrame(Sample* s) {
  if (!PumpGameMessages() || !g_hWnd || !IsWindow(g_hWnd)) return false;
  s->wait = WaitForStartedThreads();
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
  return true;
}

std::FILE* g_Dump = nullptr;

// What the closing table needs of a row that ran.
struct RowResult {
  const Row* row;
  int width;
  FrameFigures figures;
  int newStates;
};

RowResult PrintRow(const Row& row, const std::vector<Sample>& samples, int newStates) {
  const char* name = row.name;
  if (g_Dump)
    for (std::size_t i = 0; i < samples.size(); ++i)
      std::fprintf(g_Dump, "%s\t%d\t%zu\t%.3f\t%.3f\t%.3f\t%.3f\t%.2f\t%.3f\t%.3f\n", name, g_ScreenW, i,
                   samples[i].update, samples[i].draw, samples[i].present, samples[i].frame,
                   samples[i].frame / kFramePeriodMilliseconds * 100, samples[i].cpu, samples[i].wait);
  auto column = [&](double Sample::*field) {
    std::vector<double> v;
    for (const Sample& s : samples) v.push_back(s.*field);
    return v;
  };
  auto pair = [&](double Sample::*field, double scale) {
    std::vector<double> v = column(field);
    std::printf(" %6.2f %6.2f", Percentile(v, 0.5) * scale, Percentile(v, 0.95) * scale);
  };
  std::printf("%-18s %3d %5zu", name, g_ScreenW, samples.size());
  pair(&Sample::update, 1);
  pair(&Sample::draw, 1);
  pair(&Sample::present, 1);
  pair(&Sample::frame, 1);
  pair(&Sample::cpu, 1);
  const FrameFigures f = FigureFrames(column(&Sample::frame), kFramePeriodMilliseconds);
  std::printf(" %6.2f %5.2f %6.1f %6.1f", f.longest, f.longestRatio, f.medianLoad, f.p95Load);
  std::vector<double> waits = column(&Sample::wait);
  std::printf(" %7.1f %4d\n", waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end()), newStates);
  std::fflush(stdout);
  return {&row, g_ScreenW, f, newStates};
}

// The closing table: each row that has a target, with its figures and a mark per target. It
// only prints: the figures depend on the machine and on what else runs on it.
void PrintTargets(const std::vector<RowResult>& results) {
  std::printf("\ntargets (figures only: a missed target fails nothing)\n");
  std::printf("%-18s %3s %7s %7s %-11s %14s %-6s %4s\n", "row", "w", "load %", "p95 %", "load target", "longest/median",
              "target", "new");
  int met = 0, missed = 0;
  auto mark = [&](bool ok) {
    ++(ok ? met : missed);
    return ok ? "pass" : "MISS";
  };
  for (const RowResult& r : results) {
    const TargetMarks m = MarkTargets(r.row->target, r.width, r.figures);
    if (!m.load) continue;
    const char* loadMark = mark(m.loadMet);
    const char* longestMark = m.longest ? mark(m.longestMet) : "";
    std::printf("%-18s %3d %7.1f %7.1f < %-3d %-5s %14.2f %-6s %4d\n", r.row->name, r.width, r.figures.medianLoad,
                r.figures.p95Load, m.loadLimit, loadMark, r.figures.longestRatio, longestMark, r.newStates);
  }
  std::printf("%d targets met, %d missed\n", met, missed);
}

// Starts the game, runs the row and closes the game. False when the game did not start.
bool RunRow(const Row& row, int cap, compat::DeviceProgramStats* startUp, int* newStates,
            std::vector<RowResult>* results) {
  ApplyOptions(row.options);
  if (!OpenGameWindow()) return false;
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
  int ready = 0;
  bool reached = false;
  for (int frame = 0; static_cast<int>(samples.size()) < limit; ++frame) {
    const bool atMode = g_GameMode == row.mode;
    if (reached && !atMode) break;  // the screen or stage has ended
    reached = reached || atMode;
    // Frames before the wanted moment run unmeasured; a row that never reaches its mode or its
    // scene gives up after a minute of frames.
    if (ready == 0 && frame > 3600) break;
    for (const KeyPress& k : row.keys)
      if (k.frame == frame) compat::SetKeyDown(k.key, true);
    const bool inScene = atMode && (!row.scene || row.scene(frame));
    if (!RunFrame(&s)) break;
    for (const KeyPress& k : row.keys)
      if (k.frame == frame) compat::SetKeyDown(k.key, false);
    if (inScene && ready++ >= row.skip) samples.push_back(s);
  }
  compat::DeviceProgramStats after;
  compat::GetProgramStats(g_Device, &after);
  results->push_back(PrintRow(row, samples, after.newDrawStates - before.newDrawStates));
  *newStates += after.newDrawStates - before.newDrawStates;
  CloseGame();
  return true;
}

void SetSize(int width) {
  g_ScreenW = width == 320 ? 320 : 640;
  g_ScreenH = width == 320 ? 240 : 480;
}

}  // namespace

int main(int argc, char** argv) {
  int cap = 0;
  std::vector<int> sizes = {640, 320};
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      cap = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
      g_Dump = std::fopen(argv[++i], "w");
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      sizes = {std::atoi(argv[++i]) == 320 ? 320 : 640};
    } else {
      wanted.push_back(argv[i]);
    }
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  compat::SetHeadlessForTesting(true);
  compat::SetFastForTesting(true);
  compat::SetSeedForTesting(true, 1);  // every row plays the same game in every run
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

  std::vector<Row> rows = ScreenRows();
  for (Row& row : StageRows()) rows.push_back(std::move(row));
  std::printf("screen_bench: fast mode, real times in ms (median and 95th percentile; wait: the longest, outside the frames), load average %.2f\n",
              LoadAverage());
  std::printf("%-18s %3s %5s %13s %13s %13s %13s %13s %12s %13s %7s %4s\n", "row", "w", "frames", "update", "draw",
              "present", "frame", "cpu", "longest/med", "load %", "wait", "new");
  int status = 0;
  compat::DeviceProgramStats startUp;
  int newStates = 0;
  std::vector<RowResult> results;
  for (int size : sizes) {
    SetSize(size);
    for (const Row& row : rows) {
      bool chosen = wanted.empty();
      for (const std::string& w : wanted) chosen = chosen || std::strncmp(row.name, w.c_str(), w.size()) == 0;
      if (chosen && !RunRow(row, cap, &startUp, &newStates, &results)) status = 1;
    }
  }
  PrintTargets(results);
  if (newStates > 0)
    std::printf("%d draw states are missing from compat/d3d9/state_table.inc: see the README to update it\n",
                newStates);
  std::printf("start-up (the last one): %d programs built in %.1f ms, %d draw states warmed in %.1f ms\n",
              startUp.builtAtStart, startUp.startMilliseconds, startUp.warmed, startUp.warmMilliseconds);
  std::printf("load average %.2f\n", LoadAverage());
  if (g_Dump) std::fclose(g_Dump);
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
  return status;
}
