// The HUD's radar.
#include "stage/hud/radar.h"

#include <cmath>

#include "framework/graphics/directx9.h"
#include "framework/graphics/screen_quad.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/items.h"
#include "stage/actors/shots.h"

namespace {

constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kItemColour = 0xFF7400FF;
// Open ground is drawn half-transparent white; every other part takes its colour from its status
// entry.
constexpr D3DCOLOR kOpenGround = 0x80FFFFFF;

// Three pixels per world unit about the point (527, 407); z grows up the screen, so its sign is
// flipped.
float RadarX(float x) { return 527.0f + 3.0f * x; }
float RadarY(float z) { return 407.0f - 3.0f * z; }

// An arrow 10 pixels long and 8 wide at (x, z), pointing along the heading (0 points up).
void DrawArrow(float x, float z, float heading, D3DCOLOR colour) {
  const float px = RadarX(x), py = RadarY(z);
  // Heading 0 gives forward (0, −1), straight up, and right (1, 0); heading π/2 gives forward (1,
  // 0), to the right.
  const float fx = std::sin(heading), fy = -std::cos(heading);  // screen forward
  const float rx = std::cos(heading), ry = std::sin(heading);   // screen right
  // The tip sits 8 pixels ahead of the point and the base 2 pixels behind it.
  ScreenVertex arrow[3] = {
      {px - 2 * fx - 4 * rx, py - 2 * fy - 4 * ry, 0, 1, colour},
      {px + 8 * fx, py + 8 * fy, 0, 1, colour},
      {px - 2 * fx + 4 * rx, py - 2 * fy + 4 * ry, 0, 1, colour},
  };
  DrawPrimitiveUP20(D3DPT_TRIANGLELIST, 1, arrow, sizeof(ScreenVertex));
}

// A square from `near` pixels up-left of the point's pixel to `far` pixels down-right of it.
void DrawMark(float x, float z, float nearSide, float farSide, D3DCOLOR colour) {
  ScreenVertex square[4];
  // Shots pass 2 and 1, giving a 3-pixel square; items pass 3 and 3, giving a 6-pixel square.
  MakeQuad(square, {RadarX(x) - nearSide, RadarY(z) - nearSide, RadarX(x) + farSide, RadarY(z) + farSide}, colour);
  DrawPrimitiveUP20(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ScreenVertex));
}

}  // namespace

CRadar::CRadar() {
  m_Translucent = true;
  m_Layer = 2;
}

int CRadar::Draw() {
  // Six vertices a cell go into m_Cells as two list triangles; the cell at (col, row) covers 6 × 6
  // pixels from (470 + 6·col, 350 + 6·row).
  ScreenVertex* v = m_Cells;
  for (int row = 0; row < kMapSize; ++row) {
    for (int col = 0; col < kMapSize; ++col) {
      const PartStatus& part = g_PartStatus[g_MapGrid[row][col].part];
      const D3DCOLOR colour = part.kind == kPartOpen ? kOpenGround : part.colour;
      const float x0 = 470.0f + 6.0f * col, y0 = 350.0f + 6.0f * row;
      const float x1 = x0 + 6.0f, y1 = y0 + 6.0f;
      *v++ = {x0, y0, 0, 1, colour};
      *v++ = {x1, y1, 0, 1, colour};
      *v++ = {x0, y1, 0, 1, colour};
      *v++ = {x1, y0, 0, 1, colour};
      *v++ = {x1, y1, 0, 1, colour};
      *v++ = {x0, y0, 0, 1, colour};
    }
  }
  // Blending stays as the gauge, drawn just before in the same layer, left it.
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  g_Device->SetFVF(kScreenVertexFvf);
  CDirectX9::SafeSetTexture(0, nullptr);
  // Two triangles a cell, matching the six vertices written above.
  DrawPrimitiveUP20(D3DPT_TRIANGLELIST, kMapSize * kMapSize * 2, m_Cells, sizeof(ScreenVertex));

  // The markers come after the map, so they are drawn over it: the player, its shots, the enemies,
  // their shots, then the items.
  DrawArrow(m_PlayerX, m_PlayerZ, m_PlayerHeading, kBlue);
  for (const CPlayerShotBase* s : g_PlayerShots) DrawMark(s->m_X, s->m_Z, 2, 1, kBlue);
  for (const CEnemyBase* e : g_Enemies) DrawArrow(e->m_X, e->m_Z, e->m_Heading, kRed);
  for (const CEnemyShotBase* s : g_EnemyShots) DrawMark(s->m_X, s->m_Z, 2, 1, kRed);
  for (const CItemBase* item : g_Items) DrawMark(item->m_X, item->m_Z, 3, 3, kItemColour);
  // Lighting goes back on after the unlit radar draw.
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  return 1;
}
