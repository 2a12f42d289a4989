// The performance: owns the mixer's audio device between InitAudio and CloseDown, creates audio
// paths and plays segments on them. Every play is a secondary segment: an independent voice.
#pragma once

#include "compat/dmusic/audio_path.h"
#include "compat/win32/com_object.h"
#include "compat/dmusic/dmusic_api.h"

namespace compat {

class DmPerformance final : public ComObject<IDirectMusicPerformance8> {
 public:
  DmPerformance() = default;
  // Runs CloseDown, so a performance released without it still closes the mixer's device.
  ~DmPerformance() override;

  HRESULT InitAudio(IDirectMusic** ppDirectMusic, IDirectSound** ppDirectSound, HWND hWnd, DWORD dwDefaultPathType,
                    DWORD dwPChannelCount, DWORD dwFlags, DMUS_AUDIOPARAMS* pParams) override;
  HRESULT PlaySegmentEx(IUnknown* pSource, WCHAR* pwzSegmentName, IUnknown* pTransition, DWORD dwFlags,
                        LONGLONG i64StartTime, IDirectMusicSegmentState** ppSegmentState, IUnknown* pFrom,
                        IUnknown* pAudioPath) override;
  HRESULT StopEx(IUnknown* pObjectToStop, LONGLONG i64StopTime, DWORD dwFlags) override;
  HRESULT Stop(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegmentState, MUSIC_TIME mtTime,
               DWORD dwFlags) override;
  HRESULT IsPlaying(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegState) override;
  HRESULT CloseDown() override;
  HRESULT CreateStandardAudioPath(DWORD dwType, DWORD dwPChannelCount, BOOL fActivate,
                                  IDirectMusicAudioPath** ppNewPath) override;
  HRESULT GetDefaultAudioPath(IDirectMusicAudioPath** ppAudioPath) override;

 private:
  bool Answers(REFIID riid) const override;

  // True from a successful InitAudio until CloseDown; it keeps the mixer's Open and Close paired.
  bool m_open = false;
  // The performance's own reference, created by InitAudio and released in CloseDown;
  // GetDefaultAudioPath adds a reference for each caller.
  DmAudioPath* m_defaultPath = nullptr;
};

}  // namespace compat
