// Whether a picture file holds all the pixel data its header announces. The decoder reads what a
// file lacks as zeros, so a picture cut short would show its missing rows black, and a palette
// index past the entries it read as whatever was in its memory.
#pragma once

#include <cstdint>
#include <string>

namespace compat {

// The unsigned little-endian number of `bytes` bytes (1 to 4) at `at`; the caller has checked
// that they lie in `file`.
std::uint32_t LittleEndian(const std::string& file, std::size_t at, int bytes);

// Whether the BMP or TGA `file`, whose header the decoder has accepted with sides `width` ×
// `height`, holds every byte that decoding it reads: for a BMP, the rows from the pixel data
// offset on (each padded to four bytes but the last), after the headers and palette, and a
// palette entry that the decoder reads for every texel; for a TGA, the texels after its
// identification field and colour map, or the run-length packets that cover every texel.
bool PictureDataComplete(const std::string& file, int width, int height);

}  // namespace compat
