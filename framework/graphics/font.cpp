// The bitmap font: one textured virtual-screen quad per character.
#include "framework/graphics/font.h"

#include "framework/graphics/directx9.h"
#include "framework/graphics/virtual_screen.h"

CFont g_Font;

bool CFont::Init() {
  CDirectX9::CreateTexture(".\\data\\graphics\\font.tga", &m_Texture);
  // Only level 0's size is kept; DrawChar passes it to CellCoordinates for every character.
  if (IDirect3DTexture9* t = m_Texture.GetTexture()) t->GetLevelDesc(0, &m_LevelDesc);
  return true;
}

bool CFont::Release() {
  CDirectX9::ReleaseTexture(&m_Texture);
  return true;
}

void CFont::CellCoordinates(char c, float width, float height, float* left, float* top, float* right, float* bottom) {
  // The cell index of a signed character; division truncates towards zero, so characters
  // below '0' give cells outside the picture (the sampler wraps them).
  int i = static_cast<signed char>(c) - 48;
  // Eight cells to a row. 'A' gives i = 65 − 48 = 17, so column 1 and row 2; with a 256-pixel-wide
  // picture, left = 32 / 256 + 0.008 = 0.133 and right = 0.133 + 0.121 = 0.254.
  int column = i % 8;
  int row = i / 8;
  *left = column * 32 / width + 0.008f;
  *top = row * 32 / height + 0.008f;
  *right = *left + (32 / width - 0.004f);
  *bottom = *top + (32 / height - 0.004f);
}

bool CFont::DrawChar(float x, float y, float w, float h, D3DCOLOR colour, char c) {
  float left, top, right, bottom;
  CellCoordinates(c, static_cast<float>(m_LevelDesc.Width), static_cast<float>(m_LevelDesc.Height), &left, &top,
                  &right, &bottom);
  ScreenTexVertex quad[4] = {
      {x, y, 0.0f, 1.0f, colour, left, top},
      {x + w, y, 0.0f, 1.0f, colour, right, top},
      {x + w, y + h, 0.0f, 1.0f, colour, right, bottom},
      {x, y + h, 0.0f, 1.0f, colour, left, bottom},
  };
  // Depth writes off and source-alpha blending, so the colour's alpha fades the glyph; the cache
  // skips any value already set.
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, 0);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CDirectX9::SafeSetTexture(0, &m_Texture);
  g_Device->SetFVF(kScreenTexVertexFvf);
  // Four vertices as a fan give the two triangles 0-1-2 and 0-2-3.
  DrawPrimitiveUP28(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenTexVertex));
  return true;
}

bool CFont::DrawString(float x, float y, float w, float h, float advance, D3DCOLOR colour, const char* text) {
  // Stops at the terminating null; x advances after every character, drawn or not.
  for (const char* p = text; *p; ++p) {
    DrawChar(x, y, w, h, colour, *p);
    x += advance;
  }
  return true;
}
