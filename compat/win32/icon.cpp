// Icon resources from the data tree, and the window's icon (see icon.h).
#include "compat/win32/icon.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "compat/crt/small_file.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace compat {
namespace {

// The fixed TGA header is 18 bytes. Byte 0 gives the length of an id field (at most 255) that lies
// between the header and the pixels.
constexpr std::size_t kTgaHeader = 18;
// The largest icon file: header, the longest id field, and the pixels of the largest picture.
constexpr std::uint64_t kMaxIconFile = kTgaHeader + 255 + 4ull * kMaxIconSide * kMaxIconSide;
// A token is this tag plus the resource number in the low 16 bits, so a token of 0x10065 stands
// for resource 101.
constexpr std::uintptr_t kIconTokenTag = 0x10000;

// Bytes are read as unsigned so that values above 0x7F are not sign-extended when shifted.
unsigned Byte(const std::string& b, std::size_t i) { return static_cast<unsigned char>(b[i]); }

std::string IconPath(const std::string& folder, int id) {
  // Example: id 101 with folder "" gives "data/icon/101.tga". The base path from SDL ends in a
  // separator, so plain concatenation is enough.
  return folder + "data/icon/" + std::to_string(id) + ".tga";
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Appends one picture in the _NET_WM_ICON layout: width, height, then 0xAARRGGBB pixels, each
// in a long as Xlib passes 32-bit properties.
void AppendNetIcon(const IconImage& image, std::vector<unsigned long>* out) {
  out->push_back(static_cast<unsigned long>(image.width));
  out->push_back(static_cast<unsigned long>(image.height));
  // The RGBA bytes are repacked into one ARGB value: r=0x11, g=0x22, b=0x33, a=0xFF gives
  // 0xFF112233.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const unsigned long r = image.rgba[i], g = image.rgba[i + 1], b = image.rgba[i + 2], a = image.rgba[i + 3];
    out->push_back((a << 24) | (r << 16) | (g << 8) | b);
  }
}

bool SetX11Icons(SDL_Window* window, const std::vector<const IconImage*>& images) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // This works only for a window on X11. Otherwise it returns false, and the icon already set
  // through SDL stays.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  std::vector<unsigned long> data;
  for (const IconImage* image : images) AppendNetIcon(*image, &data);
  Display* display = info.info.x11.display;
  const Atom netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
  // The count is the number of 32-bit items, not bytes. Format 32 tells Xlib to read the data as
  // longs.
  XChangeProperty(display, info.info.x11.window, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  XFlush(display);
  return true;
}
#endif

}  // namespace

bool DecodeIconTga(const std::string& bytes, IconImage* out) {
  if (bytes.size() < kTgaHeader) return false;
  const std::size_t idLength = Byte(bytes, 0);
  const unsigned colourMapType = Byte(bytes, 1), imageType = Byte(bytes, 2);
  const int width = static_cast<int>(Byte(bytes, 12) | Byte(bytes, 13) << 8);
  const int height = static_cast<int>(Byte(bytes, 14) | Byte(bytes, 15) << 8);
  const unsigned depth = Byte(bytes, 16), descriptor = Byte(bytes, 17);
  // Only uncompressed true-colour (type 2) files without a colour map are accepted, at 32 bits per
  // pixel with 8 alpha bits in the descriptor's low nibble.
  if (colourMapType != 0 || imageType != 2 || depth != 32 || (descriptor & 0x0F) != 8) return false;
  if (descriptor & 0x10) return false;  // right-to-left columns: never written for icons
  if (width < 1 || height < 1 || width > kMaxIconSide || height > kMaxIconSide) return false;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t first = kTgaHeader + idLength;
  // The size is compared with `first` before subtracting, so an id field that runs past the end
  // cannot underflow the subtraction.
  if (bytes.size() < first || bytes.size() - first < pixels * 4) return false;
  // Descriptor bit 0x20 means the top row comes first. Otherwise rows are stored bottom-up and are
  // flipped into the image's top-first order.
  const bool topDown = (descriptor & 0x20) != 0;
  IconImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(pixels * 4);
  for (int row = 0; row < height; ++row) {
    const std::size_t src = first + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4;
    const int y = topDown ? row : height - 1 - row;
    std::uint8_t* dst = &image.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4];
    for (int x = 0; x < width; ++x) {
      const std::size_t p = src + static_cast<std::size_t>(x) * 4;
      // TGA stores pixels as blue, green, red, alpha; they are swapped here into red, green, blue,
      // alpha.
      dst[x * 4 + 0] = static_cast<std::uint8_t>(Byte(bytes, p + 2));
      dst[x * 4 + 1] = static_cast<std::uint8_t>(Byte(bytes, p + 1));
      dst[x * 4 + 2] = static_cast<std::uint8_t>(Byte(bytes, p + 0));
      dst[x * 4 + 3] = static_cast<std::uint8_t>(Byte(bytes, p + 3));
    }
  }
  *out = std::move(image);
  return true;
}

bool LoadIconResource(int id, IconImage* out) {
  // Only numbers 1 to 0xFFFF are looked up.
  if (id <= 0 || id > 0xFFFF) return false;
  std::vector<std::string> folders{""};
  if (char* base = SDL_GetBasePath()) {
    folders.emplace_back(base);
    SDL_free(base);
  }
  for (const std::string& folder : folders) {
    std::string bytes;
    // The working directory comes first, then the executable's folder. The first file that both
    // reads and decodes wins, so a broken file in the first place falls through to the next.
    if (ReadSmallFile(IconPath(folder, id), kMaxIconFile, &bytes) && DecodeIconTga(bytes, out)) return true;
  }
  return false;
}

int IconResourceOf(const void* token) {
  const auto value = reinterpret_cast<std::uintptr_t>(token);
  if ((value & ~static_cast<std::uintptr_t>(0xFFFF)) != kIconTokenTag) return 0;
  return static_cast<int>(value & 0xFFFF);
}

bool SetWindowIcons(SDL_Window* window, int largeId, int smallId) {
  if (!window) return false;
  IconImage large, small;
  const bool haveLarge = LoadIconResource(largeId, &large);
  const bool haveSmall = LoadIconResource(smallId, &small);
  if (!haveLarge && !haveSmall) {
    // The message appears only when an icon was asked for; ids 0 and 0 fail silently.
    if (largeId || smallId) std::fprintf(stderr, "window icon: no picture for resource %d or %d\n", largeId, smallId);
    return false;
  }
  IconImage& main = haveLarge ? large : small;
  // The surface wraps main.rgba without copying it, with a pitch of width*4. It is set and freed
  // while `main` is still alive.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(main.rgba.data(), main.width, main.height, 32,
                                                            main.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  std::vector<const IconImage*> images;
  if (haveLarge) images.push_back(&large);
  if (haveSmall) images.push_back(&small);
  // The result is ignored, so on a non-X11 subsystem the SDL icon already set is all the window
  // gets. The large picture goes first in the list.
  SetX11Icons(window, images);
#endif
  return true;
}

}  // namespace compat
