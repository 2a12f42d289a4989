// The HUD's life display.
#include "stage/hud/life_display.h"

#include <cstdio>

#include "framework/graphics/font.h"

CLifeDisplay::CLifeDisplay() {
  m_Translucent = true;
  m_Layer = 2;
  // Sorted at the opposite end from the water surface's depth key of 10000.
  m_DepthKey = -9999.0f;
}

int CLifeDisplay::Draw() {
  char text[24];
  // The 24 bytes hold "LIFE>" and any int.
  std::snprintf(text, sizeof text, "LIFE>%d", m_Lives);
  g_Font.DrawString(30, 420, 24, 24, 13, 0xFFFFFFFF, text);
  return 1;
}
