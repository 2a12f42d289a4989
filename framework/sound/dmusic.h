// The one DirectMusic loader and performance that every sound and piece of music plays through.
#pragma once

#include <dmusici.h>

class CDMusic {
 public:
  // The one instance; the first call arranges for Release to run at exit.
  static CDMusic& GetInstance();

  // Starts COM, creates the loader and the performance and opens the audio. Throws a
  // "FAILED CDMusic::CDMusic ..." text; what was made before the failure stays for Release.
  void Init();
  // Releases the loader and the performance and ends COM; finds nothing the second time.
  void Release();

  IDirectMusicLoader8* GetLoader() const { return m_pLoader; }
  IDirectMusicPerformance8* GetPerformance() const { return m_pPerformance; }

  IDirectMusicLoader8* m_pLoader;
  IDirectMusicPerformance8* m_pPerformance;
  bool m_IsComInitialized;
};

// Static storage, all zero until InitSound sets it up.
extern CDMusic g_DMusic;
