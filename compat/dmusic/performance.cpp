/*
 * Turns the performance's DirectMusic calls into calls on the shared Mixer. InitAudio opens the
 * mixer's device and may create a default audio path. CloseDown stops every voice, releases that
 * path and closes the device, and the destructor runs it too. Plays, stops and queries act on
 * whatever concrete object they are given: a segment state stands for one voice, a segment for its
 * id, and an audio path for its gain. m_open holds the state between the two, and most calls
 * answer DMUS_E_NOT_INIT or similar before InitAudio.
 */
#include "compat/dmusic/performance.h"

#include <cstdio>
#include <string>

#include "compat/dmusic/segment.h"

namespace compat {

DmPerformance::~DmPerformance() { CloseDown(); }

bool DmPerformance::Answers(REFIID riid) const { return riid == IID_IDirectMusicPerformance8; }

HRESULT DmPerformance::InitAudio(IDirectMusic**, IDirectSound**, HWND, DWORD dwDefaultPathType, DWORD, DWORD,
                                 DMUS_AUDIOPARAMS*) {
  // Refused so that the mixer's Open is not counted twice; each successful Open is paired with the
  // one Close in CloseDown.
  if (m_open) return DMUS_E_ALREADY_INITED;
  std::string error;
  if (!Mixer::Instance().Open(&error)) {
    // The game reports the failure in its own words; the reason is for whoever runs it.
    std::fprintf(stderr, "sound: %s\n", error.c_str());
    return DMUS_E_AUDIO_DEVICE;
  }
  m_open = true;
  // A type of 0 asks for no default path; plays then need an explicit path, and
  // GetDefaultAudioPath answers E_FAIL.
  if (dwDefaultPathType != 0) m_defaultPath = new DmAudioPath(dwDefaultPathType, TRUE);
  return S_OK;
}

HRESULT DmPerformance::PlaySegmentEx(IUnknown* pSource, WCHAR*, IUnknown*, DWORD, LONGLONG,
                                     IDirectMusicSegmentState** ppSegmentState, IUnknown*, IUnknown* pAudioPath) {
  // Cleared first so that every failure below leaves the caller holding null.
  if (ppSegmentState) *ppSegmentState = nullptr;
  if (!m_open) return DMUS_E_NOT_INIT;
  auto* segment = dynamic_cast<DmSegment*>(pSource);
  if (!segment) return E_INVALIDARG;
  DmAudioPath* path = pAudioPath ? dynamic_cast<DmAudioPath*>(pAudioPath) : m_defaultPath;
  if (!path) return E_INVALIDARG;
  std::uint64_t voice = segment->Start(path->Gain());
  if (voice == 0) return E_FAIL;
  // The state keeps only this voice, so stopping it ends this one play and not the segment's other
  // voices.
  if (ppSegmentState) *ppSegmentState = new DmSegmentState(segment, voice);
  return S_OK;
}

HRESULT DmPerformance::StopEx(IUnknown* pObjectToStop, LONGLONG, DWORD) {
  if (!pObjectToStop) return E_POINTER;
  Mixer& mixer = Mixer::Instance();
  if (auto* state = dynamic_cast<DmSegmentState*>(pObjectToStop)) {
    mixer.StopVoice(state->Voice());
  } else if (auto* segment = dynamic_cast<DmSegment*>(pObjectToStop)) {
    mixer.StopSegment(segment->Id());
  } else if (auto* path = dynamic_cast<DmAudioPath*>(pObjectToStop)) {
    mixer.StopPath(path->Gain());
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT DmPerformance::Stop(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegmentState, MUSIC_TIME,
                            DWORD) {
  Mixer& mixer = Mixer::Instance();
  // With neither object given, every voice on every path is stopped.
  if (!pSegment && !pSegmentState) {
    if (m_open) mixer.StopAll();
    return S_OK;
  }
  // Both may be given, and each is stopped.
  if (auto* state = dynamic_cast<DmSegmentState*>(pSegmentState)) mixer.StopVoice(state->Voice());
  if (auto* segment = dynamic_cast<DmSegment*>(pSegment)) mixer.StopSegment(segment->Id());
  return S_OK;
}

HRESULT DmPerformance::IsPlaying(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegState) {
  if (!pSegment && !pSegState) return E_POINTER;
  if (!m_open) return DMUS_E_NO_MASTER_CLOCK;
  Mixer& mixer = Mixer::Instance();
  // When both are given, the state decides and the segment is not looked at.
  if (pSegState) {
    auto* state = dynamic_cast<DmSegmentState*>(pSegState);
    if (!state) return E_INVALIDARG;
    return mixer.IsVoicePlaying(state->Voice()) ? S_OK : S_FALSE;
  }
  auto* segment = dynamic_cast<DmSegment*>(pSegment);
  if (!segment) return E_INVALIDARG;
  return mixer.IsSegmentPlaying(segment->Id()) ? S_OK : S_FALSE;
}

HRESULT DmPerformance::CloseDown() {
  if (!m_open) return S_OK;
  // Voices are stopped before the path goes and the device closes, so nothing still plays on a
  // released path.
  Mixer::Instance().StopAll();
  if (m_defaultPath) m_defaultPath->Release();
  m_defaultPath = nullptr;
  Mixer::Instance().Close();
  m_open = false;
  return S_OK;
}

HRESULT DmPerformance::CreateStandardAudioPath(DWORD dwType, DWORD, BOOL fActivate,
                                               IDirectMusicAudioPath** ppNewPath) {
  if (!ppNewPath) return E_POINTER;
  *ppNewPath = nullptr;
  if (!m_open) return DMUS_E_NOT_INIT;
  *ppNewPath = new DmAudioPath(dwType, fActivate);
  return S_OK;
}

HRESULT DmPerformance::GetDefaultAudioPath(IDirectMusicAudioPath** ppAudioPath) {
  if (!ppAudioPath) return E_POINTER;
  *ppAudioPath = m_defaultPath;
  // The out pointer is already null here; E_FAIL means open without a default path, and
  // DMUS_E_NOT_INIT means before InitAudio or after CloseDown.
  if (!m_defaultPath) return m_open ? E_FAIL : DMUS_E_NOT_INIT;
  m_defaultPath->AddRef();
  return S_OK;
}

}  // namespace compat
