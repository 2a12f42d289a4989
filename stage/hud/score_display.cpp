// The HUD's score display.
#include "stage/hud/score_display.h"

#include <cstdio>

#include "framework/graphics/font.h"

CScoreDisplay::CScoreDisplay() {
  m_Translucent = true;
  m_Layer = 2;
  m_DepthKey = -9999.0f;
}

int CScoreDisplay::Draw() {
  // Scores past eight digits show them all and run on to the right.
  char text[16];
  g_Font.DrawString(30, 20, 32, 32, 20, 0xFFFFFFFF, "SC:");
  std::snprintf(text, sizeof text, "%08d", m_Score);
  g_Font.DrawString(95, 20, 32, 32, 20, 0xFFFFFFFF, text);
  g_Font.DrawString(300, 20, 32, 32, 20, 0xFFFFFFFF, "HI:");
  std::snprintf(text, sizeof text, "%08d", m_HiScore);
  g_Font.DrawString(365, 20, 32, 32, 20, 0xFFFFFFFF, text);
  return 1;
}
