// Music files: the game's Ogg Vorbis stream over the file, read as the sound layer reads it (a
// played segment, then two passes over the data as a repeating piece is read). Any bytes give
// samples or a failure code, never a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/sound/ogg_stream.h"
#include "fuzz/ogg_pages.h"
#include "fuzz/fuzz_sound.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr ULONG kReadBytes = 16384;  // as the mixer reads
constexpr int kMaxReadsPerPass = 64;  // a damaged length may claim hours of music

void ReadPass(IStream* stream) {
  LARGE_INTEGER start;
  start.QuadPart = kWaveHeaderSize;
  if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return;
  std::vector<BYTE> buffer(kReadBytes);
  for (int i = 0; i < kMaxReadsPerPass; ++i) {
    ULONG got = 0;
    if (FAILED(stream->Read(buffer.data(), kReadBytes, &got)) || got == 0) return;
  }
}

}  // namespace

#ifdef BRISVANE_LIBFUZZER
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                              unsigned int) {
  // The stream refuses pages whose checksum fails, so without this nearly every mutation would
  // stop there and the decoding library behind it would only ever see undamaged files.
  size = LLVMFuzzerMutate(data, size, maxSize);
  fuzz::EditOggPages(data, size, [](ogg_page&) {});
  return size;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteScratch("music.ogg", data, size);
  auto* stream = new COggStream();
  if (SUCCEEDED(stream->OpenA(path.c_str()))) {
    fuzz::PlayAsSegment(stream);
    ReadPass(stream);
    ReadPass(stream);
  }
  stream->Release();
  return 0;
}
