/*
 * Plays one sound effect through DirectMusic on a 3D audio path owned by each object, using the
 * performance and loader held by g_DMusic. The constructor builds the path and sets its listener
 * and buffer. Play loads a file into m_pSegment, downloads it and starts it as a secondary
 * segment, keeping its state in m_pSegmentState. IsPlaying, Stop and SetVolume then act on that
 * segment, state and path. Play throws unless Stop has cleared the previous segment, and Release,
 * which the destructor also runs, stops before freeing the interfaces.
 */
#include "framework/sound/dmusic_sound.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "framework/sound/dmusic.h"
#include "framework/sound/sound_message.h"

namespace {

constexpr DWORD kStartGraceMs = 50;  // a sound counts as playing this long after its start
constexpr int kStopPolls = 1000;     // 1 ms waits for a stopped sound to report it

template <class T>
void SafeRelease(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

// Compares the last three characters without case, so "x.MID" and "x.mid" match, as does any name
// ending in "mid"; a name shorter than three characters never matches.
bool IsMidiName(const char* file) {
  std::size_t length = std::strlen(file);
  return length >= 3 && strcasecmp(file + length - 3, "mid") == 0;
}

}  // namespace

CDMusicSound::CDMusicSound()
    : m_pAudioPath(nullptr),
      m_pListener(nullptr),
      m_ListenerParams{},
      m_p3DBuffer(nullptr),
      m_BufferParams{},
      m_pSegment(nullptr),
      m_pSegmentState(nullptr),
      m_StartTime(0),
      m_IsPrimary(true) {
  IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
  // With no performance every pointer stays null, so Play, Stop and SetVolume later return without
  // doing anything.
  if (!performance) return;
  try {
    if (FAILED(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &m_pAudioPath)))
      throw "FAILED CDMusicSound::CDMusicSound CreateStandardAudioPath";
    if (FAILED(m_pAudioPath->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_PRIMARY_BUFFER, 0, GUID_All_Objects, 0,
                                             IID_IDirectSound3DListener, reinterpret_cast<void**>(&m_pListener))))
      throw "FAILED CDMusicSound::CDMusicSound GetObjectInPath(Listener)";
    m_ListenerParams.dwSize = 64;
    m_ListenerParams.vPosition = {0.0f, 0.0f, 0.0f};
    m_ListenerParams.vVelocity = {0.0f, 0.0f, 0.0f};
    m_ListenerParams.vOrientFront = {0.0f, 0.0f, 1.0f};
    m_ListenerParams.vOrientTop = {0.0f, 1.0f, 0.0f};
    m_ListenerParams.flDistanceFactor = 1.0f;
    m_ListenerParams.flRolloffFactor = 1.0f;
    m_ListenerParams.flDopplerFactor = 1.0f;
    if (FAILED(m_pListener->SetAllParameters(&m_ListenerParams, DS3D_IMMEDIATE)))
      throw "FAILED CDMusicSound::CDMusicSound SetAllParameters(Listener)";
    if (FAILED(m_pAudioPath->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_All_Objects, 0,
                                             IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_p3DBuffer))))
      throw "FAILED CDMusicSound::CDMusicSound GetObjectInPath(3DBuffer)";
    m_BufferParams.dwSize = 64;
    m_BufferParams.vPosition = {0.0f, 0.0f, 0.0f};
    m_BufferParams.vVelocity = {0.0f, 0.0f, 0.0f};
    m_BufferParams.dwInsideConeAngle = 90;
    m_BufferParams.dwOutsideConeAngle = 180;
    m_BufferParams.vConeOrientation = {0.0f, 0.0f, 0.001f};
    m_BufferParams.lConeOutsideVolume = 0;
    m_BufferParams.flMinDistance = 1.0f;
    m_BufferParams.flMaxDistance = 1000000000.0f;
    m_BufferParams.dwMode = DS3DMODE_HEADRELATIVE;
    if (FAILED(m_p3DBuffer->SetAllParameters(&m_BufferParams, DS3D_IMMEDIATE)))
      throw "FAILED CDMusicSound::CDMusicSound SetAllParameters(3DBuffer)";
  } catch (const char*) {
    // SafeRelease skips null pointers, so this frees exactly what was obtained before whichever
    // step failed.
    Release();
    throw;
  }
}

CDMusicSound::~CDMusicSound() {
  try {
    Release();
  } catch (const char*) {
    // A destructor cannot pass the failure on; ReleaseSound releases explicitly and reports.
  }
}

void CDMusicSound::ReleaseSegment() {
  IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
  if (m_pSegment && performance) m_pSegment->Unload(performance);
  SafeRelease(m_pSegmentState);
  SafeRelease(m_pSegment);
}

void CDMusicSound::Play(const char* file, DWORD repeats) {
  IDirectMusicLoader8* loader = g_DMusic.GetLoader();
  IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
  if (!loader || !performance) return;
  // A caller must Stop before playing again; a failed play clears the segment itself.
  if (m_pSegment) throw "FAILED CDMusicSound::PlaySub pDMusicSegment is already initialized";
  m_IsPrimary = false;
  m_StartTime = timeGetTime();

  WCHAR wideName[MAX_PATH];
  // A null name, or one that fails to convert, becomes an empty wide string; the error text then
  // shows the original name or "".
  if (!file || MultiByteToWideChar(CP_ACP, 0, file, -1, wideName, MAX_PATH) == 0) wideName[0] = 0;
  if (FAILED(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, wideName,
                                        reinterpret_cast<void**>(&m_pSegment)))) {
    m_pSegment = nullptr;
    throw FormatSoundMessage("FAILED CDMusicSound::PlaySub LoadObjectFromFile[%s]", file ? file : "");
  }
  try {
    if (IsMidiName(file)) {
      if (FAILED(m_pSegment->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, DMUS_SEG_ALLTRACKS, 0, nullptr)))
        throw "FAILED CDMusicSound::PlaySub SetParam";
      // A MIDI file plays on the performance's default path instead of the 3D path made in the
      // constructor, which is released here; SetVolume then acts on that default path.
      SafeRelease(m_pAudioPath);
      if (FAILED(performance->GetDefaultAudioPath(&m_pAudioPath)))
        throw "FAILED CDMusicSound::PlaySub CreateStandardAudioPath";
    }
    if (FAILED(m_pSegment->Download(performance))) throw "FAILED CDMusicSound::PlaySub Download";
    if (FAILED(m_pSegment->SetRepeats(repeats))) throw "CDMusicSound::PlaySub SetRepeats";

    IDirectMusicSegmentState* state = nullptr;
    if (FAILED(performance->PlaySegmentEx(m_pSegment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, &state, nullptr,
                                          m_pAudioPath)))
      throw "FAILED CDMusicSound::PlaySegment PlaySegmentEx";
    // PlaySegmentEx hands back the older state interface; it is queried for the version 8
    // interface and then released, so only m_pSegmentState keeps a reference.
    SafeRelease(m_pSegmentState);
    HRESULT hr = state->QueryInterface(IID_IDirectMusicSegmentState8, reinterpret_cast<void**>(&m_pSegmentState));
    state->Release();
    if (FAILED(hr)) {
      m_pSegmentState = nullptr;
      throw "FAILED CDMusicSound::PlaySegment QueryInterface";
    }
    MUSIC_TIME length = 0;
    if (FAILED(m_pSegment->GetLength(&length))) throw "FAILED CDMusicSound::PlaySegment GetLength";
    // A reported length of 1 is replaced by 0x7FFFFFFF, the largest positive MUSIC_TIME.
    if (length == 1 && FAILED(m_pSegment->SetLength(0x7FFFFFFF)))
      throw "FAILED CDMusicSound::PlaySegment SetLength";
  } catch (const char*) {
    // Without this the effect would keep a segment it can never play again.
    if (m_pSegmentState) performance->StopEx(m_pSegmentState, 0, 0);
    // ReleaseSegment ignores a failed Unload, so the error rethrown is always the one that got
    // here.
    ReleaseSegment();
    throw;
  }
}

bool CDMusicSound::IsPlaying() {
  IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
  if (!performance || !m_pSegmentState) return false;
  // Unsigned subtraction stays right across the wrap of timeGetTime: a start of 4294967290 and a
  // now of 20 give 26, under 50, so true.
  if (timeGetTime() - m_StartTime < kStartGraceMs) return true;
  HRESULT hr = performance->IsPlaying(nullptr, m_pSegmentState);
  if (hr == S_OK) return true;
  if (hr == S_FALSE) return false;
  // Only these two codes throw; any other failure code counts as still playing.
  if (hr == E_POINTER || hr == DMUS_E_NO_MASTER_CLOCK) throw "FAILED CDMusicSound::IsPlaying IsPlaying";
  return true;
}

void CDMusicSound::SetVolume(long volume, DWORD duration) {
  if (!m_pAudioPath) return;
  if (FAILED(m_pAudioPath->SetVolume(static_cast<LONG>(volume), duration)))
    throw "FAILED CDMusicSound::SetVolume SetVolume";
}

void CDMusicSound::Stop() {
  IDirectMusicPerformance8* performance = g_DMusic.GetPerformance();
  if (!performance || !m_pSegment || !m_pSegmentState) return;
  if (FAILED(performance->StopEx(m_pSegmentState, 0, 0))) throw "FAILED CDMusicSound::Stop Stop";
  // IsPlaying is true for 50 ms from the time taken in Play, so a Stop right after Play polls at
  // least until then; after 1000 polls it unloads whether or not the sound has ended.
  for (int i = 0; i < kStopPolls && IsPlaying(); ++i) Sleep(1);
  // Unlike ReleaseSegment, a failed Unload throws here and leaves both pointers held.
  if (FAILED(m_pSegment->Unload(performance))) throw "FAILED CDMusicSound::Stop Release";
  SafeRelease(m_pSegmentState);
  SafeRelease(m_pSegment);
}

void CDMusicSound::Release() {
  Stop();
  SafeRelease(m_pListener);
  SafeRelease(m_p3DBuffer);
  SafeRelease(m_pAudioPath);
  // These free a segment that Stop returned early on, for instance with the performance gone; it
  // is released without being unloaded.
  SafeRelease(m_pSegmentState);
  SafeRelease(m_pSegment);
}
