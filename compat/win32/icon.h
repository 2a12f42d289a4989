// The program's icon resources. On this platform an icon resource with number N is the picture
// "data/icon/N.tga" (32-bit uncompressed, alpha = shape) of the game's data tree, looked up in the
// working directory first and then beside the executable. LoadIconA keeps resource numbers as
// tokens; the window gets the pictures when it is created.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace compat {

// Icon pictures are small: nothing larger than this on either side is read.
constexpr int kMaxIconSide = 256;

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first, 4 bytes a pixel: red, green, blue, alpha
};

// Decodes an uncompressed 32-bit TGA of at most kMaxIconSide on each side, either row order.
// False, with `out` untouched, for anything else or a file shorter than its pixels.
bool DecodeIconTga(const std::string& bytes, IconImage* out);

// The picture of icon resource `id`; false when it is missing or unreadable.
bool LoadIconResource(int id, IconImage* out);

// The resource number that a LoadIconA token stands for, or 0 for a token of no numbered resource.
int IconResourceOf(const void* token);

// Gives the window the icons with these resource numbers (0: none). Under X11 both pictures go
// into the window's icon list, so the window manager can pick the small one for small places;
// elsewhere the window gets the large one (or the small one when there is no large one). False
// when neither picture could be read.
bool SetWindowIcons(SDL_Window* window, int largeId, int smallId);

}  // namespace compat
