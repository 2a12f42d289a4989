/*
 * Plays one piece of Ogg Vorbis music through DirectMusic, with a loader and audio path owned by
 * each object and the performance from g_DMusic. Load clears the loader's cache, wraps the file in
 * a COggStream, turns it into m_pSegment and downloads it. Play starts it as a secondary segment
 * on m_pAudioPath, and SetRepeats, SetVolume, IsPlaying and Stop act on that segment, state and
 * path. Stop unloads and frees the segment, so Play does nothing until the next Load.
 */
#include "framework/sound/dmusic_vorbis.h"

#include "framework/sound/dmusic.h"
#include "framework/sound/ogg_stream.h"

namespace {

constexpr DWORD kStartGraceMs = 50;
constexpr int kStopPolls = 1000;
constexpr DWORD kObjectDescSize = 848;  // the platform's size of the object description

template <class T>
void SafeRelease(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

}  // namespace

// Maps 0.0 to 1.0 linearly onto -9600 to 0: 0.25 gives 2400 - 9600 = -7200, and 0.3333 gives
// -6400.03, truncated toward zero to -6400; values above 1.0 come out positive.
LONG MusicVolumeToPathVolume(float volume) { return static_cast<LONG>(volume * 9600.0f - 9600.0f); }

CDMusicVorbis::CDMusicVorbis()
    : m_pSegment(nullptr), m_pSegmentState(nullptr), m_pAudioPath(nullptr), m_pLoader(nullptr), m_StartTime(0) {
  IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
  if (!performance) return;
  try {
    // CoCreateInstance needs COM initialised on the calling thread.
    if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectMusicLoader8,
                                reinterpret_cast<void**>(&m_pLoader)))) {
      m_pLoader = nullptr;
      throw "FAILED CDMusicVorbis::Load CoCreateInstance";
    }
    if (FAILED(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &m_pAudioPath)))
      throw "FAILED CDMusicVorbis::Load CreateStandardAudioPath";
  } catch (const char*) {
    Release();
    throw;
  }
}

CDMusicVorbis::~CDMusicVorbis() {
  try {
    IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
    if (m_pSegment && performance) {
      if (FAILED(m_pSegment->Unload(performance))) throw "FAILED CDMusicVorbis::~CDMusicVorbis Unload";
      Stop();
    }
  } catch (const char*) {
    // A destructor cannot pass the failure on; ReleaseSound stops every piece first.
  }
  // These run after the try, so the interfaces are freed even when Unload or Stop threw.
  SafeRelease(m_pSegmentState);
  SafeRelease(m_pAudioPath);
  SafeRelease(m_pSegment);
  SafeRelease(m_pLoader);
}

void CDMusicVorbis::Load(const char* file) {
  IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
  if (!m_pLoader || !performance) return;
  if (FAILED(m_pLoader->ClearCache(GUID_DirectMusicAllTypes))) throw "FAILED CDMusicVorbis::Load ClearCache";

  auto* stream = new COggStream();
  if (FAILED(stream->OpenA(file))) {
    // Every exit from here on drops the reference made by new, so on success only the loader's
    // references remain.
    stream->Release();
    throw "FAILED CDMusicVorbis::Load LoadA";
  }
  DMUS_OBJECTDESC desc{};
  desc.dwSize = kObjectDescSize;
  // Only class and stream are marked valid, so the loader reads the segment from the stream rather
  // than from a file name.
  desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_STREAM;
  desc.guidClass = CLSID_DirectMusicSegment;
  desc.pStream = stream;

  // The earlier piece is dropped only once the new file has opened; any failure below leaves no
  // piece loaded.
  SafeRelease(m_pSegmentState);
  SafeRelease(m_pSegment);
  if (FAILED(m_pLoader->GetObject(&desc, IID_IDirectMusicSegment8, reinterpret_cast<void**>(&m_pSegment)))) {
    m_pSegment = nullptr;
    stream->Release();
    throw "FAILED CDMusicVorbis::Load GetObject";
  }
  if (FAILED(m_pSegment->Download(performance))) {
    SafeRelease(m_pSegment);
    stream->Release();
    throw "FAILED CDMusicVorbis::Load Download";
  }
  stream->Release();  // the loader keeps what it needs
}

void CDMusicVorbis::Play() {
  IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
  if (!m_pSegment || !performance) return;
  m_StartTime = timeGetTime();
  IDirectMusicSegmentState* state = nullptr;
  // Each Play starts a new instance; the previous state is released below, so only the newest is
  // kept.
  if (FAILED(performance->PlaySegmentEx(m_pSegment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, &state, nullptr,
                                        m_pAudioPath)))
    throw "FAILED CDMusicVorbis::Play PlaySegmentEx";
  SafeRelease(m_pSegmentState);
  HRESULT hr = state->QueryInterface(IID_IDirectMusicSegmentState8, reinterpret_cast<void**>(&m_pSegmentState));
  state->Release();
  if (FAILED(hr)) {
    m_pSegmentState = nullptr;
    throw "FAILED CDMusicVorbis::Play QueryInterface";
  }
}

void CDMusicVorbis::SetVolume(float volume, DWORD durationMs) {
  if (!m_pAudioPath) return;
  if (FAILED(m_pAudioPath->SetVolume(MusicVolumeToPathVolume(volume), durationMs)))
    throw "FAILED CDMusicVorbis::SetVolume SetVolume";
}

void CDMusicVorbis::SetRepeats(DWORD repeats) {
  // Before Load this does nothing, so repeats are set after each Load.
  if (!m_pSegment) return;
  if (FAILED(m_pSegment->SetRepeats(repeats))) throw "FAILED CDMusicVorbis::SetRepeats SetRepeats";
}

bool CDMusicVorbis::IsPlaying() {
  IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
  if (!m_pSegment || !performance) return false;
  if (timeGetTime() - m_StartTime < kStartGraceMs) return true;
  // Asks by segment, not by state, so any instance of this segment still sounding counts.
  HRESULT hr = performance->IsPlaying(m_pSegment, nullptr);
  if (hr == E_POINTER || hr == DMUS_E_NO_MASTER_CLOCK) throw "FAILED CDMusicVorbis::IsPlaying IsPlaying";
  return hr != S_FALSE;
}

void CDMusicVorbis::Stop() {
  IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
  if (!m_pSegment || !performance) return;
  // A piece loaded but never played has no state to stop.
  if (m_pSegmentState && FAILED(performance->StopEx(m_pSegmentState, 0, 0))) throw "FAILED CDMusicVorbis::Stop Stop";
  // Within 50 ms of Play this polls until the grace period ends; after 1000 polls it unloads
  // anyway.
  for (int i = 0; i < kStopPolls && IsPlaying(); ++i) Sleep(1);
  if (FAILED(m_pSegment->Unload(performance))) throw "FAILED CDMusicSound::Stop Release";
  SafeRelease(m_pSegmentState);
  SafeRelease(m_pSegment);
}

void CDMusicVorbis::Release() {
  Stop();
  SafeRelease(m_pAudioPath);
  SafeRelease(m_pSegment);
  SafeRelease(m_pLoader);
}
