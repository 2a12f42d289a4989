// A tiny built-in 5 x 7 font for the configuration program's texts (capital letters, digits and
// a little punctuation), drawn with SDL's renderer.
#pragma once

#include <SDL.h>

#include <string>

namespace config {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Draws the text with its top-left corner at (x, y), each font pixel `scale` screen pixels wide,
// in the renderer's current colour. Lower-case letters draw as capitals; unknown characters
// as blanks.
void DrawText(SDL_Renderer* renderer, int x, int y, int scale, const std::string& text);
// The width in screen pixels of a text drawn at that scale.
int TextWidth(int scale, const std::string& text);

}  // namespace config
