// The stage pictures: the shared effect atlas "graphics/common.tga", the water stages' "sand.bmp",
// "water.bmp" and "envmap.bmp", the snow stages' "snowfield.bmp" and the last stage's banner
// "caution.tga".
//
// common.tga is 512 x 512 on a grid of 64-pixel cells. Regions drawn additively are black with
// alpha 255 (black adds nothing, and the alpha test keeps them); everything outside the regions
// is black with alpha 0, so that what the filtering bleeds in neither adds nor covers anything.
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/canvas.h"
#include "core/registry.h"
#include "stage/stage_shapes.h"

namespace datagen::stage {
namespace {

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Copies a region canvas into the atlas, pixels replaced.
void Place(Canvas& atlas, const Canvas& region, int x0, int y0) {
  for (int y = 0; y < region.Height(); ++y) {
    for (int x = 0; x < region.Width(); ++x) atlas.Set(x0 + x, y0 + y, region.Get(x, y));
  }
}

// A region for additive drawing: black, opaque, filled by `draw`, its outer `margin` pixels
// left black so that neighbours never bleed into it.
Canvas Additive(int w, int h, const std::function<void(Canvas&)>& draw) {
  Canvas c(w, h, {0, 0, 0, 1});
  draw(c);
  c.Shade([](int, int, Color o) { return Color{Clamp01(o.r), Clamp01(o.g), Clamp01(o.b), 1.0f}; });
  return c;
}

// Tileable value noise on a period-`cells` lattice, smooth, 0..1.
float TileNoise(float x, float y, int cells, std::uint32_t seed) {
  auto lattice = [&](int i, int j) {
    i = ((i % cells) + cells) % cells;
    j = ((j % cells) + cells) % cells;
    Random r(seed * 7919u + static_cast<std::uint32_t>(i * 131 + j * 977));
    r.Next();
    return r.Uniform();
  };
  float fx = x * cells, fy = y * cells;
  int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  float tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = lattice(ix, iy), b = lattice(ix + 1, iy), c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fractal(float x, float y, int cells, int octaves, std::uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * TileNoise(x, y, cells << o, seed + o);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

Bytes Common() {
  Canvas atlas(512, 512, {0, 0, 0, 0});

  // 1: the shadow blob and enemy marker: black, alpha high in the middle, 0 at the rim.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      float d = std::hypot(x + 0.5f - 32, y + 0.5f - 32) / 28.0f;
      atlas.Set(x, y, {0, 0, 0, Clamp01(1.0f - d * d) * 0.95f});
    }
  }

  // 2: the shot launcher's magic square: rings, a turned square and a star in bright cyan.
  Place(atlas, Additive(122, 122, [](Canvas& c) {
          const float cx = 61, cy = 61;
          Color glow{0.4f, 0.9f, 1.0f, 1};
          c.Ring(cx, cy, 58, 54, glow, Blend::Add);
          c.Ring(cx, cy, 46, 44, glow, Blend::Add);
          for (int k = 0; k < 2; ++k) {
            std::vector<Vec2> sq;
            for (int i = 0; i < 4; ++i) {
              float a = kPi / 4 * k + kPi / 2 * i;
              sq.push_back({cx + 44 * std::cos(a), cy + 44 * std::sin(a)});
            }
            for (int i = 0; i < 4; ++i) c.Line(sq[i].u, sq[i].v, sq[(i + 1) % 4].u, sq[(i + 1) % 4].v, 2.5f, glow, Blend::Add);
          }
          for (int i = 0; i < 8; ++i) {
            float a = kPi / 4 * i + kPi / 8;
            c.FillCircle(cx + 50 * std::cos(a), cy + 50 * std::sin(a), 3, {1, 1, 1, 1}, 0, Blend::Add);
          }
          c.Glow(cx, cy, 30, {0.3f, 0.7f, 1.0f, 0.8f}, 2.0f);
        }),
        67, 3);

  // 3: the sky stages' ground: soft grass, one texel covering more than a unit, opaque.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      float n = Fractal(x / 64.0f, y / 64.0f, 4, 3, 17);
      float d = std::hypot(x - 32.0f, y - 32.0f) / 45.0f;
      float k = 0.85f + 0.2f * n - 0.1f * d;
      atlas.Set(192 + x, y, {0.36f * k, 0.68f * k, 0.3f * k, 1});
    }
  }

  // 4: the enemy gauge icon: a little walker's head, red with a white rim.
  {
    Canvas icon(58, 58, {0, 0, 0, 0});
    auto shape = [&](Canvas& c, Color col, float grow) {
      c.FillRect(12 - grow, 14 - grow, 46 + grow, 40 + grow, col);
      c.FillRect(18 - grow, 40 - grow, 26 + grow, 52 + grow, col);
      c.FillRect(32 - grow, 40 - grow, 40 + grow, 52 + grow, col);
      c.FillRect(27 - grow, 4 - grow, 31 + grow, 14 + grow, col);
    };
    shape(icon, {1, 1, 1, 1}, 3);
    shape(icon, {0.9f, 0.15f, 0.1f, 1}, 0);
    icon.FillRect(17, 21, 26, 28, {1, 0.95f, 0.4f, 1});
    icon.FillRect(32, 21, 41, 28, {1, 0.95f, 0.4f, 1});
    Place(atlas, icon, 195, 67);
  }

  // 5: a small soft white dot (snowflakes, sparks, puffs) in the top-left quarter of its cell.
  Place(atlas, Additive(30, 30, [](Canvas& c) { c.Glow(15, 15, 14, {1, 1, 1, 1}, 1.6f); }), 1, 65);

  // 6: the warp-in and enemy-fire glow: a bright circle with rings, orange to white.
  Place(atlas, Additive(124, 124, [](Canvas& c) {
          c.Glow(62, 62, 60, {1.0f, 0.5f, 0.2f, 1}, 1.5f);
          c.Ring(62, 62, 56, 52, {1.0f, 0.8f, 0.4f, 1}, Blend::Add);
          c.Ring(62, 62, 40, 37, {1.0f, 0.6f, 0.3f, 1}, Blend::Add);
          for (int i = 0; i < 12; ++i) {
            float a = kPi / 6 * i;
            c.Line(62 + 20 * std::cos(a), 62 + 20 * std::sin(a), 62 + 50 * std::cos(a), 62 + 50 * std::sin(a), 2, {1, 0.7f, 0.3f, 1}, Blend::Add);
          }
          c.Glow(62, 62, 24, {1, 1, 1, 1}, 2.0f);
        }),
        2, 194);

  // 7: the glowing square under an item: a golden ring with a soft fill, alpha = strength.
  {
    Canvas sq(54, 54, {0, 0, 0, 0});
    sq.FillCircle(27, 27, 25, {1.0f, 0.9f, 0.3f, 0.35f}, 10);
    sq.Ring(27, 27, 26, 22, {1.0f, 0.95f, 0.5f, 1});
    Place(atlas, sq, 133, 197);
  }

  // 8: the warp sparkle: a vertical streak, bright at the top and on its middle column.
  Place(atlas, Additive(62, 62, [](Canvas& c) {
          c.Shade([](int x, int y, Color) {
            float across = std::exp(-std::pow((x + 0.5f - 31) / 7.0f, 2.0f));
            float down = std::pow(1.0f - y / 62.0f, 1.5f);
            float k = across * down;
            return Color{0.7f * k + 0.3f * k * k, 0.85f * k + 0.15f * k * k, k, 1};
          });
        }),
        193, 193);

  // 9: the bomber's exhaust puff.
  Place(atlas, Additive(62, 62, [](Canvas& c) {
          c.Glow(31, 31, 30, {1.0f, 0.55f, 0.2f, 1}, 1.8f);
          c.Glow(31, 31, 14, {1.0f, 0.95f, 0.8f, 1}, 2.0f);
        }),
        129, 257);

  // 10: "WARNING", drawn at 7 : 1 from a 4 : 1 region, so the letters are authored narrow. Up to
  // ten copies of it add up on the screen, so no colour may burn out to white: a moderate red
  // glow that saturates to pure red, a black outline that keeps the glow off the letters, and
  // dim amber letters that only turn bright yellow where several copies lie on one another.
  // The letters are the one thing with green in them, so they stay apart from the glow
  // however many copies stack.
  Place(atlas, Additive(254, 62, [](Canvas& c) {
          TextStyle style{"DejaVuSans-Bold.ttf", 50, 4.0f / 7.0f, 3};
          style = FitText("WARNING", style, 226);
          TextMetrics tm = MeasureText("WARNING", style);
          Mask m = TextMask(254, 62, "WARNING", std::round((254 - tm.right - tm.left) / 2), 31 + tm.ascent / 2, style);
          c.Paint(Blurred(Dilated(m, 5), 4), {1.0f, 0.0f, 0.0f, 0.6f}, 0, 0, Blend::Add);
          c.Paint(Dilated(m, 2), {0, 0, 0, 1});
          c.Paint(m, {0.11f, 0.09f, 0.0f, 1});
        }),
        1, 321);

  // 11: the air-raid caption: yellow letters with a dark rim, alpha = shape.
  {
    Canvas cap(250, 58, {0, 0, 0, 0});
    TextStyle style = FitText("AIR RAID!", {"DejaVuSans-Bold.ttf", 44, 1.0f, 1}, 230);
    TextMetrics tm = MeasureText("AIR RAID!", style);
    Mask m = TextMask(250, 58, "AIR RAID!", (250 - tm.width) / 2, 29 + tm.ascent / 2, style);
    cap.Paint(Dilated(m, 3), {0.1f, 0.05f, 0.0f, 0.9f});
    cap.Paint(m, {1.0f, 0.85f, 0.15f, 1});
    Place(atlas, cap, 3, 387);
  }
  return EncodeTga(atlas, true);
}

// Sea-floor sand: warm, low contrast, tileable.
Bytes Sand() {
  Canvas c(128, 128);
  c.Shade([](int x, int y, Color) {
    float n = Fractal(x / 128.0f, y / 128.0f, 4, 4, 31);
    float grain = TileNoise(x / 128.0f, y / 128.0f, 64, 32);
    float k = 0.86f + 0.12f * n + 0.05f * grain;
    return Color{0.93f * k, 0.84f * k, 0.62f * k, 1};
  });
  return EncodeBmp(c);
}

// Caustics: bright wavy light lines on black, tileable.
Bytes Water() {
  Canvas c(256, 256);
  c.Shade([](int x, int y, Color) {
    float u = x / 256.0f, v = y / 256.0f;
    float wu = u + 0.08f * std::sin(2 * kPi * (2 * v + Fractal(u, v, 3, 2, 41)));
    float wv = v + 0.08f * std::sin(2 * kPi * (3 * u + Fractal(u, v, 3, 2, 42)));
    float a = Fractal(wu, wv, 4, 2, 43);
    float b = Fractal(wv, wu, 5, 2, 44);
    float c2 = Fractal(wu + 0.5f, wv, 6, 2, 45);
    float line = std::max(std::pow(Clamp01(1.0f - 6.0f * std::fabs(a - b)), 3.0f),
                          0.8f * std::pow(Clamp01(1.0f - 7.0f * std::fabs(c2 - b)), 3.0f));
    return Color{0.6f * line, 0.9f * line, line, 1};
  });
  return EncodeBmp(c);
}

// The water surface's reflection: calm teal at the centre, bright sky highlights around it.
Bytes EnvMap() {
  Canvas c(256, 256);
  c.Shade([](int x, int y, Color) {
    float d = std::hypot(x + 0.5f - 128, y + 0.5f - 128) / 128.0f;
    float cloud = Fractal(x / 256.0f, y / 256.0f, 4, 3, 51);
    float t = Clamp01(d * 1.2f);
    Color calm{0.18f, 0.55f, 0.72f, 1}, sky{0.7f, 0.88f, 1.0f, 1};
    float k = t * t + 0.35f * Clamp01(cloud * 2 - 1) * t;
    return Color{calm.r + (sky.r - calm.r) * k, calm.g + (sky.g - calm.g) * k, calm.b + (sky.b - calm.b) * k, 1};
  });
  return EncodeBmp(c);
}

// Snow: near white with faint blue structure, tileable.
Bytes SnowField() {
  Canvas c(256, 256);
  c.Shade([](int x, int y, Color) {
    float n = Fractal(x / 256.0f, y / 256.0f, 8, 4, 61);
    float k = 0.93f + 0.07f * n;
    return Color{k * 0.97f, k * 0.985f, k, 1};
  });
  return EncodeBmp(c);
}

// The last stage's caution banner: hazard stripes above and below, the text between.
Bytes Caution() {
  Canvas c(512, 128, {0, 0, 0, 0});
  c.FillRect(8, 8, 504, 120, {0.08f, 0.06f, 0.02f, 0.85f});
  for (float y0 : {8.0f, 104.0f}) {
    c.FillRect(8, y0, 504, y0 + 16, {1.0f, 0.82f, 0.1f, 1});
    for (int i = -2; i < 34; ++i) {
      float x = 8 + i * 32.0f;
      c.FillPolygon({{x, y0 + 16}, {x + 16, y0 + 16}, {x + 32, y0}, {x + 16, y0}}, {0.1f, 0.08f, 0.05f, 1});
    }
  }
  // Stripes only inside the banner.
  c.Shade([](int x, int, Color o) { return x < 8 || x >= 504 ? Color{0, 0, 0, 0} : o; });
  TextStyle style = FitText("CAUTION: FINAL STAGE", {"DejaVuSans-Bold.ttf", 52, 0.9f, 2}, 470);
  TextMetrics tm = MeasureText("CAUTION: FINAL STAGE", style);
  Mask m = TextMask(512, 128, "CAUTION: FINAL STAGE", (512 - tm.width) / 2, 64 + tm.ascent / 2, style);
  c.Paint(Blurred(Dilated(m, 2), 2), {1.0f, 0.2f, 0.0f, 0.7f});
  c.Paint(m, {1.0f, 0.9f, 0.3f, 1});
  return EncodeTga(c, true);
}

const AssetTable kPictures(AssetKind::Picture, {
    {"graphics/common.tga", Common},
    {"graphics/sand.bmp", Sand},
    {"graphics/water.bmp", Water},
    {"graphics/envmap.bmp", EnvMap},
    {"graphics/snowfield.bmp", SnowField},
    {"graphics/caution.tga", Caution},
});

}  // namespace
}  // namespace datagen::stage
