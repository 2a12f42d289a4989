// An Ogg Vorbis file seen as a 16-bit PCM WAVE file: bytes 0 to 43 are a canonical WAVE header
// made from the file's channels, rate and length; byte 44 + n is byte n of the decoded samples,
// decoded on demand. The sound layer reads it on its own threads, so the reference count is
// changed with interlocked operations.
#pragma once

#include <dmusici.h>

#include <cstdint>

#include "framework/sound/ogg_decoder.h"

constexpr int kWaveHeaderSize = 44;
constexpr int kOggNameLength = 260;

// The canonical 44-byte header of a 16-bit PCM WAVE file.
void BuildWaveHeader(BYTE header[kWaveHeaderSize], int channels, int rate, std::int64_t totalSamples);

class COggStream : public IStream {
 public:
  COggStream();

  HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  // A position inside a sample frame moves the decoder to that frame's start. A move to a
  // negative position is refused.
  HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
  HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
  HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
  HRESULT Commit(DWORD grfCommitFlags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
  HRESULT Clone(IStream** ppstm) override;

  // Opens the file `name` (its wide spelling is kept for clones). Names of 260 characters or
  // more are refused.
  HRESULT Open(const wchar_t* wideName, const char* name);
  HRESULT OpenA(const char* name);

 private:
  ~COggStream() override;
  std::int64_t DataSize() const;

  LONG m_RefCount;
  COggDecoder* m_pDecoder;
  wchar_t m_WideName[kOggNameLength];
  char m_Name[kOggNameLength];
  BYTE m_Header[kWaveHeaderSize];
  std::int64_t m_Position;
};
