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

Bytes RobotIcon(int size) {
  Canvas c(size, size);
  const float u = static_cast<float>(size) / 16.0f;
  const float rim = u < 1.5f ? 1.0f : 1.0f * u;  // a full pixel of outline at 16, more when larger
  // Antenna with its tip.
  c.Line(8 * u, 1.6f * u, 8 * u, 4.5f * u, rim + 0.2f, kInk);
  c.FillCircle(8 * u, 1.7f * u, 1.6f * u, kInk);
  c.FillCircle(8 * u, 1.7f * u, 1.6f * u - rim * 0.8f, kRed);
  // Scarf under the head.
  c.FillRect(3.5f * u - rim, 12.4f * u - rim, 12.5f * u + rim, 15.6f * u, kInk);
  c.FillRect(3.5f * u, 12.4f * u, 12.5f * u, 15.6f * u - rim, kRed);
  // Head: a navy rim round a white dome.
  c.FillCircle(8 * u, 8.4f * u, 6.4f * u, kInk);
  c.FillCircle(8 * u, 8.4f * u, 6.4f * u - rim, kShell);
  // Visor: a navy band with the glowing cyan slit inside.
  c.FillRect(3.0f * u, 6.4f * u, 13.0f * u, 10.4f * u, kInk);
  c.FillRect(4.0f * u, 7.4f * u, 12.0f * u, 10.4f * u - rim, kVisor);
  if (size >= 32) c.FillRect(5.0f * u, 7.9f * u, 7.0f * u, 8.6f * u, {1, 1, 1, 0.9f});  // a glint
  return EncodeTga(c, true);
}

const AssetTable kIcons(AssetKind::Picture, {
    {"icon/107.tga", [] { return RobotIcon(32); }},
    {"icon/108.tga", [] { return RobotIcon(16); }},
});

}  // namespace
}  // namespace datagen
