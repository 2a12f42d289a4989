/*
 * Turns DirectMusic loader requests into DmSegment objects. A file name is resolved to a path, and
 * the decoded wave is looked up in m_waves, a map keyed by that path and guarded by m_lock, before
 * LoadWaveFile is called; the map keeps waves until ClearCache, and segments already made keep
 * their own shared_ptr. A stream description is checked with ReadStreamFormat and the segment
 * takes the stream itself. Each successful request builds a segment and hands it over through
 * Deliver.
 */
#include "compat/dmusic/loader.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "compat/crt/paths.h"
#include "compat/dmusic/segment.h"
#include "compat/dmusic/wave_file.h"

namespace compat {

namespace {

std::string NarrowName(const WCHAR* wide) {
  // The first call, with a null buffer and length -1, returns the size needed including the
  // terminator; failure gives 0 and an empty name.
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::vector<char> text(static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  return std::string(text.data());
}

// Matches the extension case-insensitively: "Theme.MID" lowers to "theme.mid" and ends in ".mid".
bool IsMidiName(const std::string& name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* end : {".mid", ".midi", ".rmi"}) {
    std::string e(end);
    if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

bool IsSegmentInterface(REFIID riid) {
  return riid == IID_IDirectMusicSegment8 || riid == IID_IDirectMusicSegment || riid == IID_IUnknown;
}

// Hands out the segment through the asked interface and drops the creation reference.
HRESULT Deliver(DmSegment* segment, REFIID riid, void** ppv) {
  // Under COM rules a successful QueryInterface adds the caller's reference, so after Release the
  // caller holds the only one; on failure the segment goes away.
  HRESULT hr = segment->QueryInterface(riid, ppv);
  segment->Release();
  return hr;
}

}  // namespace

bool DmLoader::Answers(REFIID riid) const { return riid == IID_IDirectMusicLoader8; }

HRESULT DmLoader::LoadWave(const std::string& name, REFIID riid, void** ppv) {
  if (IsMidiName(name)) {
    std::fprintf(stderr, "sound: %s: MIDI files are not played\n", name.c_str());
    return DMUS_E_UNSUPPORTED_STREAM;
  }
  std::string path = ResolveReadPath(name);
  std::shared_ptr<const WaveData> wave;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_waves.find(path);
    if (found != m_waves.end()) wave = found->second;
  }
  if (!wave) {
    std::string error;
    // Decoded outside the lock; two callers that miss at once both decode, and the last one stored
    // stays.
    wave = LoadWaveFile(path, &error);
    if (!wave) {
      std::fprintf(stderr, "sound: %s\n", error.c_str());
      return DMUS_E_LOADER_FAILEDOPEN;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_waves[path] = wave;
  }
  return Deliver(new DmSegment(std::move(wave)), riid, ppv);
}

HRESULT DmLoader::LoadObjectFromFile(REFGUID rguidClassID, REFIID iidInterfaceID, WCHAR* pwzFilePath,
                                     void** ppObject) {
  if (!ppObject || !pwzFilePath) return E_POINTER;
  *ppObject = nullptr;
  if (rguidClassID != CLSID_DirectMusicSegment || !IsSegmentInterface(iidInterfaceID))
    return DMUS_E_LOADER_FORMATNOTSUPPORTED;
  std::string name = NarrowName(pwzFilePath);
  if (name.empty()) return E_INVALIDARG;
  return LoadWave(name, iidInterfaceID, ppObject);
}

HRESULT DmLoader::GetObject(LPDMUS_OBJECTDESC pDesc, REFIID riid, void** ppv) {
  if (!ppv || !pDesc) return E_POINTER;
  *ppv = nullptr;
  // The class is checked only when the description marks it valid.
  if ((pDesc->dwValidData & DMUS_OBJ_CLASS) && pDesc->guidClass != CLSID_DirectMusicSegment)
    return DMUS_E_LOADER_FORMATNOTSUPPORTED;
  if (!IsSegmentInterface(riid)) return E_NOINTERFACE;
  // A stream wins over a file name when both are flagged.
  if (pDesc->dwValidData & DMUS_OBJ_STREAM) {
    if (!pDesc->pStream) return E_POINTER;
    StreamFormat format;
    if (!ReadStreamFormat(pDesc->pStream, &format)) {
      std::fprintf(stderr, "sound: the stream holds no 16-bit PCM WAVE data\n");
      return DMUS_E_UNSUPPORTED_STREAM;
    }
    return Deliver(new DmSegment(pDesc->pStream, format), riid, ppv);
  }
  if (pDesc->dwValidData & DMUS_OBJ_FILENAME) {
    // Forces a terminator so NarrowName stops inside the fixed-size name buffer.
    pDesc->wszFileName[DMUS_MAX_FILENAME - 1] = 0;
    return LoadWave(NarrowName(pDesc->wszFileName), riid, ppv);
  }
  return DMUS_E_LOADER_FORMATNOTSUPPORTED;
}

// The class GUID is ignored: every cached wave is dropped.
HRESULT DmLoader::ClearCache(REFGUID) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_waves.clear();
  return S_OK;
}

}  // namespace compat
