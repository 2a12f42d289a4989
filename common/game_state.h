// The game-wide state that the shell and stage play share: the settings from "Config.dat" that
// stage play reads, the main window, the game mode, the lives, the score and the view mode.
// Plain globals that live for the whole run; nothing here is saved.
#pragma once

#include <windows.h>

// Settings, set once from "Config.dat" before the window exists.
extern bool g_SoundOn;
extern bool g_WaterEffectOn;
extern bool g_StencilEffectOn;  // cleared by InitGame on a 16-bit depth buffer

// The main window: owner of the shell's and the stage loader's message boxes.
extern HWND g_hWnd;

extern int g_GameMode;  // 0 start-up, 1 maker logo, 2 opening, 3 title, 4..16 loading of stage
                        // 1..13, 17..29 play of stage 1..13, 30 idle, 31 continue, 32 ending,
                        // 33 quit; the HUD shows g_GameMode - 16 as the stage number
extern int g_ViewMode;  // camera and control mode 0 (behind), 1 (high), 2 (first person); X cycles it
extern int g_Lives;     // 3 when a game or a continue begins; changed by stage play
extern int g_Score;     // kept by stage play; reset when a stage is lost and before the ending

// Adds points to g_Score. The sum stops at the ends of the int range instead of overflowing, so
// no run of points, however long or large, wraps the score round.
void AddScore(int points);
