// Relative luminance of an sRGB colour as a screen shows it (0 black .. 1 white), and the contrast
// of two luminances, (lighter + 0.05) : (darker + 0.05).
#pragma once

#include <cmath>
#include <cstdint>

inline double RelativeLuminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto linear = [](std::uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

inline double Contrast(double lighter, double darker) { return (lighter + 0.05) / (darker + 0.05); }
