// Gradient noise over a lattice of 256 random unit gradients, shuffled by a permutation table.
#include "stage/effects/noise.h"

#include <cmath>
#include <cstdlib>

// Both arrays hold 514 entries, 256 values plus a copy of the first 258. A lookup such as i + by0,
// with both at most 255, reaches index 510 at most and so needs no wrap.
float g_NoiseGradients[514][2];
int g_NoisePerm[514];
int g_NoiseNeedsInit = 1;

namespace {

// A lattice coordinate, -1..1 in steps of 1/256.
float RandomComponent() { return static_cast<float>((std::rand() & 511) - 256) / 256.0f; }

// This is 3t² − 2t³. Its slope is 0 at t = 0 and t = 1, so the blend has no crease at cell
// borders. Fade(0.5) = 0.5.
float Fade(float t) { return t * t * (3.0f - 2.0f * t); }

float Dot(int gradient, float a, float b) {
  return g_NoiseGradients[gradient][0] * a + g_NoiseGradients[gradient][1] * b;
}

}  // namespace

void Noise2DInit() {
  for (int i = 0; i < 256; ++i) {
    g_NoisePerm[i] = i;
    float x, y;
    // A draw of (0, 0) has no direction to normalise: draw again.
    do {
      x = RandomComponent();
      y = RandomComponent();
    } while (x == 0.0f && y == 0.0f);
    const float length = std::sqrt(x * x + y * y);
    g_NoiseGradients[i][0] = x / length;
    g_NoiseGradients[i][1] = y / length;
  }
  // Each slot from 255 down to 1 is swapped with a slot drawn from the whole range 0..255.
  for (int i = 255; i > 0; --i) {
    const int j = std::rand() & 255;
    const int kept = g_NoisePerm[i];
    g_NoisePerm[i] = g_NoisePerm[j];
    g_NoisePerm[j] = kept;
  }
  // Gradient entries 256 and 257 are read after i = 0 and i = 1 have written them.
  for (int i = 0; i < 258; ++i) {
    g_NoisePerm[256 + i] = g_NoisePerm[i];
    g_NoiseGradients[256 + i][0] = g_NoiseGradients[i][0];
    g_NoiseGradients[256 + i][1] = g_NoiseGradients[i][1];
  }
}

double Noise2D(const float* xy) {
  if (g_NoiseNeedsInit != 0) {
    g_NoiseNeedsInit = 0;
    Noise2DInit();
  }
  // The offset keeps the truncation equal to the floor for every coordinate above -4096.
  const float tx = xy[0] + 4096.0f;
  // For x = -3.25: tx = 4092.75, ix = 4092, bx0 = 252, bx1 = 253, rx0 = 0.75, rx1 = -0.25.
  const int ix = static_cast<int>(tx);
  const int bx0 = ix & 255;
  const int bx1 = (bx0 + 1) & 255;
  const float rx0 = tx - static_cast<float>(ix);
  const float rx1 = rx0 - 1.0f;
  const float ty = xy[1] + 4096.0f;
  const int iy = static_cast<int>(ty);
  const int by0 = iy & 255;
  const int by1 = (by0 + 1) & 255;
  const float ry0 = ty - static_cast<float>(iy);
  const float ry1 = ry0 - 1.0f;

  const int i = g_NoisePerm[bx0];
  const int j = g_NoisePerm[bx1];
  // The row index is added to the column's permuted value and looked up again, which gives each of
  // the four cell corners its own gradient.
  const int b00 = g_NoisePerm[i + by0];
  const int b10 = g_NoisePerm[j + by0];
  const int b01 = g_NoisePerm[i + by1];
  const int b11 = g_NoisePerm[j + by1];

  const float sx = Fade(rx0);
  const float sy = Fade(ry0);
  // Each corner gradient is dotted with the offset from that corner. At a lattice point rx0 = ry0
  // = 0, so u = 0 and sx = sy = 0, and the result is 0.
  float u = Dot(b00, rx0, ry0);
  float v = Dot(b10, rx1, ry0);
  const float a = u + sx * (v - u);
  u = Dot(b01, rx0, ry1);
  v = Dot(b11, rx1, ry1);
  const float b = u + sx * (v - u);
  // The two rows are blended first along x, then the results along y.
  return a + sy * (b - a);
}
