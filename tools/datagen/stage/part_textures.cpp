// Small tileable textures for the map parts: brick courses (whole and cracked), stone blocks,
// wooden planks, riveted steel and snow bricks. Each repeats once per world unit or per face.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/canvas.h"
#include "core/registry.h"
#include "stage/part_textures.h"
#include "stage/stage_shapes.h"

namespace datagen::stage {
namespace {

// Draws each map-part texture on a 128 x 128 canvas and registers its BMP encoder under the path
// from part_textures.h. Bricks lays out staggered courses with per-brick brightness; the whole,
// cracked and snow bricks all come from it with different colours and seeds, while the other
// textures draw directly. Every random choice uses a constant seed, so each run gives the same
// pixels. Mix and Scaled are the colour helpers, and both force alpha to 1.
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Caps each channel at 1, so k above 1 brightens without passing white.
Color Scaled(Color c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), 1}; }

// Courses of bricks, `rows` to the tile, two bricks a course, every other course offset by half.
Canvas Bricks(Color brick, Color mortar, int rows, std::uint32_t seed) {
  // With rows 4, each course is h = 32 high and each brick w = 64 wide; if rows doesn't divide
  // 128, the leftover bottom rows stay mortar.
  const int size = 128, h = size / rows, w = size / 2, joint = 3;
  Canvas c(size, size, mortar);
  Random r(seed);
  for (int row = 0; row < rows; ++row) {
    int offset = row % 2 ? w / 2 : 0;
    // Three bricks a course, starting one brick to the left, so a shifted course still covers
    // 0..128: with offset 32, i = -1 spans -29..32 and i = 1 spans 99..160.
    for (int i = -1; i < 2; ++i) {
      float k = r.Range(0.85f, 1.1f);
      // joint is added only on the left and top, leaving a 3-pixel mortar line there.
      float x0 = static_cast<float>(offset + i * w + joint), x1 = static_cast<float>(offset + (i + 1) * w);
      float y0 = static_cast<float>(row * h + joint), y1 = static_cast<float>((row + 1) * h);
      c.FillRect(x0, y0, x1, y1, Scaled(brick, k));
      c.FillRect(x0, y0, x1, y0 + 2, Scaled(brick, k * 1.15f));  // lit top edge
    }
  }
  // Grain: a little noise over everything, the same at opposite edges.
  c.Shade([&](int x, int y, Color o) {
    // Each pixel seeds its own generator from its coordinates and the seed, so the grain depends
    // only on position and seed.
    Random n(static_cast<std::uint32_t>(x * 7349 + y * 9151) ^ seed);
    return Scaled(o, 0.94f + 0.1f * n.Uniform());
  });
  return c;
}

Bytes Brick() { return EncodeBmp(Bricks({0.78f, 0.36f, 0.24f, 1}, {0.86f, 0.82f, 0.74f, 1}, 4, 3)); }

Bytes CrackedBrick() {
  Canvas c = Bricks({0.66f, 0.3f, 0.2f, 1}, {0.8f, 0.76f, 0.68f, 1}, 4, 3);
  Random r(8);
  // Five cracks of up to six segments, each stepping down 4 to 14 pixels and sideways up to 14,
  // stopping once below y 124.
  for (int i = 0; i < 5; ++i) {
    float x = r.Range(10, 118), y = r.Range(10, 118);
    for (int k = 0; k < 6; ++k) {
      float nx = x + r.Range(-14, 14), ny = y + r.Range(4, 14);
      c.Line(x, y, nx, ny, 1.6f, {0.2f, 0.1f, 0.08f, 1});
      x = nx;
      y = ny;
      if (y > 124) break;
    }
  }
  return EncodeBmp(c);
}

Bytes Stone() {
  Canvas c(128, 128, {0.45f, 0.45f, 0.43f, 1});
  Random r(21);
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 2; ++i) {
      float k = r.Range(0.9f, 1.08f);
      float x0 = i * 64.0f + (row ? 32.0f : 0.0f);
      // Each block is drawn again 128 to the left so what runs past the right edge wraps round:
      // row 1, i = 1 spans 99..160 and its copy -29..32.
      for (float dx : {0.0f, -128.0f}) {
        c.FillRect(x0 + dx + 3, row * 64.0f + 3, x0 + dx + 64, row * 64.0f + 64, Scaled({0.66f, 0.66f, 0.62f, 1}, k));
      }
    }
  }
  c.Shade([](int x, int y, Color o) {
    Random n(static_cast<std::uint32_t>(x * 2791 + y * 6007));
    return Scaled(o, 0.9f + 0.15f * n.Uniform());
  });
  return EncodeBmp(c);
}

Bytes Wood() {
  Canvas c(128, 128);
  c.Shade([](int x, int y, Color) {
    // Four 32-row planks; each shifts the grain phase by 37 so neighbouring planks don't line up.
    int plank = y / 32;
    float grain = 0.5f + 0.5f * std::sin((x + plank * 37) * 0.35f + std::sin(y * 0.2f + plank) * 2.0f);
    Color light{0.85f, 0.62f, 0.34f, 1}, dark{0.66f, 0.44f, 0.22f, 1};
    Color col = Mix(dark, light, 0.6f + 0.4f * grain);
    if (y % 32 < 2) col = {0.35f, 0.22f, 0.1f, 1};  // the gap between planks
    return col;
  });
  return EncodeBmp(c);
}

Bytes Steel() {
  Canvas c(128, 128);
  c.Shade([](int x, int y, Color) {
    float t = 0.5f + 0.5f * std::sin(y * 0.049f * 3.14159f);
    return Mix(Color{0.5f, 0.6f, 0.76f, 1}, Color{0.62f, 0.72f, 0.88f, 1}, t * 0.6f + 0.2f * ((x / 4 + y / 4) % 2));
  });
  // Dark strips on the top and left edges only; when tiled, the next tile's strips fall along the
  // bottom and right.
  c.FillRect(0, 0, 128, 4, {0.38f, 0.45f, 0.6f, 1});
  c.FillRect(0, 0, 4, 128, {0.38f, 0.45f, 0.6f, 1});
  for (float x : {12.0f, 64.0f, 116.0f}) {
    for (float y : {12.0f, 116.0f}) {
      c.FillCircle(x, y, 4, {0.8f, 0.86f, 0.95f, 1});
      c.FillCircle(x + 1, y + 1, 2, {0.4f, 0.46f, 0.6f, 1});
    }
  }
  return EncodeBmp(c);
}

Bytes SnowBrick() { return EncodeBmp(Bricks({0.74f, 0.84f, 0.95f, 1}, {0.96f, 0.98f, 1.0f, 1}, 4, 5)); }

// substr(5) drops the leading "data/" from each path, so the brick texture is registered as
// xfile/texture/brick.bmp.
const AssetTable kPartTextures(AssetKind::Picture, {
    {std::string(kBrickTexture).substr(5), Brick},
    {std::string(kCrackedBrickTexture).substr(5), CrackedBrick},
    {std::string(kStoneTexture).substr(5), Stone},
    {std::string(kWoodTexture).substr(5), Wood},
    {std::string(kSteelTexture).substr(5), Steel},
    {std::string(kSnowBrickTexture).substr(5), SnowBrick},
});

}  // namespace
}  // namespace datagen::stage
