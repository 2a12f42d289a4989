#include "compat/dmusic/segment.h"

#include <algorithm>
#include <atomic>

namespace compat {

namespace {

std::uint64_t NextSegmentId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

// Music time runs at 768 ticks a quarter note and 120 quarter notes a minute.
MUSIC_TIME MusicTimeOfFrames(std::uint64_t frames, int rate) {
  std::uint64_t ticks = rate > 0 ? frames * 1536 / static_cast<std::uint64_t>(rate) : 0;
  return static_cast<MUSIC_TIME>(std::clamp<std::uint64_t>(ticks, 1, 0x7FFFFFFF));
}

}  // namespace

DmSegment::DmSegment(std::shared_ptr<const WaveData> wave) : m_id(NextSegmentId()), m_wave(std::move(wave)) {
  m_length = MusicTimeOfFrames(m_wave->Frames(), kMixRate);
}

DmSegment::DmSegment(IStream* stream, const StreamFormat& format)
    : m_id(NextSegmentId()), m_stream(stream), m_format(format) {
  m_stream->AddRef();
  m_length = MusicTimeOfFrames(format.dataBytes / (2u * static_cast<unsigned>(format.channels)), format.rate);
}

DmSegment::~DmSegment() {
  if (m_stream) m_stream->Release();
}

bool DmSegment::Answers(REFIID riid) const {
  return OneOf(riid, {&IID_IDirectMusicSegment, &IID_IDirectMusicSegment8});
}

HRESULT DmSegment::GetLength(MUSIC_TIME* pmtLength) {
  if (!pmtLength) return E_POINTER;
  *pmtLength = m_length;
  return S_OK;
}

HRESULT DmSegment::SetLength(MUSIC_TIME mtLength) {
  if (mtLength <= 0) return E_INVALIDARG;
  m_length = mtLength;
  return S_OK;
}

HRESULT DmSegment::GetRepeats(DWORD* pdwRepeats) {
  if (!pdwRepeats) return E_POINTER;
  *pdwRepeats = m_repeats;
  return S_OK;
}

HRESULT DmSegment::SetRepeats(DWORD dwRepeats) {
  m_repeats = dwRepeats;
  return S_OK;
}

// Only the MIDI marker is ever set, and MIDI is not played here: accepted and ignored.
HRESULT DmSegment::SetParam(REFGUID, DWORD, DWORD, MUSIC_TIME, void*) { return S_OK; }

// The samples are already in memory (or streamed); downloading only checks the target.
HRESULT DmSegment::Download(IUnknown* pAudioPath) { return pAudioPath ? S_OK : E_POINTER; }
HRESULT DmSegment::Unload(IUnknown* pAudioPath) { return pAudioPath ? S_OK : E_POINTER; }

std::uint64_t DmSegment::Start(const std::shared_ptr<PathGain>& path) {
  Mixer& mixer = Mixer::Instance();
  if (m_wave) return mixer.PlayWave(m_wave, m_repeats, path, m_id);
  // Each play reads its own clone so that plays never move one another's position; a stream
  // that cannot be cloned is read itself.
  IStream* reader = nullptr;
  if (FAILED(m_stream->Clone(&reader)) || !reader) {
    reader = m_stream;
    reader->AddRef();
  }
  std::uint64_t voice = mixer.PlayStream(reader, m_format, m_repeats, path, m_id);
  reader->Release();
  return voice;
}

DmSegmentState::DmSegmentState(DmSegment* segment, std::uint64_t voice) : m_segment(segment), m_voice(voice) {
  m_segment->AddRef();
}

DmSegmentState::~DmSegmentState() { m_segment->Release(); }

bool DmSegmentState::Answers(REFIID riid) const {
  return OneOf(riid, {&IID_IDirectMusicSegmentState, &IID_IDirectMusicSegmentState8});
}

HRESULT DmSegmentState::GetSegment(IDirectMusicSegment** ppSegment) {
  if (!ppSegment) return E_POINTER;
  m_segment->AddRef();
  *ppSegment = m_segment;
  return S_OK;
}

}  // namespace compat
