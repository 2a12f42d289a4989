// One piece of Ogg Vorbis music: the file reaches DirectMusic as a WAVE stream (COggStream)
// through the piece's own loader, and plays as a secondary segment on its own audio path.
#pragma once

#include <dmusici.h>

class CDMusicVorbis {
 public:
  // Creates the loader and the audio path; nothing without a performance. Throws a
  // "FAILED CDMusicVorbis::Load ..." text after releasing what it made.
  CDMusicVorbis();
  ~CDMusicVorbis();
  CDMusicVorbis(const CDMusicVorbis&) = delete;
  CDMusicVorbis& operator=(const CDMusicVorbis&) = delete;

  // Loads a file in place of the piece loaded before. A missing or broken file throws
  // "FAILED CDMusicVorbis::Load LoadA".
  void Load(const char* file);
  void Play();
  // Volume 0.0 to 1.0 (1.0 full, 0.5 is -48 dB, 0.0 silent), reached over `durationMs`.
  void SetVolume(float volume, DWORD durationMs);
  // 0 plays once, 0xFFFFFFFF until stopped.
  void SetRepeats(DWORD repeats);
  // False without a loaded piece; true for 50 ms after Play, then while the performance plays it.
  bool IsPlaying();
  // Stops and unloads the piece (nothing when none is loaded).
  void Stop();
  void Release();

  bool IsLoaded() const { return m_pSegment != nullptr; }

 private:
  IDirectMusicSegment8* m_pSegment;
  IDirectMusicSegmentState8* m_pSegmentState;
  IDirectMusicAudioPath* m_pAudioPath;
  IDirectMusicLoader8* m_pLoader;
  DWORD m_StartTime;
};

// The audio path volume for a music volume: hundredths of a decibel, truncated.
LONG MusicVolumeToPathVolume(float volume);
