// The shared globals and their initial values.
#include "common/game_state.h"

#include <algorithm>
#include <climits>

bool g_SoundOn = true;
bool g_WaterEffectOn = true;
bool g_StencilEffectOn = true;

HWND g_hWnd = nullptr;

int g_GameMode = 0;
int g_ViewMode = 0;
int g_Lives = 3;
int g_Score = 0;

void AddScore(int points) {
  // Summed in long long, two ints always add exactly; for example, INT_MAX plus 5 clamps back to
  // INT_MAX instead of wrapping.
  const long long sum = static_cast<long long>(g_Score) + points;
  g_Score = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}
