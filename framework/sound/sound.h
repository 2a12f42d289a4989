// The game's sound functions: 20 sound-effect slots (1 to 19 handed out) and 2 music slots.
// Callers test g_SoundOn first; these functions test only g_SoundSystemOn, which a failed
// InitSound clears for the rest of the run.
#pragma once

#include <windows.h>

class CDMusicSound;
class CDMusicVorbis;

constexpr int kEffectSlotCount = 20;
constexpr int kMusicSlotCount = 2;

extern bool g_SoundSystemOn;
extern HWND g_SoundWnd;  // owner of the sound error boxes
extern CDMusicSound* g_EffectSlots[kEffectSlotCount];
extern CDMusicVorbis* g_MusicSlots[kMusicSlotCount];

// Sets up DirectMusic and the slots. A failure is shown in an "Error" box and turns sound off.
void InitSound(HWND window);
// Plays a WAVE file on a free effect slot at `volume` hundredths of a decibel; repeats 0 plays
// once, 0xFFFFFFFF (-1) until StopEffect. Returns the slot (1 to 19), or -1 when sound is off,
// every slot plays, or the play failed (shown in an "Error" box).
int PlayEffect(const char* file, DWORD repeats, long volume);
// Stops a slot's sound. True when sound is off; false for a slot outside 0 to 19 or a failure.
bool StopEffect(int slot);
// The first effect slot from 1 to 19 that plays nothing, stopped (which unloads what it held);
// -1 when sound is off or all 19 play.
int FindFreeEffectSlot();
// Loads an Ogg Vorbis file into the first of the music slots 0 and 1 that is not playing; -1
// when sound is off or both play. The music functions throw their failures to the caller.
int LoadMusic(const char* file);
void PlayMusic(int slot, DWORD repeats, float volume);
int LoadAndPlayMusic(const char* file, DWORD repeats, float volume);
void StopMusic(int slot);
// The same for screens and stages, which play on without their music: a failure is shown once in
// an "Error" box and gives no slot (-1), so the caller is not retried frame after frame. A slot
// whose play failed is stopped again, which frees it for the next load; SafePlayMusic then
// gives false.
int SafeLoadMusic(const char* file);
bool SafePlayMusic(int slot, DWORD repeats, float volume);
int SafeLoadAndPlayMusic(const char* file, DWORD repeats, float volume);
// Moves a music slot's volume (0.0 to 1.0) over `fadeMs` milliseconds.
void SetMusicVolume(int slot, float volume, DWORD fadeMs);
// Stops and frees everything; a failure is shown in an "Error" box.
void ReleaseSound();
