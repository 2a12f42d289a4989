// A drawing canvas for the generated pictures, and the picture file writers.
//
// Canvas holds straight (not premultiplied) RGBA floats in 0..1, origin top left, y down.
// Drawing composites with "over" (Blend::Over), adds (Blend::Add) or writes (Blend::Replace).
// Shapes are anti-aliased by 4 × 4 supersampling. Text goes through a Mask (coverage 0..1) so it
// can be widened into an outline, blurred into a glow or shadow, and then painted in a colour:
//
//   Canvas c(256, 64);                                     // transparent black
//   TextStyle style{"DejaVuSans-Bold.ttf", 40};
//   Mask m = TextMask(256, 64, "STAGE 1", 8, 48, style);
//   c.Paint(Dilated(m, 2), {0, 0, 0, 0.6f});               // dark rim
//   c.Paint(m, {1, 1, 1, 1});                              // white letters
//   Bytes tga = EncodeTga(c, true);                        // 32-bit TGA with alpha
//
// Fonts are looked up by file name in the system's DejaVu folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/math3d.h"
#include "core/registry.h"

namespace datagen {

enum class Blend { Over, Add, Replace };

struct Mask {
  int width = 0, height = 0;
  std::vector<float> a;
  Mask() = default;
  Mask(int w, int h) : width(w), height(h), a(static_cast<size_t>(w) * h, 0.0f) {}
  float& at(int x, int y) { return a[static_cast<size_t>(y) * width + x]; }
  float at(int x, int y) const { return a[static_cast<size_t>(y) * width + x]; }
};

class Canvas {
 public:
  Canvas(int width, int height, Color fill = {0, 0, 0, 0});

  int Width() const { return width_; }
  int Height() const { return height_; }
  Color Get(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Color c) { pixels_[Index(x, y)] = c; }

  // Composites colour c with coverage (0..1) at one pixel.
  void Put(int x, int y, Color c, float coverage = 1.0f, Blend blend = Blend::Over);

  void Fill(Color c) { FillRect(0, 0, static_cast<float>(width_), static_cast<float>(height_), c, Blend::Replace); }
  void FillRect(float x0, float y0, float x1, float y1, Color c, Blend blend = Blend::Over);
  // Vertical gradient from top colour to bottom colour over the rectangle.
  void GradientRect(float x0, float y0, float x1, float y1, Color top, Color bottom, Blend blend = Blend::Over);
  // A disc; softness > 0 fades the edge over that many pixels inwards.
  void FillCircle(float cx, float cy, float radius, Color c, float softness = 0.0f, Blend blend = Blend::Over);
  void Ring(float cx, float cy, float outer, float inner, Color c, Blend blend = Blend::Over);
  void FillPolygon(const std::vector<Vec2>& points, Color c, Blend blend = Blend::Over);
  void Line(float x0, float y0, float x1, float y1, float width, Color c, Blend blend = Blend::Over);
  // A radial glow: colour c with alpha falling as (1 - d / radius)^falloff.
  void Glow(float cx, float cy, float radius, Color c, float falloff = 2.0f, Blend blend = Blend::Add);
  // Paints the mask's coverage in colour c, the mask's (0, 0) at (dx, dy).
  void Paint(const Mask& m, Color c, int dx = 0, int dy = 0, Blend blend = Blend::Over);
  // Paints with a per-pixel colour (x, y in canvas pixels).
  void PaintWith(const Mask& m, const std::function<Color(int x, int y)>& colour, Blend blend = Blend::Over);
  // Replaces every pixel by f(x, y, old).
  void Shade(const std::function<Color(int x, int y, Color old)>& f);
  // Copies another canvas in at (dx, dy) with compositing.
  void Draw(const Canvas& src, int dx, int dy, Blend blend = Blend::Over);

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
  void Coverage(float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside,
                Color c, Blend blend);

  int width_, height_;
  std::vector<Color> pixels_;
};

// Text.
struct TextStyle {
  std::string font = "DejaVuSans-Bold.ttf";
  float size = 32;        // pixel height of the em
  float stretchX = 1.0f;  // glyph width factor (below 1: condensed)
  float tracking = 0.0f;  // extra pixels between letters
};

struct TextMetrics {
  float width = 0;    // advance width of the whole string
  float ascent = 0;   // pixels above the baseline of the tallest glyph drawn
  float descent = 0;  // pixels below it
  float left = 0;     // ink left of the pen start (bearing, may be > 0)
  float right = 0;    // ink right end measured from the pen start
};

std::string FontPath(const std::string& fileName);
TextMetrics MeasureText(const std::string& text, const TextStyle& style);
// Renders text (UTF-8) into a new w × h mask with the pen starting at (x, baseline).
Mask TextMask(int w, int h, const std::string& text, float x, float baseline, const TextStyle& style);
// Largest size at most style.size at which the text's width fits maxWidth.
TextStyle FitText(const std::string& text, TextStyle style, float maxWidth);

// Mask operations.
Mask Dilated(const Mask& m, int radius);
Mask Blurred(const Mask& m, int radius);
Mask Combined(const Mask& a, const Mask& b);  // max of both

// Picture files. TGA: uncompressed, bottom-up, 32-bit with alpha or 24-bit. BMP: 24-bit
// uncompressed, bottom-up (alpha dropped).
Bytes EncodeTga(const Canvas& c, bool withAlpha);
Bytes EncodeBmp(const Canvas& c);

}  // namespace datagen
