// The shared globals and their initial values.
#include "common/game_state.h"

bool g_SoundOn = true;
bool g_WaterEffectOn = true;
bool g_StencilEffectOn = true;

HWND g_hWnd = nullptr;

int g_GameMode = 0;
int g_ViewMode = 0;
int g_Lives = 3;
int g_Score = 0;
