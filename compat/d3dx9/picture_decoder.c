/* The picture decoder, compiled here with only the formats of the game's pictures (BMP and TGA),
   so that no other format's decoder is reachable from a file, whatever its name or content. It
   reads from memory only: the loader reads the file itself and checks its size first. */
/* Built with two formats only, the decoder leaves a parameter of its format probe unused. */
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
/* No side above the loader's own limit (texture_file.cpp) gets past the decoder's probe either. */
#define STBI_MAX_DIMENSIONS 4096
#include <stb_image.h>
