/*
 * Holds the fixed arrays of effect players and music players and the switch that turns all sound
 * off. InitSound sets up the DirectMusic singleton and then creates every slot object;
 * ReleaseSound frees the slots and then releases the singleton. Failures arrive as thrown C
 * strings. The effect functions, InitSound, ReleaseSound and the Safe functions catch and show
 * them, while LoadMusic, PlayMusic and StopMusic let them reach the caller. An effect failure is
 * shown only on its first occurrence in a run, and InitSound resets that memory.
 */
#include "framework/sound/sound.h"

#include "framework/platform/shown_once.h"
#include "framework/sound/dmusic.h"
#include "framework/sound/dmusic_sound.h"
#include "framework/sound/dmusic_vorbis.h"

bool g_SoundSystemOn = true;
HWND g_SoundWnd = nullptr;
CDMusicSound* g_EffectSlots[kEffectSlotCount] = {};
CDMusicVorbis* g_MusicSlots[kMusicSlotCount] = {};

namespace {

// Before InitSound sets g_SoundWnd the box has no owner window.
void ShowSoundError(const char* message) { MessageBoxA(g_SoundWnd, message, "Error", MB_OK); }

// True only for a slot in range that holds an object, so a -1 from LoadMusic is ignored by the
// functions that test it.
bool IsMusicSlot(int slot) { return slot >= 0 && slot < kMusicSlotCount && g_MusicSlots[slot]; }

// An effect is played again and again (every shot, every footstep), and one whose file cannot be
// loaded fails each time: its message is shown once in a run, not with every play, where each box
// would stop the game.
CShownOnce g_EffectFailuresShown;

void ShowEffectError(const char* message) {
  if (g_EffectFailuresShown.First(message)) ShowSoundError(message);
}

}  // namespace

void InitSound(HWND window) {
  try {
    g_SoundWnd = window;
    g_EffectFailuresShown.Clear();
    // The slots are emptied before DirectMusic is set up, so a throw leaves only slots that were
    // built, and ReleaseSound skips the empty ones.
    for (auto& slot : g_EffectSlots) slot = nullptr;
    for (auto& slot : g_MusicSlots) slot = nullptr;
    CDMusic::GetInstance().Init();
    for (auto& slot : g_EffectSlots) slot = new CDMusicSound();
    for (auto& slot : g_MusicSlots) slot = new CDMusicVorbis();
  } catch (const char* message) {
    ShowSoundError(message);
    // Nothing in the sound functions sets this back to true.
    g_SoundSystemOn = false;
  }
}

int FindFreeEffectSlot() {
  if (!g_SoundSystemOn) return -1;
  // Slot 0 is never handed out here, though StopEffect accepts it.
  for (int slot = 1; slot < kEffectSlotCount; ++slot) {
    CDMusicSound* sound = g_EffectSlots[slot];
    if (sound && !sound->IsPlaying()) {
      sound->Stop();
      return slot;
    }
  }
  return -1;
}

int PlayEffect(const char* file, DWORD repeats, long volume) {
  if (!g_SoundSystemOn) return -1;
  try {
    int slot = FindFreeEffectSlot();
    if (slot < 0) return -1;
    // If Play throws, the slot is not returned and its volume is not set.
    g_EffectSlots[slot]->Play(file, repeats);
    g_EffectSlots[slot]->SetVolume(volume, 0);
    return slot;
  } catch (const char* message) {
    ShowEffectError(message);
    return -1;
  }
}

bool StopEffect(int slot) {
  // With sound off there is nothing to stop, which counts as success.
  if (!g_SoundSystemOn) return true;
  if (slot < 0 || slot >= kEffectSlotCount) return false;
  try {
    if (g_EffectSlots[slot]) g_EffectSlots[slot]->Stop();
  } catch (const char* message) {
    ShowSoundError(message);
    return false;
  }
  return true;
}

int LoadMusic(const char* file) {
  if (!g_SoundSystemOn) return -1;
  for (int slot = 0; slot < kMusicSlotCount; ++slot) {
    // Load may throw to the caller, and then no slot is returned.
    if (g_MusicSlots[slot] && !g_MusicSlots[slot]->IsPlaying()) {
      g_MusicSlots[slot]->Load(file);
      return slot;
    }
  }
  return -1;
}

void PlayMusic(int slot, DWORD repeats, float volume) {
  if (!g_SoundSystemOn || !IsMusicSlot(slot)) return;
  // Repeats and volume are set before Play starts the piece.
  g_MusicSlots[slot]->SetRepeats(repeats);
  g_MusicSlots[slot]->SetVolume(volume, 0);
  g_MusicSlots[slot]->Play();
}

int LoadAndPlayMusic(const char* file, DWORD repeats, float volume) {
  int slot = LoadMusic(file);
  PlayMusic(slot, repeats, volume);
  return slot;
}

int SafeLoadMusic(const char* file) {
  try {
    return LoadMusic(file);
  } catch (const char* message) {
    ShowSoundError(message);
    return -1;
  }
}

bool SafePlayMusic(int slot, DWORD repeats, float volume) {
  try {
    PlayMusic(slot, repeats, volume);
    return true;
  } catch (const char* message) {
    ShowSoundError(message);
    // The piece was reported; a failure to stop it again would only repeat that.
    try {
      StopMusic(slot);
    } catch (const char*) {
    }
    // A failed play always ends with false, whether or not the stop succeeded.
    return false;
  }
}

int SafeLoadAndPlayMusic(const char* file, DWORD repeats, float volume) {
  int slot = SafeLoadMusic(file);
  // Play is not tried without a slot.
  if (slot < 0) return -1;
  return SafePlayMusic(slot, repeats, volume) ? slot : -1;
}

void StopMusic(int slot) {
  if (!g_SoundSystemOn || !IsMusicSlot(slot)) return;
  g_MusicSlots[slot]->Stop();
}

void SetMusicVolume(int slot, float volume, DWORD fadeMs) {
  if (!g_SoundSystemOn || !IsMusicSlot(slot)) return;
  g_MusicSlots[slot]->SetVolume(volume, fadeMs);
}

void ReleaseSound() {
  try {
    for (auto& slot : g_MusicSlots) {
      if (!slot) continue;
      // Music slots go first, then effect slots, then the DirectMusic singleton they were built
      // on. A throw skips every later step.
      slot->Stop();
      delete slot;
      slot = nullptr;
    }
    for (auto& slot : g_EffectSlots) {
      if (!slot) continue;
      slot->Release();
      delete slot;
      slot = nullptr;
    }
    CDMusic::GetInstance().Release();
  } catch (const char* message) {
    ShowSoundError(message);
  }
}
