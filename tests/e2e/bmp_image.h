// Reading the game's screenshots (24- or 32-bit BMP files) and the measures the picture checks
// use: the share of lit pixels, of pixels near a colour or dominated by one channel, and the mean
// difference between two pictures.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bmp {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline uint32_t Read32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

inline bool Load(const std::string& path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') {
    fprintf(stderr, "%s: not a BMP file\n", path.c_str());
    return false;
  }
  uint32_t offset = Read32(d, 10);
  int width = static_cast<int32_t>(Read32(d, 18));
  int height = static_cast<int32_t>(Read32(d, 22));
  int bpp = d[28] | d[29] << 8;
  bool topDown = height < 0;
  height = std::abs(height);
  if ((bpp != 24 && bpp != 32) || width <= 0 || height == 0) {
    fprintf(stderr, "%s: unsupported BMP (%d bits)\n", path.c_str(), bpp);
    return false;
  }
  size_t stride = (static_cast<size_t>(width) * (bpp / 8) + 3) & ~size_t{3};
  if (offset + stride * height > d.size()) {
    fprintf(stderr, "%s: truncated\n", path.c_str());
    return false;
  }
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &d[offset + stride * (topDown ? y : height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + x * (bpp / 8);
      uint8_t* o = &image.rgb[(static_cast<size_t>(y) * width + x) * 3];
      o[0] = p[2];
      o[1] = p[1];
      o[2] = p[0];
    }
  }
  return true;
}

// Share of pixels brighter than near-black.
inline double LitShare(const Image& image) {
  size_t lit = 0;
  for (size_t i = 0; i < image.rgb.size(); i += 3) {
    if (image.rgb[i] + image.rgb[i + 1] + image.rgb[i + 2] > 24) ++lit;
  }
  return static_cast<double>(lit) / (image.rgb.size() / 3);
}

// Share of the rectangle's pixels that lie within `dist` of the colour (r, g, b).
inline double ShareNear(const Image& image, int x0, int y0, int w, int h, int r, int g, int b, double dist) {
  size_t near = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const uint8_t* p = image.At(x, y);
      const double d = std::sqrt(double(p[0] - r) * (p[0] - r) + double(p[1] - g) * (p[1] - g) +
                                 double(p[2] - b) * (p[2] - b));
      if (d <= dist) ++near;
    }
  }
  return static_cast<double>(near) / (static_cast<size_t>(w) * h);
}

// Share of the rectangle's pixels whose channel c (0 red, 1 green, 2 blue) exceeds both others by
// more than `margin` (sky is blue, grass green).
inline double DominantShare(const Image& image, int x0, int y0, int w, int h, int c, int margin) {
  size_t dominant = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const uint8_t* p = image.At(x, y);
      if (p[c] > p[(c + 1) % 3] + margin && p[c] > p[(c + 2) % 3] + margin) ++dominant;
    }
  }
  return static_cast<double>(dominant) / (static_cast<size_t>(w) * h);
}

inline double MeanDifference(const Image& a, const Image& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]);
  return sum / a.rgb.size();
}

}  // namespace bmp
