// Segments (a WAVE file's samples, or a PCM WAVE image read from a stream) and the segment state
// of one play.
#pragma once

#include <cstdint>
#include <memory>

#include "compat/win32/com_object.h"
#include "compat/dmusic/dmusic_api.h"
#include "compat/dmusic/mixer.h"

namespace compat {

class DmSegment final : public ComObject<IDirectMusicSegment8> {
 public:
  explicit DmSegment(std::shared_ptr<const WaveData> wave);
  // Keeps a reference to the stream; every play reads its own clone of it.
  DmSegment(IStream* stream, const StreamFormat& format);
  ~DmSegment() override;

  HRESULT GetLength(MUSIC_TIME* pmtLength) override;
  HRESULT SetLength(MUSIC_TIME mtLength) override;
  HRESULT GetRepeats(DWORD* pdwRepeats) override;
  HRESULT SetRepeats(DWORD dwRepeats) override;
  HRESULT SetParam(REFGUID rguidType, DWORD dwGroupBits, DWORD dwIndex, MUSIC_TIME mtTime, void* pParam) override;
  HRESULT Download(IUnknown* pAudioPath) override;
  HRESULT Unload(IUnknown* pAudioPath) override;

  std::uint64_t Id() const { return m_id; }
  // Starts one play with the segment's current repeats; returns the voice, 0 on failure.
  std::uint64_t Start(const std::shared_ptr<PathGain>& path);

 private:
  bool Answers(REFIID riid) const override;

  std::uint64_t m_id;
  std::shared_ptr<const WaveData> m_wave;
  IStream* m_stream = nullptr;
  StreamFormat m_format;
  DWORD m_repeats = 0;
  MUSIC_TIME m_length = 1;
};

class DmSegmentState final : public ComObject<IDirectMusicSegmentState8> {
 public:
  DmSegmentState(DmSegment* segment, std::uint64_t voice);
  ~DmSegmentState() override;

  HRESULT GetSegment(IDirectMusicSegment** ppSegment) override;
  std::uint64_t Voice() const { return m_voice; }

 private:
  bool Answers(REFIID riid) const override;

  DmSegment* m_segment;
  std::uint64_t m_voice;
};

}  // namespace compat
