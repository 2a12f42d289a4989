// The game-wide state of the shell: its settings from "Config.dat", the window's activity and
// the frame driver's own words, beside what it shares with stage play (common/game_state.h).
// Plain globals that live for the whole run; nothing here is saved.
#pragma once

#include <windows.h>

#include "common/game_state.h"

class CCharacterSystem;
class CThread;

// Settings, set once from "Config.dat" before the window exists.
extern int g_DrawInterval;      // draw every 1st, 2nd or 4th frame (F1 cycles it)
extern int g_ScreenW;           // 640 or 320
extern int g_ScreenH;           // 480 or 240
extern bool g_Windowed;
extern bool g_Cleared;          // the clear record existed at start and is not ignored

// The window.
extern bool g_Active;       // frames run only while the window is active
extern bool g_StartFailed;  // InitGame failed: the run ends with a failure status

// Game state.
extern bool g_Paused;
extern int g_ContinueMode;  // the loading mode that a chosen continue resumes

// The character system: created by InitGame, deleted by EndGame.
extern CCharacterSystem* g_CharacterSystem;
// The loader of the stage being loaded or played (a CStageLoadThread); null between stages.
extern CThread* g_StageLoader;

// The frame driver's own words.
extern bool g_SnowReady;           // the snow render path is set up
extern bool g_StereoReady;         // the red/cyan render path is set up
extern int g_StereoStep;           // eye-separation step of the red/cyan path, 1..3 (V key)
extern bool g_SuppressGameErrors;  // the player chose to silence frame errors
extern int g_FrameCount;           // frames ended normally since start
extern bool g_ShowFps;             // F2
extern int g_ScreenshotNo;         // number of the next "sc%06d.bmp"
