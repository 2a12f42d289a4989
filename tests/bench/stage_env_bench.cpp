// Prints what the heaviest stage frames cost: stages loaded from the real stage files and played
// through the frame driver with the player walking, then timed frame by frame: the update of
// every character and the drawing through the stage's render path (water surface and layers on
// 7, the snow path with the snow field, footprints and shadows on 10, snowfall too on 11, the
// scene drawn twice in red/cyan on 13).
// Usage: stage_env_bench [frames] [options-off] [stage ...] (default 200 frames of stages 7, 10,
// 11, 13; "options-off" plays them with the water and the snow and stencil options off, for
// comparison). It works in BRISVANE_GAME_DIR. Use Xvfb when headless.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <windows.h>

#include "compat/win32/keyboard.h"
#include "compat/win32/test_env.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "game/game_main.h"
#include "game/globals.h"
#include "game/render_paths.h"
#include "game/startup.h"
#include "stage/stage_loader.h"
#include "stage/stages/stage_steps.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int AnswerNo(HWND, const char* text, const char* caption, UINT) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  return IDNO;
}

void Bench(int stage, int frames) {
  g_StageLoader = new CStageLoadThread(stage);
  g_StageLoader->Start();
  while (g_StageLoader->GetState() != 2) Sleep(1);
  g_GameMode = 16 + stage;
  compat::SetKeyDown(VK_RIGHT, true);
  for (int i = 0; i < 30; ++i) GameMain();  // the stage, its render path, the player under way
  double update = 0, draw = 0;
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point t0 = Clock::now();
    g_CharacterSystem->UpdateAll();
    const Clock::time_point t1 = Clock::now();
    if (g_DirectX9.BeginRender()) {
      if (g_SnowReady) DrawSnowPath();
      else if (g_StereoReady) DrawStereoPath();
      else g_CharacterSystem->DrawAll();
      g_DirectX9.EndRender();
    }
    const Clock::time_point t2 = Clock::now();
    g_CharacterSystem->Sweep();
    update += Ms(t1 - t0);
    draw += Ms(t2 - t1);
  }
  compat::SetKeyDown(VK_RIGHT, false);
  std::printf("stage %2d (%s path): update %.2f ms, draw %.2f ms a frame over %d frames\n", stage,
              g_SnowReady ? "snow" : g_StereoReady ? "red/cyan" : "plain", update / frames, draw / frames, frames);
  ReleaseStageRenderPath(stage);
  delete g_StageLoader;
  g_StageLoader = nullptr;
  g_CharacterSystem->DeleteAll();
  g_StageStepState[stage - 1] = 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::vector<int> stages;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "options-off") == 0) g_WaterEffectOn = g_StencilEffectOn = false;
    else stages.push_back(std::atoi(argv[i]));
  }
  if (stages.empty()) stages = {7, 10, 11, 13};
  compat::SetHeadlessForTesting(true);
  compat::SetFastForTesting(true);
  compat::ResetInputForTesting(nullptr, -1);
  compat::SetMessageBoxHookForTesting(AnswerNo);
  std::filesystem::current_path(BRISVANE_GAME_DIR);
  g_Windowed = true;
  g_SoundOn = false;
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "BrisvaneStageBench";
  RegisterClassExA(&windowClass);
  HWND window = CreateWindowExA(0, "BrisvaneStageBench", "bench", 0x00C80000, 0, 0, g_ScreenW, g_ScreenH, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  if (!InitGame(window)) return 1;
  for (int stage : stages)
    if (stage >= 1 && stage <= 13) Bench(stage, frames);
  EndGame();
  DestroyWindow(window);
  return 0;
}
