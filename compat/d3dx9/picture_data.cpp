// The pixel data of BMP and TGA files against the file's length, reckoned as the decoder
// (stb_image) reads them, so that every file it can read whole still loads.
#include "compat/d3dx9/picture_data.h"

#include <algorithm>

namespace compat {
namespace {

constexpr std::uint64_t kBmpFileHeader = 14;
constexpr std::uint64_t kCoreHeader = 12;  // the old information header: 16-bit sides, no compression

unsigned char Byte(const std::string& file, std::size_t at) { return static_cast<unsigned char>(file[at]); }

// a × b + c, or false when that passes what 64 bits hold: sides near 2^30 with a large texel
// size would otherwise wrap round to a small length that any file "holds".
bool MulAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t* result) {
  return !__builtin_mul_overflow(a, b, result) && !__builtin_add_overflow(*result, c, result);
}

// The palette index of texel `x` of the row at `row`, for 1, 4 or 8 bits per texel.
unsigned PaletteIndex(const std::string& file, std::uint64_t row, std::uint64_t x, std::uint64_t bits) {
  const unsigned char byte = Byte(file, static_cast<std::size_t>(row + x * bits / 8));
  if (bits == 8) return byte;
  const unsigned shift = static_cast<unsigned>(8 - bits - x * bits % 8);
  return (byte >> shift) & ((1u << bits) - 1);
}

// Whether every texel of a palette picture, whose rows the file holds, uses one of the `entries`
// that the decoder reads into its palette: it takes any other index from memory it never set.
bool PaletteIndicesRead(const std::string& file, std::uint64_t width, std::uint64_t height, std::uint64_t bits,
                        std::uint64_t offset, std::uint64_t stride, std::uint64_t entries) {
  if (entries >= (1u << bits)) return true;
  for (std::uint64_t y = 0; y < height; ++y)
    for (std::uint64_t x = 0; x < width; ++x)
      if (PaletteIndex(file, offset + y * stride, x, bits) >= entries) return false;
  return true;
}

bool BmpDataComplete(const std::string& file, std::uint64_t width, std::uint64_t height) {
  if (file.size() < kBmpFileHeader + 4) return false;
  const std::uint64_t infoHeader = LittleEndian(file, 14, 4);
  const bool core = infoHeader == kCoreHeader;
  // Held to its own header's length up to the texel size: the old header's sides take 16 bits.
  if (file.size() < (core ? 26 : 30)) return false;
  const std::uint64_t offset = LittleEndian(file, 10, 4);
  const std::uint64_t bits = LittleEndian(file, core ? 24 : 28, 2);
  // The palette (or the colour masks) lies between the headers and the pixel data. An offset
  // that points into the headers makes the decoder skip to the end and read every texel as 0.
  // The decoder reckons the old 12-byte header of a palette picture as 24 bytes.
  const std::uint64_t headers = kBmpFileHeader + (core && bits < 24 ? 24 : infoHeader);
  if (offset < headers) return false;
  const std::uint64_t rowBytes = (width * bits + 7) / 8;
  const std::uint64_t stride = (width * bits + 31) / 32 * 4;
  // The last row's padding is skipped, never read.
  std::uint64_t end = 0;
  if (!MulAdd(stride, height - 1, offset + rowBytes, &end) || end > file.size()) return false;
  if (bits != 1 && bits != 4 && bits != 8) return true;
  // The decoder reads as many palette entries as fit between the headers and the pixel data,
  // reckoning the old header as 24 bytes there too: the last four entries of such a file are
  // never read.
  const std::uint64_t entries = (offset - headers) / (core ? 3 : 4);
  return PaletteIndicesRead(file, width, height, bits, offset, stride, entries);
}

bool TgaDataComplete(const std::string& file, std::uint64_t width, std::uint64_t height) {
  if (file.size() < 18) return false;
  const bool mapped = Byte(file, 1) == 1;
  const bool runLength = Byte(file, 2) >= 8;
  const std::uint64_t mapFirst = LittleEndian(file, 3, 2);
  const std::uint64_t mapLength = LittleEndian(file, 5, 2);
  const unsigned mapBits = Byte(file, 7);
  const std::uint64_t texelBytes = (Byte(file, 16) + 7u) / 8;
  std::uint64_t at = 18 + Byte(file, 0);  // after the identification field
  if (mapped) {
    // The decoder skips as many bytes as the first entry's index, then reads the entries.
    const std::uint64_t entryBytes = mapBits == 15 || mapBits == 16 ? 2 : mapBits / 8;
    at += mapFirst + mapLength * entryBytes;
  }
  const std::uint64_t texels = width * height;
  if (!runLength) {
    std::uint64_t end = 0;
    return MulAdd(texels, texelBytes, at, &end) && end <= file.size();
  }
  // Each packet takes at least one byte, so the walk ends within the file's length.
  for (std::uint64_t done = 0; done < texels;) {
    if (at >= file.size()) return false;
    const unsigned char packet = Byte(file, at++);
    const std::uint64_t count = (packet & 0x7Fu) + 1;
    if (packet & 0x80u) {
      at += texelBytes;  // one texel repeated
      done += count;
    } else {
      const std::uint64_t stored = std::min(count, texels - done);  // texels past the last are not read
      at += stored * texelBytes;
      done += stored;
    }
    if (at > file.size()) return false;
  }
  return true;
}

}  // namespace

std::uint32_t LittleEndian(const std::string& file, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | Byte(file, at + static_cast<std::size_t>(i));
  return v;
}

bool PictureDataComplete(const std::string& file, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const bool bmp = file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
  return bmp ? BmpDataComplete(file, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))
             : TgaDataComplete(file, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
}

}  // namespace compat
