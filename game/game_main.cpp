// The frame driver and the game-mode machine.
#include "game/game_main.h"

#include <cstdint>
#include <cstdio>

#include "compat/crt/paths.h"
#include "compat/crt/replace_file.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/font.h"
#include "framework/input/input.h"
#include "framework/platform/frame_timer.h"
#include "framework/platform/shown_once.h"
#include "framework/sound/sound.h"
#include "framework/thread/thread.h"
#include "game/globals.h"
#include "game/render_paths.h"
#include "game/screen_steps.h"
#include "game/screens/title.h"
#include "game/stage_link.h"
#include "game/startup.h"

namespace {

// The hot keys among the logical buttons (F1 to F12 are INPUT_F1 + 0 to 11).
constexpr int kButtonF2 = INPUT_F1 + 1;
constexpr int kButtonF8 = INPUT_F1 + 7;

constexpr int kFirstLoadingMode = 4;  // loading of stage N is 3 + N
constexpr int kLastLoadingMode = 16;
constexpr int kFirstPlayMode = 17;    // play of stage N is 16 + N
constexpr int kLastPlayMode = 29;
constexpr int kContinueMode = 31;
constexpr int kEndingMode = 32;
constexpr int kQuitMode = 33;

// The failures shown since the last frame that ran to its end and drew. A screen or stage that
// cannot be built is tried again in every frame and fails the same way each time: its message is
// shown once, not in every frame. Once a frame runs through, a later failure is shown again; only
// a frame that drew counts, or with the frame skip a draw that fails in every drawn frame would be
// shown again after each frame that skipped its draw.
CShownOnce g_FailuresShown;

void ReportFrameFailure(const char* message) {
  if (g_FailuresShown.First(message)) ReportGameError(message);
}

// The record replaces an older one whole, never through a link at its name; a record that
// cannot be written is passed over in silence.
void WriteClearRecord() {
  static const char kRecord[] = "congratulations!!";
  compat::WriteWholeFile(compat::ResolvePath("clear.dat"), kRecord, sizeof kRecord - 1,
                         compat::ExistingName::kReplace);
}

// Starts a loader for the stage when none is at work. A loader whose thread cannot start is
// given up at once (it would read running for ever), and the next frame tries again.
void StartStageLoader(int stage) {
  if (g_StageLoader) return;
  g_StageLoader = NewStageLoader(stage);
  if (g_StageLoader->Start() == static_cast<std::uintptr_t>(-1)) {
    delete g_StageLoader;
    g_StageLoader = nullptr;
    throw "FAILED CStageLoadThread::Start";
  }
}

void StepLoadingMode(int stage) {
  if (g_GameMode == kFirstLoadingMode) g_Lives = 3;
  StartStageLoader(stage);
  if (!StepStageTitle(stage)) {
    g_GameMode = 16 + stage;
    g_StageLoader->SetPriority(2);
  }
}

// The stage is built once its loader has finished. A play mode without a loader (its start
// failed) starts one rather than waiting for nothing.
void StepPlayMode(int stage) {
  StartStageLoader(stage);
  if (g_StageLoader->GetState() != 2) return;
  int result = RunStageStep(stage);
  SetUpStageRenderPath(stage);
  ApplyStageResult(stage, result);
}

// Runs the step of the current mode and applies its result. False when the frame must end here
// (the quit mode, or a failed start-up).
bool StepGameMode() {
  int mode = g_GameMode;
  if (mode == 0) {
    g_FailuresShown.Clear();  // a new run shows every failure afresh
    if (InitGame(g_hWnd)) {
      g_GameMode = 1;
      return true;
    }
    // InitGame has said why; the run that could not start ends with a failure status.
    g_StartFailed = true;
    PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
    g_GameMode = kQuitMode;
    return false;
  }
  if (mode == 1) {
    if (!StepLogo()) g_GameMode = 2;
  } else if (mode == 2) {
    if (!StepOpening()) g_GameMode = 3;
  } else if (mode == 3) {
    if (!StepTitle()) {
      g_ViewMode = 0;
      g_GameMode = kFirstLoadingMode;
    }
  } else if (mode >= kFirstLoadingMode && mode <= kLastLoadingMode) {
    StepLoadingMode(mode - 3);
  } else if (mode >= kFirstPlayMode && mode <= kLastPlayMode) {
    StepPlayMode(mode - 16);
  } else if (mode == kContinueMode) {
    g_Lives = 3;
    int result = StepContinue();
    if (result == 1) g_GameMode = g_ContinueMode;
    else if (result == 2) g_GameMode = 3;
  } else if (mode == kEndingMode) {
    g_Score = 0;
    if (!StepEnding()) g_GameMode = 3;
  } else if (mode == kQuitMode) {
    ReleaseSnowShader();
    PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
    return false;
  }
  // Mode 30 (idle) and anything above 33 run no step.
  return true;
}

void HandleHotKeys() {
  if (g_Input.IsPush(INPUT_C)) {
    g_Paused = !g_Paused;
    if (g_SoundOn && g_Paused) PlayEffect(".\\data\\sound\\pause.wav", 0, 0);
  }
  if (!g_Paused && g_Input.IsPush(INPUT_X)) g_ViewMode = NextViewMode(g_ViewMode);
  if (g_Input.IsPush(INPUT_ESC)) g_GameMode = kQuitMode;
  if (g_Input.IsPush(INPUT_F1)) g_DrawInterval = NextDrawInterval(g_DrawInterval);
  if (g_Input.IsPush(kButtonF8)) {
    char name[32];
    g_ScreenshotNo = FreeScreenshotNumber(g_ScreenshotNo);
    FormatScreenshotName(name, sizeof name, g_ScreenshotNo);
    ++g_ScreenshotNo;
    g_DirectX9.SaveScreen(name);
    MessageBeep(0xFFFFFFFF);
  }
  if (g_Input.IsPush(kButtonF2)) g_ShowFps = !g_ShowFps;
}

// Draws the frame. `sceneOpen` tells the caller's error handler whether a scene was begun and
// not yet ended.
void DrawFrame(bool& sceneOpen) {
  g_DirectX9.BeginRender();
  sceneOpen = true;
  if (g_SnowReady) DrawSnowPath();
  else if (g_StereoReady) DrawStereoPath();
  else g_CharacterSystem->DrawAll();
  if (g_Paused) g_Font.DrawString(270, 220, 32, 32, 20, 0xFFFFFFFF, "PAUSE");
  if (g_ShowFps) {
    char line[64];
    FormatFpsLine(line, sizeof line, g_FpsAvg, g_LoadAvg, g_DrawInterval);
    g_Font.DrawString(30, 450, 24, 24, 15, 0xFFFFFFFF, line);
  }
  sceneOpen = false;
  g_DirectX9.EndRender();
}

// The end of every frame that ran its step, whether its work ran through or failed: the count,
// the sweep and the wait. A failure that comes back in every frame (a screen that cannot be
// built, a draw that throws) must not stop the frame skip, pile up dead characters nor spin.
// False when the wait failed.
bool EndFrame() {
  ++g_FrameCount;
  if (!g_Paused && g_CharacterSystem) g_CharacterSystem->Sweep();
  return KeepFrame(kFramePeriodUs);
}

// The render path of each stage: the snow path on stages 10 to 12 when the device has a stencil
// buffer, red/cyan on stage 13 and, once the game was cleared, on stages 1 to 9.
bool IsSnowStage(int stage) { return stage >= 10 && stage <= 12; }

bool HasStencilBuffer() { return g_PresentParams.AutoDepthStencilFormat == D3DFMT_D24S8; }

// A render path that could not be set up is reported once, and the stage plays on the plain
// path until its path is released (its result, or the end of the game) instead of failing again
// in every frame.
bool g_RenderPathFailed = false;

}  // namespace

void SetUpStageRenderPath(int stage) {
  if (g_RenderPathFailed) return;
  try {
    if (IsSnowStage(stage)) {
      if (!g_SnowReady && HasStencilBuffer()) InitSnowShader();
    } else if (stage == 13 || g_Cleared) {
      if (!g_StereoReady) InitFinalStage();
      g_StereoReady = true;
    }
  } catch (const char* message) {
    // The set-up has released what it had made; its flag stays clear, so the plain path draws.
    g_RenderPathFailed = true;
    ReportGameError(message);
  }
}

void ReleaseStageRenderPath(int stage) {
  g_RenderPathFailed = false;
  if (IsSnowStage(stage)) {
    if (HasStencilBuffer()) ReleaseSnowShader();
  } else if (stage == 13 || g_Cleared) {
    ReleaseFinalStage();
    g_StereoReady = false;
  }
}

void ReleaseAnyRenderPath() {
  g_RenderPathFailed = false;
  ReleaseSnowShader();  // the effect and the targets, which both paths share
  g_StereoReady = false;
}

void ApplyStageResult(int stage, int result) {
  if (result != 1 && result != 2) return;
  delete g_StageLoader;
  g_StageLoader = nullptr;
  if (result == 1) {
    if (stage == 13) {
      g_GameMode = kEndingMode;
      WriteClearRecord();
    } else {
      g_GameMode = 4 + stage;
    }
  } else {
    g_ContinueMode = 3 + stage;
    g_GameMode = kContinueMode;
  }
  ReleaseStageRenderPath(stage);
}

int NextDrawInterval(int interval) {
  switch (interval) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 1;
    default: return interval;
  }
}

int NextViewMode(int viewMode) {
  switch (viewMode) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 0;
    default: return viewMode;
  }
}

int WrapStereoStep(int step) { return step > 3 ? 1 : step; }

bool IsDrawFrame(int frameCount, int drawInterval) { return frameCount % drawInterval == 0; }

void FormatFpsLine(char* out, std::size_t size, float fpsAvg, float loadAvg, int drawInterval) {
  snprintf(out, size, "FPS: %d:%d CPU: %d", static_cast<int>(fpsAvg / drawInterval),
           60 / drawInterval, static_cast<int>(loadAvg * 100));
}

void FormatScreenshotName(char* out, std::size_t size, int number) {
  snprintf(out, size, "sc%06d.bmp", number);
}

int FreeScreenshotNumber(int from) {
  char name[32];
  for (int number = from;; ++number) {
    FormatScreenshotName(name, sizeof name, number);
    // A name that cannot be looked at (a folder without permission) ends the search too: the
    // save then fails and says so.
    if (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) return number;
  }
}

void ReportGameError(const char* message) {
  if (g_SuppressGameErrors) return;
  MessageBoxA(g_hWnd, message, "Error", MB_OK);
  if (MessageBoxA(g_hWnd, "今後エラーメッセージ(Game)の表示を抑制しますか？", "注意", MB_YESNO) ==
      IDYES) {
    g_SuppressGameErrors = true;
  }
}

bool GameMain() {
  bool sceneOpen = false;
  bool drew = false;
  bool failed = false;
  try {
    g_Input.GetStatus();
    if (!StepGameMode()) return true;
    HandleHotKeys();
    if (!g_Paused) g_CharacterSystem->UpdateAll();
    if (g_Input.IsPush(INPUT_V)) ++g_StereoStep;
    g_StereoStep = WrapStereoStep(g_StereoStep);
    if (IsDrawFrame(g_FrameCount, g_DrawInterval)) {
      DrawFrame(sceneOpen);
      drew = true;
    }
  } catch (const char* message) {
    // A scene left open by the failure is closed, unpresented, so the next frame can begin one.
    if (sceneOpen && g_Device) g_Device->EndScene();
    ReportFrameFailure(message);
    // Esc still quits: the step may have thrown before the hot keys were read.
    if (g_Input.IsPush(INPUT_ESC)) g_GameMode = kQuitMode;
    failed = true;
  }
  if (!EndFrame() && !failed) {
    ReportFrameFailure("Failed GameMain KeepFrame");
    failed = true;
  }
  if (drew && !failed) g_FailuresShown.Clear();
  return true;
}
