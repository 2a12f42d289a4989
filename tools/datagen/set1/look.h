// The shared look of the generated screens: the studio's name, the palette and the lettering
// helpers every picture of the screens uses.
#pragma once

#include <string>

#include "core/canvas.h"

namespace datagen::look {

// The fictional studio that makes the game; the maker-logo pictures and the staff roll share it.
inline const std::string kStudio = "KORVELLE";
inline const std::string kStudioTagline = "GAME STUDIO";
inline const std::string kTitle = "Brisvane";

inline constexpr Color kInk{0.06f, 0.09f, 0.22f, 1.0f};      // outlines: deep navy
inline constexpr Color kSun{1.0f, 0.86f, 0.25f, 1.0f};       // warm yellow
inline constexpr Color kOrange{1.0f, 0.52f, 0.12f, 1.0f};
inline constexpr Color kSky{0.35f, 0.75f, 1.0f, 1.0f};
inline constexpr Color kDeep{0.10f, 0.28f, 0.75f, 1.0f};
inline constexpr Color kWhite{1, 1, 1, 1};

inline Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Headline lettering: text centred in the box (x0, y0)-(x1, y1) of the canvas, filled with a
// vertical gradient, a highlight along the top, a navy outline and a soft drop shadow; alpha is
// the shape. The size shrinks until the text with its outline fits the box.
struct Lettering {
  TextStyle style;
  Color top = kSun;
  Color bottom = kOrange;
  Color outline = kInk;
  int outlineWidth = 4;
  int shadowOffset = 4;
  float shadowAlpha = 0.45f;
  bool centred = true;
};
void DrawLettering(Canvas& c, const std::string& text, float x0, float y0, float x1, float y1, const Lettering& l);

// Plain white text with a thin dark rim, left-aligned at x (or centred in the box), vertically
// centred in y0..y1.
void DrawLabel(Canvas& c, const std::string& text, float x0, float y0, float x1, float y1, TextStyle style,
               bool centred, int rim = 2, float rimAlpha = 0.7f, Color colour = kWhite);

// Smooth value noise, periodic over `period` cells in x (for pictures that wrap round).
float Noise(float x, float y, int period, unsigned seed);
float Fractal(float x, float y, int period, unsigned seed, int octaves);

}  // namespace datagen::look
