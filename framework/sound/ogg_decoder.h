// Decodes an Ogg Vorbis file into 16-bit signed little-endian PCM on demand, over libvorbisfile.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>

struct OggVorbis_File;

class COggDecoder {
 public:
  COggDecoder();
  ~COggDecoder();
  COggDecoder(const COggDecoder&) = delete;
  COggDecoder& operator=(const COggDecoder&) = delete;

  // Opens a file (a Windows-style name relative to the working directory). E_FAIL when it is
  // missing or not Ogg Vorbis.
  HRESULT Open(const char* path);
  // Decodes up to `bytes` bytes of interleaved samples from the current place; fewer only at
  // the end of the file. Any count works, also one that ends inside a sample frame. E_FAIL when
  // not open or on a decoding error. After a decoding error every read and seek fails: the
  // library can be left half set up by a file it refuses, and is not called on it again.
  HRESULT Read(void* buffer, DWORD bytes, DWORD* got);
  // Moves the current place to a sample frame (E_FAIL past the end, or after a decoding error).
  HRESULT Seek(std::int64_t sample);
  int Close();

  int GetChannels() const { return m_Channels; }
  int GetRate() const { return m_Rate; }
  int GetBitsPerSample() const { return 16; }
  std::int64_t GetTotalSamples() const { return m_TotalSamples; }

 private:
  HRESULT Fail();

  std::FILE* m_pFile;
  OggVorbis_File* m_pVorbisFile;
  bool m_IsOpen;
  bool m_Failed;  // the library met a decoding error
  int m_Channels;
  int m_Rate;
  std::int64_t m_TotalSamples;  // sample frames per channel in the whole file
  int m_CurrentSection;         // the logical bitstream ov_read reports
  // The rest of a sample frame that a read ended inside (the library decodes whole frames).
  BYTE m_Spill[2 * 255];
  DWORD m_SpillCount;
};
