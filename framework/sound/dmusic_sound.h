// One sound effect: a WAVE file played as a secondary segment on the effect's own 3D audio path.
#pragma once

#include <dmusici.h>

class CDMusicSound {
 public:
  // Creates the audio path and sets its listener and 3D buffer to neutral values (the sound
  // sits at the listener's head). Without a performance the object stays silent. Throws a
  // "FAILED CDMusicSound::CDMusicSound ..." text after releasing what it made.
  CDMusicSound();
  ~CDMusicSound();
  CDMusicSound(const CDMusicSound&) = delete;
  CDMusicSound& operator=(const CDMusicSound&) = delete;

  // Loads and starts a file; repeats 0 plays once, 0xFFFFFFFF until stopped. A play that fails
  // after loading releases what it loaded, so the effect can play again.
  void Play(const char* file, DWORD repeats);
  // True for the first 50 ms after a start, then while the performance plays it.
  bool IsPlaying();
  // Volume in hundredths of a decibel over `duration` milliseconds.
  void SetVolume(long volume, DWORD duration);
  // Stops at once, waits until the sound has stopped (at most about a second), then unloads.
  void Stop();
  void Release();

 private:
  void ReleaseSegment();

  IDirectMusicAudioPath* m_pAudioPath;
  IDirectSound3DListener* m_pListener;
  DS3DLISTENER m_ListenerParams;
  IDirectSound3DBuffer* m_p3DBuffer;
  DS3DBUFFER m_BufferParams;
  IDirectMusicSegment8* m_pSegment;
  IDirectMusicSegmentState8* m_pSegmentState;
  DWORD m_StartTime;
  bool m_IsPrimary;
};
