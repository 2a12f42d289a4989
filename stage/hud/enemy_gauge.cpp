// The HUD's enemy gauge.
#include "stage/hud/enemy_gauge.h"

#include <cstdio>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/font.h"
#include "framework/graphics/screen_quad.h"

CEnemyGauge::CEnemyGauge(CD3DSafeTexture* icons) : m_Icons(icons) {
  m_Translucent = true;
  m_Layer = 2;
}

int CEnemyGauge::Draw() {
  // Alpha blending, so the strip's alpha of 0x80 darkens the picture behind it by about half.
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  g_Device->SetFVF(kScreenVertexFvf);
  CDirectX9::SafeSetTexture(0, nullptr);
  ScreenVertex strip[4];
  MakeQuad(strip, {595, 0, 640, 480}, 0x80000000);
  DrawPrimitiveUP20(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex));

  char stage[16];
  // Game mode 17 prints "01", because the format pads the number to two digits.
  std::snprintf(stage, sizeof stage, "%02d", g_GameMode - 16);
  g_Font.DrawString(598, kGaugeLabelTop, 24, 24, 16, 0xFFFFFFFF, "RD");
  g_Font.DrawString(600, 448, 24, 24, 16, 0xFFFFFFFF, stage);
  const char kEnemy[] = "ENEMY";
  // One letter every 20 pixels, from y 10 down to y 90, in yellow.
  for (int i = 0; i < 5; ++i) g_Font.DrawChar(615, static_cast<float>(10 + 20 * i), 24, 24, 0xFFFFFF00, kEnemy[i]);

  // One icon per enemy still to come, in a column that runs over the label past
  // kGaugeIconsAboveLabel and off the screen past 22.
  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, m_Icons);
  for (int i = 0; i < m_Count; ++i) {
    // Icon i starts at 10 + 21i, so icon 0 spans 10 to 31; kGaugeIconsAboveLabel is 414 / 21 = 19,
    // and icon 19 (409 to 430) already reaches the label at 424.
    const float top = static_cast<float>(kGaugeIconTop + kGaugeIconStep * i);
    ScreenTexVertex icon[4];
    // 21 pixels wide and, with the step, 21 tall.
    MakeQuad(icon, {597, top, 618, top + kGaugeIconStep}, {0.38f, 0.13f, 0.495f, 0.245f}, 0xFFFFFFFF);
    DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, icon, sizeof(ScreenTexVertex));
  }
  return 1;
}
