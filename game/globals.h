// The game-wide state of the shell: settings from "Config.dat", the window, the game mode and
// what the shell and stage play share (lives, score, view mode).
#pragma once

#include <windows.h>

// Settings, set once from "Config.dat" before the window exists.
extern int g_DrawInterval;  // draw every 1st, 2nd or 4th frame (F1 cycles it)
extern int g_ScreenW;       // 640 or 320
extern int g_ScreenH;       // 480 or 240
extern bool g_Windowed;
extern bool g_SoundOn;
extern bool g_WaterEffectOn;
extern bool g_StencilEffectOn;
extern bool g_Cleared;  // the clear record exists and is not ignored

// The window.
extern HWND g_hWnd;
extern bool g_Active;  // frames run only while the window is active

// Game state.
extern int g_GameMode;      // 0 start-up ... 33 quit
extern int g_ContinueMode;  // the mode a continue returns to
extern bool g_Paused;
extern int g_Lives;
extern int g_Score;
extern int g_ViewMode;  // 0, 1, 2; cycled by X
