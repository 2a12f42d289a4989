// Corner layout of virtual-screen quads.
#include "framework/graphics/screen_quad.h"

namespace {

// Corner i of the quad in the requested order, as (right?, bottom?) flags.
void Corner(QuadOrder order, int i, bool* right, bool* bottom) {
  // Index i is the corner number 0 to 3: in Strip order corner 2 is bottom-left, in Fan order it
  // is bottom-right; only the right flags differ between the two orders.
  static constexpr bool kStripRight[4] = {false, true, false, true};
  static constexpr bool kStripBottom[4] = {false, false, true, true};
  static constexpr bool kFanRight[4] = {false, true, true, false};
  static constexpr bool kFanBottom[4] = {false, false, true, true};
  *right = order == QuadOrder::Strip ? kStripRight[i] : kFanRight[i];
  *bottom = order == QuadOrder::Strip ? kStripBottom[i] : kFanBottom[i];
}

}  // namespace

void MakeQuad(ScreenTexVertex out[4], const ScreenRect& rect, const ScreenRect& uv, D3DCOLOR colour,
              QuadOrder order) {
  for (int i = 0; i < 4; ++i) {
    bool right, bottom;
    Corner(order, i, &right, &bottom);
    // Position and texture coordinate follow the same flags, so each corner's UV matches its
    // place; depth is 0 and the fourth coordinate is 1.
    out[i] = ScreenTexVertex{right ? rect.right : rect.left, bottom ? rect.bottom : rect.top, 0.0f, 1.0f, colour,
                             right ? uv.right : uv.left, bottom ? uv.bottom : uv.top};
  }
}

// The same corners, without texture coordinates.
void MakeQuad(ScreenVertex out[4], const ScreenRect& rect, D3DCOLOR colour, QuadOrder order) {
  for (int i = 0; i < 4; ++i) {
    bool right, bottom;
    Corner(order, i, &right, &bottom);
    out[i] = ScreenVertex{right ? rect.right : rect.left, bottom ? rect.bottom : rect.top, 0.0f, 1.0f, colour};
  }
}
