// What the game's pictures must show during play, measured in the 640 × 480 coordinates of the
// virtual screen whatever the picture's size: the HUD, the stage-clear and game-over lines of the
// logo, and the scene drawn in red and cyan.
#pragma once

#include <algorithm>

#include "e2e/bmp_image.h"

namespace pilot {

struct Area {
  int x, y, w, h;
};

// The logo's lines stand in (120, 192)..(520, 288); the enemy gauge's yellow "ENEMY" runs down the
// right edge; the scene fills the rest (the band below the score line is free of every overlay).
constexpr Area kLogoArea{120, 192, 400, 96};
constexpr Area kGaugeTextArea{612, 8, 24, 100};
constexpr Area kSceneArea{20, 40, 560, 140};

inline Area Scaled(const bmp::Image& picture, Area a) {
  const double s = picture.width / 640.0;
  return {static_cast<int>(a.x * s), static_cast<int>(a.y * s), static_cast<int>(a.w * s), static_cast<int>(a.h * s)};
}

inline double ShareNear(const bmp::Image& picture, Area area, int r, int g, int b, double dist) {
  const Area a = Scaled(picture, area);
  return bmp::ShareNear(picture, a.x, a.y, a.w, a.h, r, g, b, dist);
}

// Share of the area's pixels whose every channel is at least `least`.
inline double ShareBright(const bmp::Image& picture, Area area, int least) {
  const Area a = Scaled(picture, area);
  int bright = 0;
  for (int y = a.y; y < a.y + a.h; ++y)
    for (int x = a.x; x < a.x + a.w; ++x) {
      const uint8_t* p = picture.At(x, y);
      bright += std::min({p[0], p[1], p[2]}) >= least ? 1 : 0;
    }
  return static_cast<double>(bright) / (a.w * a.h);
}

// The two eyes' pictures are each tinted (one keeps its red and is saturated in green and blue,
// the other the reverse) and added at half strength, so no channel of the scene falls below half.
inline bool ShowsRedCyan(const bmp::Image& picture) { return ShareBright(picture, kSceneArea, 124) >= 0.97; }
// A line of the logo is drawn with a dark navy outline that nothing else on a stage shows; the
// stage-clear line is orange, the game-over line red. Red alone does not tell them apart: the
// brick walls of some stages stand behind the line in much the same red.
inline bool ShowsLogoLine(const bmp::Image& picture) { return ShareNear(picture, kLogoArea, 10, 10, 45, 40) >= 0.06; }
inline double LogoOrange(const bmp::Image& picture) { return ShareNear(picture, kLogoArea, 235, 160, 40, 50); }
inline double LogoRed(const bmp::Image& picture) { return ShareNear(picture, kLogoArea, 200, 45, 45, 50); }
inline bool ShowsStageClear(const bmp::Image& picture) { return ShowsLogoLine(picture) && LogoOrange(picture) >= 0.05; }
inline bool ShowsGameOver(const bmp::Image& picture) {
  return ShowsLogoLine(picture) && LogoRed(picture) >= 0.03 && LogoOrange(picture) < 0.02;
}
inline bool ShowsEnemyGauge(const bmp::Image& picture) {
  return ShareNear(picture, kGaugeTextArea, 255, 255, 0, 140) >= 0.1;
}

}  // namespace pilot
