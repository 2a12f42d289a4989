// "Config.dat": seven whitespace-separated integers: frame skip (0, 1, 2), low resolution,
// windowed, sound off, water effect off, stencil effects off, ignore the clear record.
#include "game/config.h"

#include <cstdio>

#include "game/globals.h"

namespace {

// The most of the file that is read: seven numbers take a few dozen bytes, and a file of one
// endless number must not make the reader hold it all, as a formatted read from the file would.
constexpr std::size_t kReadLimit = 1024;

void ApplyField(int field, int value) {
  switch (field) {
    case 0:
      if (value == 0) g_DrawInterval = 1;
      else if (value == 1) g_DrawInterval = 2;
      else if (value == 2) g_DrawInterval = 4;
      break;
    case 1:
      if (value == 0) {
        g_ScreenW = 640;
        g_ScreenH = 480;
      } else {
        g_ScreenW = 320;
        g_ScreenH = 240;
      }
      break;
    case 2:
      if (value != 0) g_Windowed = true;
      break;
    case 3:
      g_SoundOn = value == 0;
      break;
    case 4:
      g_WaterEffectOn = value == 0;
      break;
    case 5:
      g_StencilEffectOn = value == 0;
      break;
    case 6:
      if (value != 0) {
        g_Cleared = false;
      } else if (FILE* record = fopen("clear.dat", "rt")) {
        g_Cleared = true;
        fclose(record);
      } else {
        g_Cleared = false;
      }
      break;
  }
}

}  // namespace

bool ReadConfig() {
  FILE* file = fopen("Config.dat", "rt");
  if (!file) {
    MessageBoxA(nullptr, "Config.datが読み込めません。デフォルト設定で起動します。", "Error!!",
                MB_ICONEXCLAMATION | MB_OK);
    return false;
  }
  char text[kReadLimit + 1];
  const std::size_t size = fread(text, 1, kReadLimit, file);
  fclose(file);
  text[size] = '\0';
  int fields[7] = {};
  int read = sscanf(text, "%d %d %d %d %d %d %d\n", &fields[0], &fields[1], &fields[2], &fields[3],
                    &fields[4], &fields[5], &fields[6]);
  // A short file sets what it holds; the settings of the missing fields keep their values.
  for (int i = 0; i < read; ++i) ApplyField(i, fields[i]);
  return true;
}
