// The program's icons (data/icon/107.tga large, data/icon/108.tga small): the player robot's
// head, white with a cyan visor, a red tip on its antenna and its red scarf, outlined in navy so
// it stands on light and dark panels alike. Each size is drawn at its own pixel grid, not scaled
// down, so the 16 × 16 one keeps a clear outline and visor.
#include "core/canvas.h"
#include "core/registry.h"
#include "set1/look.h"

namespace datagen {
namespace {

using namespace look;

constexpr Color kVisor{0.30f, 0.90f, 1.0f, 1};
constexpr Color kRed{0.90f, 0.24f, 0.20f, 1};
constexpr Color kShell{0.95f, 0.96f, 0.99f, 1};

// Drawn on a 16-unit grid with edges on whole units, so that the small icon is crisp; the rim
// is one unit (one pixel at 16, two at 32).
Bytes RobotIcon(int size) {
  Canvas c(size, size);
  const float u = static_cast<float>(size) / 16.0f;
  auto box = [&](float x0, float y0, float x1, float y1, Color col) { c.FillRect(x0 * u, y0 * u, x1 * u, y1 * u, col); };
  // Antenna: a navy stalk, its red tip drawn over the head's rim below so that the rim's soft
  // edge does not darken it.
  box(6, 0, 10, 3, kInk);
  // Head: a navy rim round a white dome.
  c.FillCircle(8 * u, 8 * u, 6.5f * u, kInk);
  c.FillCircle(8 * u, 8 * u, 5.5f * u, kShell);
  box(7, 1, 9, 2, kRed);
  // Visor: a navy band across the face with the glowing cyan slit inside.
  box(2, 5, 14, 10, kInk);
  box(3, 6, 13, 9, kVisor);
  if (size >= 32) box(4, 6.5f, 6.5f, 7.5f, {1, 1, 1, 0.9f});  // a glint
  // The red scarf round the neck, over the chin.
  box(3, 12, 13, 16, kInk);
  box(4, 13, 12, 15, kRed);
  return EncodeTga(c, true);
}

const AssetTable kIcons(AssetKind::Picture, {
    {"icon/107.tga", [] { return RobotIcon(32); }},
    {"icon/108.tga", [] { return RobotIcon(16); }},
});

}  // namespace
}  // namespace datagen
