// The icon pictures of the window (data/icon/N.tga).
#include <cstdint>
#include <string>

#include "compat/win32/icon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  compat::IconImage image;
  if (compat::DecodeIconTga(std::string(reinterpret_cast<const char*>(data), size), &image)) {
    // A successful decode must give four bytes per pixel (a 2×3 icon gives 24), or the trap makes
    // the fuzzer report a crash.
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) __builtin_trap();
  }
  return 0;
}
