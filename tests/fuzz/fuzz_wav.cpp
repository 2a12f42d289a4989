// WAVE data: sound-effect files decoded by the loader, and WAVE images in a stream played as a
// segment. Any bytes give samples or a failure with a message.
#include <cstdint>
#include <string>

#include "compat/dmusic/memory_stream.h"
#include "compat/dmusic/wave_file.h"
#include "fuzz/fuzz_sound.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteScratch("effect.wav", data, size);
  std::string error;
  compat::LoadWaveFile(path, &error);
  auto* stream = new sound_test::MemoryStream(std::string(reinterpret_cast<const char*>(data), size));
  fuzz::PlayAsSegment(stream);
  stream->Release();
  return 0;
}
