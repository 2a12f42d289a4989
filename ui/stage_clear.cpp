// The stage-clear overlay.
#include "ui/stage_clear.h"

#include "common/game_state.h"
#include "framework/sound/sound.h"
#include "ui/game_logo.h"

CStageClear::CStageClear() : m_MusicSlot(-1) {
  SetLife(kStageClearLife);
  try {
    if (g_SoundOn) m_MusicSlot = SafeLoadAndPlayMusic(".\\data\\sound\\clear.ogg", 0, 1.0f);
    new CGameLogo(kGameLogoStageClear, 0);
  } catch (...) {
    // No music left playing; marked dead, so that the base destructor takes the overlay out of
    // the list without reporting a live character's deletion.
    if (g_SoundOn) StopMusic(m_MusicSlot);
    m_Life = 0;
    throw;
  }
}

CStageClear::~CStageClear() {
  if (g_SoundOn) StopMusic(m_MusicSlot);
}
