// The pixel data of BMP and TGA files against the file's length, reckoned as the decoder
// (stb_image) reads them, so that every file it can read whole still loads.
#include "compat/d3dx9/picture_data.h"

#include <algorithm>

namespace compat {
namespace {

constexpr std::uint64_t kBmpFileHeader = 14;

unsigned char Byte(const std::string& file, std::size_t at) { return static_cast<unsigned char>(file[at]); }

bool BmpDataComplete(const std::string& file, std::uint64_t width, std::uint64_t height) {
  if (file.size() < 30) return false;
  const std::uint64_t offset = LittleEndian(file, 10, 4);
  const std::uint64_t infoHeader = LittleEndian(file, 14, 4);
  const std::uint64_t bits = LittleEndian(file, infoHeader == 12 ? 24 : 28, 2);
  // The palette (or the colour masks) lies between the headers and the pixel data. An offset
  // that points into the headers makes the decoder skip to the end and read every texel as 0.
  // The decoder reckons the old 12-byte header of a palette picture as 24 bytes.
  const std::uint64_t headers = kBmpFileHeader + (infoHeader == 12 && bits < 24 ? 24 : infoHeader);
  if (offset < headers) return false;
  const std::uint64_t rowBytes = (width * bits + 7) / 8;
  const std::uint64_t stride = (width * bits + 31) / 32 * 4;
  // The last row's padding is skipped, never read.
  return offset + stride * (height - 1) + rowBytes <= file.size();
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
  if (!runLength) return at + texels * texelBytes <= file.size();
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
