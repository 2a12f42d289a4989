/*
 * Decodes an Ogg Vorbis file into interleaved 16-bit signed little-endian PCM through
 * libvorbisfile. Open checks the file with IsPlayableOggFile, hands the FILE to ov_open, and
 * records the channel count, rate and length. Read first drains m_Spill, then fills the caller's
 * buffer with whole frames. When less than a frame is left to fill, it decodes one frame and keeps
 * the unused bytes in m_Spill for the next Read; Seek empties m_Spill. A decoding error goes
 * through Fail, and Read and Seek then refuse until the next Open.
 */
#include "framework/sound/ogg_decoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "framework/sound/ogg_check.h"

namespace {

constexpr DWORD kMaxReadBytes = 4096;  // the most one ov_read call is asked for

}  // namespace

COggDecoder::COggDecoder()
    : m_pFile(nullptr),
      m_pVorbisFile(nullptr),
      m_IsOpen(false),
      m_Failed(false),
      m_Channels(0),
      m_Rate(0),
      m_TotalSamples(0),
      m_CurrentSection(0),
      m_Spill{},
      m_SpillCount(0) {}

COggDecoder::~COggDecoder() { Close(); }

HRESULT COggDecoder::Open(const char* path) {
  // Closing first lets an Open on a used decoder release the previous file and library state.
  Close();
  if (!path) return E_FAIL;
  m_pFile = fopen(path, "rb");
  if (!m_pFile) return E_FAIL;
  if (!IsPlayableOggFile(m_pFile)) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
    return E_FAIL;
  }
  m_pVorbisFile = new OggVorbis_File();
  // Once ov_open succeeds the library holds the FILE, so from then on Close releases it through
  // ov_clear rather than fclose.
  if (ov_open(m_pFile, m_pVorbisFile, nullptr, 0) != 0) {
    // On failure the reader leaves the file to us.
    delete m_pVorbisFile;
    m_pVorbisFile = nullptr;
    std::fclose(m_pFile);
    m_pFile = nullptr;
    return E_FAIL;
  }
  m_IsOpen = true;
  // Only a successful Open clears the failed state.
  m_Failed = false;
  vorbis_info* info = ov_info(m_pVorbisFile, -1);
  m_Channels = info ? info->channels : 0;
  m_Rate = info ? static_cast<int>(info->rate) : 0;
  ogg_int64_t total = ov_pcm_total(m_pVorbisFile, -1);
  // A negative total (a library error code) is stored as 0.
  m_TotalSamples = total > 0 ? total : 0;
  m_CurrentSection = 0;
  m_SpillCount = 0;
  return S_OK;
}

HRESULT COggDecoder::Read(void* buffer, DWORD bytes, DWORD* got) {
  if (!m_IsOpen || m_Failed || !got) return E_FAIL;
  *got = 0;
  // A zero-byte request succeeds even with a null buffer.
  if (bytes == 0) return S_OK;
  if (!buffer) return E_FAIL;
  char* out = static_cast<char*>(buffer);
  if (m_SpillCount > 0) {
    DWORD n = std::min(bytes, m_SpillCount);
    std::memcpy(out, m_Spill, n);
    std::memmove(m_Spill, m_Spill + n, m_SpillCount - n);
    m_SpillCount -= n;
    *got = n;
  }
  // Bytes per sample frame, at least 2; stereo gives 4.
  const DWORD frameBytes = static_cast<DWORD>(std::max(m_Channels, 1)) * 2;
  while (*got < bytes) {
    DWORD remaining = bytes - *got;
    if (remaining < frameBytes) {
      // Less than a frame is left to fill: decode one frame and keep what does not fit.
      char frame[sizeof m_Spill];
      // The arguments 0, 2 and 1 ask for little-endian, 16-bit, signed words. For example, stereo
      // with 3 bytes left: 4 bytes are decoded, 3 are copied and 1 stays in m_Spill.
      long n = ov_read(m_pVorbisFile, frame, static_cast<int>(frameBytes), 0, 2, 1, &m_CurrentSection);
      if (n < 0) return Fail();
      // End of stream: the call succeeds with *got below `bytes`.
      if (n == 0) return S_OK;
      DWORD used = std::min(remaining, static_cast<DWORD>(n));
      std::memcpy(out + *got, frame, used);
      m_SpillCount = static_cast<DWORD>(n) - used;
      std::memcpy(m_Spill, frame + used, m_SpillCount);
      *got += used;
      continue;
    }
    // Rounded down to whole frames and capped: stereo with 10 bytes left asks for 8. ov_read may
    // return fewer, and the loop asks again.
    int want = static_cast<int>(std::min(remaining / frameBytes * frameBytes, kMaxReadBytes));
    long n = ov_read(m_pVorbisFile, out + *got, want, 0, 2, 1, &m_CurrentSection);
    if (n < 0) return Fail();
    if (n == 0) return S_OK;
    *got += static_cast<DWORD>(n);
  }
  return S_OK;
}

HRESULT COggDecoder::Seek(std::int64_t sample) {
  if (!m_IsOpen || m_Failed) return E_FAIL;
  const int result = ov_pcm_seek(m_pVorbisFile, sample);
  // This refusal does not set m_Failed, so reads continue from where the decoder stood.
  if (result == OV_EINVAL) return E_FAIL;  // past the end
  if (result != 0) return Fail();
  // The spilled bytes belonged to the old place.
  m_SpillCount = 0;
  return S_OK;
}

HRESULT COggDecoder::Fail() {
  m_Failed = true;
  return E_FAIL;
}

int COggDecoder::Close() {
  if (m_IsOpen) {
    ov_clear(m_pVorbisFile);  // closes the file too
    delete m_pVorbisFile;
    m_pVorbisFile = nullptr;
    m_IsOpen = false;
  } else if (m_pFile) {
    std::fclose(m_pFile);
  }
  m_pFile = nullptr;
  return 0;
}
