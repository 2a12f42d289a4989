/*
 * Presents an Ogg Vorbis decoder as a read-only IStream over a virtual WAVE file. Open builds the
 * 44-byte header from the decoder's channels, rate and length. Read serves bytes of m_Header while
 * m_Position is inside it, then decoded bytes from the decoder, never beyond the data size the
 * header states. Seek moves the byte cursor m_Position and moves the decoder to the matching
 * sample frame only when its effective place changes. Clone reopens the same file from the two
 * kept names at the same position.
 */
#include "framework/sound/ogg_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void PutLe32(BYTE* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}
void PutLe16(BYTE* at, std::uint16_t value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

std::uint32_t GetLe32(const BYTE* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

void BuildWaveHeader(BYTE header[kWaveHeaderSize], int channels, int rate, std::int64_t totalSamples) {
  // Bytes per sample frame: 2 channels give 4.
  std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * 16 / 8);
  // Stereo at 44100 Hz for 60 s: 2646000 frames × 4 = 10584000 bytes.
  std::uint32_t dataSize = static_cast<std::uint32_t>(totalSamples * blockAlign);  // low 32 bits
  std::memcpy(header + 0, "RIFF", 4);
  // The RIFF size counts everything after its own field: the 36 header bytes from "WAVE" through
  // the data size, plus the data.
  PutLe32(header + 4, 36 + dataSize);
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  PutLe32(header + 16, 16);
  // The fmt chunk holds 16 bytes; format tag 1 is integer PCM.
  PutLe16(header + 20, 1);
  PutLe16(header + 22, static_cast<std::uint16_t>(channels));
  PutLe32(header + 24, static_cast<std::uint32_t>(rate));
  // Byte rate, for example 4 × 44100 = 176400.
  PutLe32(header + 28, static_cast<std::uint32_t>(blockAlign) * static_cast<std::uint32_t>(rate));
  PutLe16(header + 32, blockAlign);
  PutLe16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  PutLe32(header + 40, dataSize);
}

// The count starts at 1, the reference held by whoever creates the stream.
COggStream::COggStream() : m_RefCount(1), m_pDecoder(nullptr), m_WideName{}, m_Name{}, m_Header{}, m_Position(0) {}

COggStream::~COggStream() {
  if (m_pDecoder) {
    m_pDecoder->Close();
    delete m_pDecoder;
  }
}

HRESULT COggStream::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  // IStream derives from ISequentialStream and IUnknown, so one pointer answers all three.
  if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
    *ppvObject = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG COggStream::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_RefCount)); }

ULONG COggStream::Release() {
  LONG left = InterlockedDecrement(&m_RefCount);
  if (left == 0) {
    // The destructor is private, so only the last Release ends the object.
    delete this;
    return 0;
  }
  return static_cast<ULONG>(left);
}

// Read back from the header, so this is the 32-bit size the header states.
std::int64_t COggStream::DataSize() const { return GetLe32(m_Header + 40); }

HRESULT COggStream::Open(const wchar_t* wideName, const char* name) {
  // The old decoder is dropped before any check, so a failed Open leaves no decoder and Read
  // returns E_FAIL.
  if (m_pDecoder) {
    m_pDecoder->Close();
    delete m_pDecoder;
    m_pDecoder = nullptr;
  }
  m_WideName[0] = 0;
  // These limits leave room for the terminators that wcscpy and strcpy write below.
  if (!wideName || !name || std::strlen(name) >= kOggNameLength || std::wcslen(wideName) >= kOggNameLength)
    return E_INVALIDARG;
  auto* decoder = new COggDecoder();
  HRESULT hr = decoder->Open(name);
  if (FAILED(hr)) {
    decoder->Close();
    delete decoder;
    return hr;
  }
  m_pDecoder = decoder;
  BuildWaveHeader(m_Header, decoder->GetChannels(), decoder->GetRate(), decoder->GetTotalSamples());
  m_Position = 0;
  std::wcscpy(m_WideName, wideName);
  std::strcpy(m_Name, name);
  return S_OK;
}

HRESULT COggStream::OpenA(const char* name) {
  if (!name || std::strlen(name) >= kOggNameLength) return E_INVALIDARG;
  wchar_t wide[kOggNameLength];
  // mbstowcs converts by the current C locale and returns -1 on an invalid sequence. A count of
  // 260 means it wrote no terminator.
  std::size_t n = std::mbstowcs(wide, name, kOggNameLength);
  if (n == static_cast<std::size_t>(-1) || n >= kOggNameLength) return E_INVALIDARG;
  return Open(wide, name);
}

HRESULT COggStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (pcbRead) *pcbRead = 0;
  if (!pv) return E_POINTER;
  if (!m_pDecoder) return E_FAIL;
  BYTE* out = static_cast<BYTE*>(pv);
  ULONG header = 0;
  // For example, at position 40 with cb 10, 4 header bytes are copied and up to 6 come from the
  // decoder.
  if (m_Position < kWaveHeaderSize) {
    header = static_cast<ULONG>(std::min<std::int64_t>(cb, kWaveHeaderSize - m_Position));
    std::memcpy(out, m_Header + m_Position, header);
    m_Position += header;
    // A request that ends inside the header leaves the decoder untouched.
    if (header == cb) {
      if (pcbRead) *pcbRead = header;
      return S_OK;
    }
  }
  // Never past the size the header states (a position inside a sample frame would otherwise
  // deliver the rest of that frame beyond it).
  std::int64_t left = std::max<std::int64_t>(0, kWaveHeaderSize + DataSize() - m_Position);
  // For example, at position 44 + DataSize() - 2 with cb 10, only 2 bytes are asked for.
  DWORD want = static_cast<DWORD>(std::min<std::int64_t>(cb - header, left));
  DWORD got = 0;
  // On a decoder failure the decoded count is not added to the stream position or to *pcbRead.
  if (want > 0 && FAILED(m_pDecoder->Read(out + header, want, &got))) return E_FAIL;
  m_Position += got;
  if (pcbRead) *pcbRead = header + got;
  return S_OK;
}

HRESULT COggStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
  // An unknown origin leaves the position as it is, so the decoder stays put and the current
  // position is reported.
  std::int64_t position = m_Position;
  switch (dwOrigin) {
    case STREAM_SEEK_SET:
      position = dlibMove.QuadPart;
      break;
    case STREAM_SEEK_CUR:
      position += dlibMove.QuadPart;
      break;
    case STREAM_SEEK_END:
      position = kWaveHeaderSize + DataSize() + dlibMove.QuadPart;
      break;
    default:
      break;
  }
  // A negative position would read before the header.
  if (position < 0) return E_INVALIDARG;
  // Anywhere in the header the decoder stands at the first sample. A move to where the decoder
  // already stands leaves it alone: the sound layer seeks to the start of the data right after
  // opening, and the decoding library has been seen to corrupt its heap when a damaged file is
  // sought to the start again and read.
  const bool decoderMoves = std::max<std::int64_t>(position, kWaveHeaderSize) !=
                            std::max<std::int64_t>(m_Position, kWaveHeaderSize);
  m_Position = position;
  // For example, moving from 0 to 10 clamps both positions to 44, so the decoder is not asked to
  // seek.
  if (m_pDecoder && decoderMoves) {
    // A failed decoder seek (past the end) is not reported; reads there deliver nothing.
    if (m_Position < kWaveHeaderSize) {
      m_pDecoder->Seek(0);
    } else {
      std::int64_t blockAlign = m_pDecoder->GetChannels() * 16 / 8;
      // Frame index from the byte offset: stereo position 50 gives (50 - 44) / 4 = 1, the frame
      // that starts at byte 48. With 0 channels the decoder is left where it is.
      if (blockAlign > 0) m_pDecoder->Seek((m_Position - kWaveHeaderSize) / blockAlign);
    }
  }
  // The new position is reported even when the decoder could not follow it.
  if (plibNewPosition) plibNewPosition->QuadPart = static_cast<ULONGLONG>(m_Position);
  return S_OK;
}

// The stream is read-only, and these members refuse.
HRESULT COggStream::Write(const void*, ULONG, ULONG*) { return E_NOTIMPL; }
HRESULT COggStream::SetSize(ULARGE_INTEGER) { return E_NOTIMPL; }
HRESULT COggStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) { return E_NOTIMPL; }
HRESULT COggStream::Commit(DWORD) { return E_NOTIMPL; }
HRESULT COggStream::Revert() { return E_NOTIMPL; }
HRESULT COggStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }
HRESULT COggStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }
HRESULT COggStream::Stat(STATSTG*, DWORD) { return E_NOTIMPL; }

HRESULT COggStream::Clone(IStream** ppstm) {
  if (!ppstm) return E_POINTER;
  *ppstm = nullptr;
  // The clone's initial reference becomes the caller's through *ppstm.
  auto* clone = new COggStream();
  HRESULT hr = clone->Open(m_WideName, m_Name);
  if (FAILED(hr)) {
    // That Release drops the count from 1 to 0 and deletes the clone.
    clone->Release();
    return hr;
  }
  LARGE_INTEGER move;
  move.QuadPart = m_Position;
  // A fresh stream stands at 0, so the decoder moves only for a position past the header.
  clone->Seek(move, STREAM_SEEK_SET, nullptr);
  *ppstm = clone;
  return S_OK;
}
