/*
 * Text and texture helpers for the generated pictures. DrawLettering() and DrawLabel() fit text to
 * a box, first by width via FitText(), then by shrinking one size at a time until the height fits
 * or size 6 is reached. Both centre the text vertically and paint masks onto the Canvas. Noise()
 * and Fractal() give smooth hashed value noise.
 */
#include "set1/look.h"

#include <algorithm>
#include <cmath>

namespace datagen::look {

void DrawLettering(Canvas& c, const std::string& text, float x0, float y0, float x1, float y1, const Lettering& l) {
  const float pad = static_cast<float>(l.outlineWidth + std::max(0, l.shadowOffset)) + 2.0f;
  TextStyle st = FitText(text, l.style, (x1 - x0) - 2 * pad);
  TextMetrics m = MeasureText(text, st);
  while (st.size > 6 && m.ascent + m.descent > (y1 - y0) - 2 * pad) {
    st.size -= 1;
    m = MeasureText(text, st);
  }
  const float inkW = m.right - m.left;
  const float x = l.centred ? x0 + ((x1 - x0) - inkW) / 2 - m.left : x0 + pad - m.left;
  const float inkH = m.ascent + m.descent;
  // The baseline is raised by half the shadow offset, so text and shadow together sit centred.
  const float baseline = y0 + ((y1 - y0) - inkH) / 2 + m.ascent - static_cast<float>(l.shadowOffset) / 2;
  const Mask glyphs = TextMask(c.Width(), c.Height(), text, x, baseline, st);
  const Mask rim = Dilated(glyphs, l.outlineWidth);
  if (l.shadowAlpha > 0) {
    // The shadow is the blurred rim, painted offset down and right beneath the rim and the fill.
    Mask shadow = Blurred(rim, 2);
    c.Paint(shadow, {0, 0, 0, l.shadowAlpha}, l.shadowOffset, l.shadowOffset);
  }
  c.Paint(rim, l.outline);
  const float top = baseline - m.ascent, bottom = baseline + m.descent;
  c.PaintWith(glyphs, [&](int, int py) {
    // t runs from 0 at the ink's top to 1 at its bottom. At t = 0.19 the gloss blends in 17.5%
    // white, fading to none at 0.38.
    const float t = std::clamp((static_cast<float>(py) - top) / std::max(1.0f, bottom - top), 0.0f, 1.0f);
    Color col = Mix(l.top, l.bottom, t);
    // A glossy highlight on the upper third.
    if (t < 0.38f) col = Mix(col, kWhite, 0.35f * (1 - t / 0.38f));
    return col;
  });
}

void DrawLabel(Canvas& c, const std::string& text, float x0, float y0, float x1, float y1, TextStyle style,
               bool centred, int rim, float rimAlpha, Color colour) {
  const float pad = static_cast<float>(rim) + 1.0f;
  TextStyle st = FitText(text, style, (x1 - x0) - 2 * pad);
  TextMetrics m = MeasureText(text, st);
  while (st.size > 6 && m.ascent + m.descent > (y1 - y0) - 2 * pad) {
    st.size -= 1;
    m = MeasureText(text, st);
  }
  const float inkW = m.right - m.left;
  const float x = centred ? x0 + ((x1 - x0) - inkW) / 2 - m.left : x0 + pad - m.left;
  const float baseline = y0 + ((y1 - y0) - (m.ascent + m.descent)) / 2 + m.ascent;
  // Position and baseline are rounded to whole pixels, so glyphs start on the pixel grid.
  const Mask glyphs = TextMask(c.Width(), c.Height(), text, std::round(x), std::round(baseline), st);
  if (rim > 0) c.Paint(Dilated(glyphs, rim), {0, 0, 0, rimAlpha});
  c.Paint(glyphs, colour);
}

namespace {
float Hash(int x, int y, unsigned seed) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}
}  // namespace

float Noise(float x, float y, int period, unsigned seed) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
  // Only x wraps, so with period > 0 the noise tiles horizontally; a period of 0 or less disables
  // wrapping.
  auto wrap = [&](int v) { return period > 0 ? ((v % period) + period) % period : v; };
  const float a = Hash(wrap(xi), yi, seed), b = Hash(wrap(xi + 1), yi, seed);
  const float c = Hash(wrap(xi), yi + 1, seed), d = Hash(wrap(xi + 1), yi + 1, seed);
  // Smoothstep weights give the bilinear blend of the four corners zero slope at the cell edges.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Each octave doubles frequency and period, halves amplitude and shifts the seed by 17. Dividing
// by the amplitude sum (0.875 for three octaves) keeps the result within 0..1.
float Fractal(float x, float y, int period, unsigned seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Noise(x, y, period, seed + static_cast<unsigned>(o) * 17u);
    norm += amp;
    x *= 2;
    y *= 2;
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

}  // namespace datagen::look
