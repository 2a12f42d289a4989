// The stage-clear overlay.
#include "game/screens/stage_clear.h"

#include "framework/sound/sound.h"
#include "game/globals.h"
#include "game/screens/game_logo.h"

CStageClear::CStageClear() : m_MusicSlot(-1) {
  SetLife(kStageClearLife);
  if (g_SoundOn) m_MusicSlot = LoadAndPlayMusic(".\\data\\sound\\clear.ogg", 0, 1.0f);
  new CGameLogo(kGameLogoStageClear, 0);
}

CStageClear::~CStageClear() {
  // The slot is filled only with sound on. Otherwise it stays -1 and StopMusic is not called with
  // it.
  if (g_SoundOn) StopMusic(m_MusicSlot);
}
