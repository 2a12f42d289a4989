#include "framework/sound/ogg_decoder.h"

#include <ogg/ogg.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kMaxReadBytes = 4096;  // the most one ov_read call is asked for
constexpr long kScanBytes = 16384;

// A music file is one undamaged stream: Ogg pages from its first byte to its last, each intact
// (the page checksum holds) and all of them with the serial number of the first. The decoding
// library is only handed such files: on damaged ones that look like a chain of streams it leaks
// while it searches them for their links, and it has been seen to corrupt its heap. Leaves the
// file at its start.
bool IsOneIntactStream(std::FILE* file) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  bool ok = true;
  long pages = 0;
  int serial = 0;
  while (ok) {
    char* buffer = ogg_sync_buffer(&sync, kScanBytes);
    const std::size_t n = buffer ? std::fread(buffer, 1, kScanBytes, file) : 0;
    ogg_sync_wrote(&sync, static_cast<long>(n));
    ogg_page page;
    for (int found; ok && (found = ogg_sync_pageseek(&sync, &page)) != 0;) {
      if (found < 0) {
        ok = false;  // bytes that belong to no intact page
      } else if (pages++ == 0) {
        serial = ogg_page_serialno(&page);
      } else {
        ok = ogg_page_serialno(&page) == serial;
      }
    }
    if (n == 0) break;
  }
  // Bytes left over are the start of a page that the file cuts off.
  ok = ok && pages > 0 && sync.fill == sync.returned;
  ogg_sync_clear(&sync);
  return ok && std::fseek(file, 0, SEEK_SET) == 0;
}

}  // namespace

COggDecoder::COggDecoder()
    : m_pFile(nullptr),
      m_pVorbisFile(nullptr),
      m_IsOpen(false),
      m_Channels(0),
      m_Rate(0),
      m_TotalSamples(0),
      m_CurrentSection(0),
      m_Spill{},
      m_SpillCount(0) {}

COggDecoder::~COggDecoder() { Close(); }

HRESULT COggDecoder::Open(const char* path) {
  Close();
  if (!path) return E_FAIL;
  m_pFile = fopen(path, "rb");
  if (!m_pFile) return E_FAIL;
  if (!IsOneIntactStream(m_pFile)) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
    return E_FAIL;
  }
  m_pVorbisFile = new OggVorbis_File();
  if (ov_open(m_pFile, m_pVorbisFile, nullptr, 0) != 0) {
    // On failure the reader leaves the file to us.
    delete m_pVorbisFile;
    m_pVorbisFile = nullptr;
    std::fclose(m_pFile);
    m_pFile = nullptr;
    return E_FAIL;
  }
  m_IsOpen = true;
  vorbis_info* info = ov_info(m_pVorbisFile, -1);
  m_Channels = info ? info->channels : 0;
  m_Rate = info ? static_cast<int>(info->rate) : 0;
  ogg_int64_t total = ov_pcm_total(m_pVorbisFile, -1);
  m_TotalSamples = total > 0 ? total : 0;
  m_CurrentSection = 0;
  m_SpillCount = 0;
  return S_OK;
}

HRESULT COggDecoder::Read(void* buffer, DWORD bytes, DWORD* got) {
  if (!m_IsOpen || !got) return E_FAIL;
  *got = 0;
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
  const DWORD frameBytes = static_cast<DWORD>(std::max(m_Channels, 1)) * 2;
  while (*got < bytes) {
    DWORD remaining = bytes - *got;
    if (remaining < frameBytes) {
      // Less than a frame is left to fill: decode one frame and keep what does not fit.
      char frame[sizeof m_Spill];
      long n = ov_read(m_pVorbisFile, frame, static_cast<int>(frameBytes), 0, 2, 1, &m_CurrentSection);
      if (n < 0) return E_FAIL;
      if (n == 0) return S_OK;
      DWORD used = std::min(remaining, static_cast<DWORD>(n));
      std::memcpy(out + *got, frame, used);
      m_SpillCount = static_cast<DWORD>(n) - used;
      std::memcpy(m_Spill, frame + used, m_SpillCount);
      *got += used;
      continue;
    }
    int want = static_cast<int>(std::min(remaining / frameBytes * frameBytes, kMaxReadBytes));
    long n = ov_read(m_pVorbisFile, out + *got, want, 0, 2, 1, &m_CurrentSection);
    if (n < 0) return E_FAIL;
    if (n == 0) return S_OK;
    *got += static_cast<DWORD>(n);
  }
  return S_OK;
}

HRESULT COggDecoder::Seek(std::int64_t sample) {
  if (!m_IsOpen) return E_FAIL;
  if (ov_pcm_seek(m_pVorbisFile, sample) != 0) return E_FAIL;
  m_SpillCount = 0;
  return S_OK;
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
