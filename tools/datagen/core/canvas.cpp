/*
 * Software rasteriser for generated images: a Canvas holds float RGBA pixels in rows, and every
 * drawing call ends in Put, which clips to the canvas and blends one colour into one pixel with a
 * coverage weight. Most shapes reach Put through Coverage, which samples a point test 4 x 4 times
 * per pixel for smooth edges. Text goes through FreeType: WalkGlyphs lays out the pen positions
 * that both MeasureText and TextMask use, so a measurement matches the mask drawn from it. Masks
 * can be grown, blurred, merged and painted, and a finished canvas is encoded as TGA or 24-bit BMP
 * bytes.
 */
#include "core/canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace datagen {
namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Source alpha is scaled by coverage first. Replace ignores the destination, Add saturates each
// channel at 1, and Over is source-over with straight (not premultiplied) colours; for example, an
// opaque source at coverage 0.5 over an opaque pixel gives alpha 0.5 + 1 * 0.5 = 1 and red 0.5 *
// s.r + 0.5 * d.r.
Color Composite(Color d, Color s, float cov, Blend blend) {
  const float sa = Clamp01(s.a * cov);
  switch (blend) {
    case Blend::Replace:
      return {s.r, s.g, s.b, sa};
    case Blend::Add:
      return {Clamp01(d.r + s.r * sa), Clamp01(d.g + s.g * sa), Clamp01(d.b + s.b * sa), Clamp01(d.a + sa)};
    case Blend::Over:
    default: {
      const float oa = sa + d.a * (1 - sa);
      // Both transparent: the result is cleared, and the division below is never by zero.
      if (oa <= 0) return {0, 0, 0, 0};
      return {(s.r * sa + d.r * d.a * (1 - sa)) / oa, (s.g * sa + d.g * d.a * (1 - sa)) / oa,
              (s.b * sa + d.b * d.a * (1 - sa)) / oa, oa};
    }
  }
}

// Clamps, then rounds to nearest: 0.5 gives 127.5, which lround makes 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Little-endian, as both file headers need; Put32 writes the low half first, so 0x12345678 becomes
// 78 56 34 12.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// UTF-8 to code points.
std::vector<unsigned> Decode(const std::string& s) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned cp = c;
    int extra = 0;
    // The lead byte gives both the first bits and the number of continuation bytes; nothing is
    // validated, so a stray continuation byte becomes a code point of its own value and a sequence
    // cut off at the end keeps only the bits it had. For example C3 A9 gives 0x03, then (3 << 6) |
    // 0x29 = 0xE9.
    if (c >= 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    }
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    out.push_back(cp);
  }
  return out;
}

struct Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // Throws when FreeType or the font fails; the library is freed by hand on a font failure because
  // a constructor that throws never runs the destructor.
  explicit Face(const TextStyle& style) {
    if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType does not start");
    const std::string path = FontPath(style.font);
    if (FT_New_Face(lib, path.c_str(), 0, &face)) {
      FT_Done_FreeType(lib);
      throw std::runtime_error("cannot open font " + path);
    }
    // Sizes are 26.6 fixed point at 72 dpi, so points equal pixels; size 12 gives 768, and
    // stretchX widens only the horizontal size.
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(style.size * style.stretchX * 64)),
                     static_cast<FT_F26Dot6>(std::lround(style.size * 64)), 72, 72);
  }
  ~Face() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
};

// Walks the glyphs of text; calls f(bitmap, left, top) with the pen's pixel position.
template <typename Fn>
float WalkGlyphs(const std::string& text, const TextStyle& style, Fn f) {
  // Each walk opens the font anew and closes it on return.
  Face face(style);
  float pen = 0;
  FT_UInt previous = 0;
  const bool kerning = FT_HAS_KERNING(face.face);
  for (unsigned cp : Decode(text)) {
    FT_UInt index = FT_Get_Char_Index(face.face, cp);
    // Kerning is applied only between two glyphs the font has (index 0 is the missing glyph).
    if (kerning && previous && index) {
      FT_Vector k;
      FT_Get_Kerning(face.face, previous, index, FT_KERNING_DEFAULT, &k);
      pen += static_cast<float>(k.x) / 64.0f;
    }
    // A glyph that fails to load is skipped: the pen does not advance and it does not become the
    // previous glyph for kerning.
    if (FT_Load_Glyph(face.face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) continue;
    FT_GlyphSlot g = face.face->glyph;
    // The pen is rounded to a whole pixel for placement while its running position keeps the
    // fraction, so rounding errors do not pile up along the line.
    f(g->bitmap, std::floor(pen + 0.5f) + static_cast<float>(g->bitmap_left), static_cast<float>(g->bitmap_top));
    pen += static_cast<float>(g->advance.x) / 64.0f + style.tracking;
    previous = index;
  }
  // The tracking added after the last glyph is taken off, so the result is the advance width of
  // the text itself.
  return pen - (text.empty() ? 0 : style.tracking);
}

}  // namespace

// Width is widened to size_t before multiplying so that the pixel count is not computed in int.
Canvas::Canvas(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::Put(int x, int y, Color c, float coverage, Blend blend) {
  // Outside the canvas or with no coverage nothing changes, even under Replace.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
  Color& d = pixels_[Index(x, y)];
  d = Composite(d, c, coverage, blend);
}

void Canvas::Coverage(float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside,
                      Color c, Blend blend) {
  // The shape's bounding box, widened to whole pixels and cut to the canvas, limits the pixels
  // tested.
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0))), iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  const int ix1 = std::min(width_, static_cast<int>(std::ceil(x1))), iy1 = std::min(height_, static_cast<int>(std::ceil(y1)));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      // Sixteen samples at the centres of a 4 x 4 grid; a pixel half inside a shape gets 8 hits
      // and coverage 0.5.
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4,
                     static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4))
            ++hits;
      if (hits) Put(x, y, c, static_cast<float>(hits) / 16.0f, blend);
    }
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Color c, Blend blend) {
  // Half-open test: a rectangle from x 0.5 to 1.5 hits the samples at 0.625 and 0.875 of pixel 0,
  // two of four columns, so that pixel gets coverage 0.5.
  Coverage(x0, y0, x1, y1, [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, c, blend);
}

void Canvas::GradientRect(float x0, float y0, float x1, float y1, Color top, Color bottom, Blend blend) {
  const int iy0 = std::max(0, static_cast<int>(std::floor(y0))), iy1 = std::min(height_, static_cast<int>(std::ceil(y1)));
  for (int y = iy0; y < iy1; ++y) {
    // The colour is taken at each row's centre; the 1e-6 floor keeps a zero-height rectangle from
    // dividing by zero.
    const float t = Clamp01((static_cast<float>(y) + 0.5f - y0) / std::max(1e-6f, y1 - y0));
    const Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                  top.a + (bottom.a - top.a) * t};
    FillRect(x0, static_cast<float>(y), x1, static_cast<float>(y + 1), c, blend);
  }
}

void Canvas::FillCircle(float cx, float cy, float radius, Color c, float softness, Blend blend) {
  if (softness <= 0) {
    Coverage(cx - radius, cy - radius, cx + radius, cy + radius,
             [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; }, c, blend);
    return;
  }
  for (int y = std::max(0, static_cast<int>(cy - radius)); y < std::min(height_, static_cast<int>(cy + radius) + 1); ++y)
    for (int x = std::max(0, static_cast<int>(cx - radius)); x < std::min(width_, static_cast<int>(cx + radius) + 1); ++x) {
      // Coverage falls linearly from 1 at radius - softness to 0 at the radius, measured from the
      // pixel centre: radius 10, softness 2 and distance 9 give 0.5.
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      Put(x, y, c, Clamp01((radius - d) / softness), blend);
    }
}

void Canvas::Ring(float cx, float cy, float outer, float inner, Color c, Blend blend) {
  Coverage(cx - outer, cy - outer, cx + outer, cy + outer,
           [&](float x, float y) {
             const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
             // Both radii are inclusive, so inner 0 gives a filled disc.
             return d2 <= outer * outer && d2 >= inner * inner;
           },
           c, blend);
}

void Canvas::FillPolygon(const std::vector<Vec2>& pts, Color c, Blend blend) {
  if (pts.size() < 3) return;
  float x0 = pts[0].u, x1 = x0, y0 = pts[0].v, y1 = y0;
  for (const Vec2& p : pts) {
    x0 = std::min(x0, p.u);
    x1 = std::max(x1, p.u);
    y0 = std::min(y0, p.v);
    y1 = std::max(y1, p.v);
  }
  Coverage(x0, y0, x1, y1,
           [&](float x, float y) {
             bool in = false;
             for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
               // Even-odd crossing test: a point is inside when a ray to its right crosses the
               // edges an odd number of times, so overlapping parts of a self-crossing polygon
               // come out as holes. The first condition guarantees the two vertices differ in v,
               // so the division is never by zero.
               if ((pts[i].v > y) != (pts[j].v > y) &&
                   x < (pts[j].u - pts[i].u) * (y - pts[i].v) / (pts[j].v - pts[i].v) + pts[i].u)
                 in = !in;
             }
             return in;
           },
           c, blend);
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, Color c, Blend blend) {
  const float dx = x1 - x0, dy = y1 - y0, len = std::max(1e-6f, std::hypot(dx, dy));
  // The normal to the line, scaled to half the width; a zero-length line collapses all four
  // corners to one point and draws nothing.
  const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
  FillPolygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c, blend);
}

void Canvas::Glow(float cx, float cy, float radius, Color c, float falloff, Blend blend) {
  for (int y = std::max(0, static_cast<int>(cy - radius)); y < std::min(height_, static_cast<int>(cy + radius) + 1); ++y)
    for (int x = std::max(0, static_cast<int>(cx - radius)); x < std::min(width_, static_cast<int>(cx + radius) + 1); ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      // Strength (1 - d / radius) to the power falloff: falloff 2 at half the radius gives 0.25.
      if (d < radius) Put(x, y, c, std::pow(1 - d / radius, falloff), blend);
    }
}

void Canvas::Paint(const Mask& m, Color c, int dx, int dy, Blend blend) {
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      if (m.at(x, y) > 0) Put(x + dx, y + dy, c, m.at(x, y), blend);
}

void Canvas::PaintWith(const Mask& m, const std::function<Color(int, int)>& colour, Blend blend) {
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      if (m.at(x, y) > 0) Put(x, y, colour(x, y), m.at(x, y), blend);
}

void Canvas::Shade(const std::function<Color(int, int, Color)>& f) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) pixels_[Index(x, y)] = f(x, y, pixels_[Index(x, y)]);
}

void Canvas::Draw(const Canvas& src, int dx, int dy, Blend blend) {
  for (int y = 0; y < src.height_; ++y)
    for (int x = 0; x < src.width_; ++x) Put(x + dx, y + dy, src.Get(x, y), 1.0f, blend);
}

std::string FontPath(const std::string& fileName) { return "/usr/share/fonts/truetype/dejavu/" + fileName; }

TextMetrics MeasureText(const std::string& text, const TextStyle& style) {
  // Empty bitmaps (spaces) leave the bounds alone, so a text with no ink keeps the initial left,
  // right, ascent and descent while its width is still the advance.
  TextMetrics m;
  bool any = false;
  m.width = WalkGlyphs(text, style, [&](const FT_Bitmap& b, float left, float top) {
    if (b.width == 0 || b.rows == 0) return;
    const float right = left + static_cast<float>(b.width);
    m.left = any ? std::min(m.left, left) : left;
    m.right = any ? std::max(m.right, right) : right;
    m.ascent = std::max(m.ascent, top);
    m.descent = std::max(m.descent, static_cast<float>(b.rows) - top);
    any = true;
  });
  return m;
}

Mask TextMask(int w, int h, const std::string& text, float x, float baseline, const TextStyle& style) {
  Mask mask(w, h);
  WalkGlyphs(text, style, [&](const FT_Bitmap& b, float left, float top) {
    const int ox = static_cast<int>(std::lround(x + left)), oy = static_cast<int>(std::lround(baseline - top));
    for (unsigned r = 0; r < b.rows; ++r)
      for (unsigned c = 0; c < b.width; ++c) {
        const int px = ox + static_cast<int>(c), py = oy + static_cast<int>(r);
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        const float v = static_cast<float>(b.buffer[r * static_cast<unsigned>(b.pitch) + c]) / 255.0f;
        // Overlapping glyphs take the stronger value instead of adding up; pitch is the row stride
        // of the FreeType bitmap.
        mask.at(px, py) = std::max(mask.at(px, py), v);
      }
  });
  return mask;
}

TextStyle FitText(const std::string& text, TextStyle style, float maxWidth) {
  while (style.size > 4 && MeasureText(text, style).right > maxWidth) style.size -= 1;
  return style;
}

Mask Dilated(const Mask& m, int radius) {
  Mask out(m.width, m.height);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      float best = 0;
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= m.width || sy >= m.height) continue;
          const float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
          // The disc reaches radius + 0.5 with a soft rim: radius 2 gives weight 1 at distance 2,
          // 0.76 at (1, 2), 0.5 at 2.5, and nothing at (2, 2).
          if (d > static_cast<float>(radius) + 0.5f) continue;
          best = std::max(best, m.at(sx, sy) * Clamp01(static_cast<float>(radius) + 0.5f - d + 0.5f));
        }
      out.at(x, y) = best;
    }
  return out;
}

Mask Blurred(const Mask& m, int radius) {
  Mask tmp(m.width, m.height), out(m.width, m.height);
  const float n = static_cast<float>(2 * radius + 1);
  // Separable box blur over 2 * radius + 1 pixels, first along rows, then along columns; edge
  // pixels are repeated past the border, and radius 0 copies the mask.
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      float s = 0;
      for (int k = -radius; k <= radius; ++k) s += m.at(std::clamp(x + k, 0, m.width - 1), y);
      tmp.at(x, y) = s / n;
    }
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      float s = 0;
      for (int k = -radius; k <= radius; ++k) s += tmp.at(x, std::clamp(y + k, 0, m.height - 1));
      out.at(x, y) = s / n;
    }
  return out;
}

Mask Combined(const Mask& a, const Mask& b) {
  Mask out = a;
  // The larger value of each pair; the result has a's size, and values of b beyond it are ignored.
  for (size_t i = 0; i < out.a.size() && i < b.a.size(); ++i) out.a[i] = std::max(out.a[i], b.a[i]);
  return out;
}

Bytes EncodeTga(const Canvas& c, bool withAlpha) {
  Bytes b;
  b.push_back(0);  // no id
  b.push_back(0);  // no colour map
  b.push_back(2);  // uncompressed true colour
  // The five bytes of colour map description, then the x and y origin.
  for (int i = 0; i < 5; ++i) b.push_back(0);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, static_cast<unsigned>(c.Width()));
  Put16(b, static_cast<unsigned>(c.Height()));
  b.push_back(withAlpha ? 32 : 24);
  // Bit 5 clear puts the origin at the bottom left, so rows are written from the last one up, each
  // pixel in blue, green, red order.
  b.push_back(withAlpha ? 8 : 0);  // bottom-up rows, alpha bits
  for (int y = c.Height() - 1; y >= 0; --y)
    for (int x = 0; x < c.Width(); ++x) {
      const Color p = c.Get(x, y);
      b.push_back(Byte(p.b));
      b.push_back(Byte(p.g));
      b.push_back(Byte(p.r));
      if (withAlpha) b.push_back(Byte(p.a));
    }
  return b;
}

Bytes EncodeBmp(const Canvas& c) {
  // Each row is padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16.
  const unsigned row = (static_cast<unsigned>(c.Width()) * 3 + 3) & ~3u;
  const unsigned size = row * static_cast<unsigned>(c.Height());
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  // File size: the 14-byte file header plus the 40-byte information header, then the pixels.
  Put32(b, 54 + size);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, static_cast<unsigned>(c.Width()));
  // A positive height means bottom-up rows, which the loop below writes.
  Put32(b, static_cast<unsigned>(c.Height()));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, size);
  // Resolution in pixels per metre, about 72 dpi.
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = c.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < c.Width(); ++x) {
      const Color p = c.Get(x, y);
      b.push_back(Byte(p.b));
      b.push_back(Byte(p.g));
      b.push_back(Byte(p.r));
    }
    for (unsigned k = static_cast<unsigned>(c.Width()) * 3; k < row; ++k) b.push_back(0);
  }
  return b;
}

}  // namespace datagen
