// The shell's globals and their initial values.
#include "game/globals.h"

// Starts the shell drawing every frame at 640 × 480 in full screen, with no clear record, nothing
// loaded or paused, and the red/cyan eye step at 2.
int g_DrawInterval = 1;
int g_ScreenW = 640;
int g_ScreenH = 480;
bool g_Windowed = false;
bool g_Cleared = false;

bool g_Active = false;
bool g_StartFailed = false;

bool g_Paused = false;
int g_ContinueMode = 4;

CCharacterSystem* g_CharacterSystem = nullptr;
CThread* g_StageLoader = nullptr;

bool g_SnowReady = false;
bool g_StereoReady = false;
int g_StereoStep = 2;
bool g_SuppressGameErrors = false;
int g_FrameCount = 0;
bool g_ShowFps = false;
int g_ScreenshotNo = 0;
