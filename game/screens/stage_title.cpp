// The stage-title screen.
#include "game/screens/stage_title.h"

#include <algorithm>

#include "framework/graphics/directx9.h"
#include "framework/graphics/screen_quad.h"
#include "framework/sound/sound.h"
#include "game/globals.h"
#include "game/screen_steps.h"
#include "ui/fades.h"

// Zero up to and at start, then 2 a frame capped at 255. With start 110, age 150 gives 80 and age
// 238 the full 255.
int StageTitleFadeInAlpha(int age, int start) { return age <= start ? 0 : std::min(2 * (age - start), 255); }

StageTitleCells StageTitleCellsOf(int stage) {
  // Out-of-range stages are clamped, 0 to 1 and 20 to 13. Stage 9 gives number column 1, row 1,
  // title sheet 1, row 1, x 100. Stage 7 gives column 0, row 7, sheet 0, row 7, x 110.
  const int s = std::clamp(stage, 1, 13);
  return {s / 8, s % 8, s < 8 ? 0 : 1, s % 8, kStageTitleX[s]};
}

CStageTitle::CStageTitle(int stage) : m_Stage(std::clamp(stage, 1, 13)), m_MusicSlot(-1) {
  SetLife(kStageTitleLife);
  // The destructor fires this callback with -1, after the textures and music are given back.
  AddCallback(OnStageTitleFinished);
  try {
    CDirectX9::CreateTexture(".\\data\\graphics\\stage.bmp", &m_Backdrop);
    CDirectX9::CreateTexture(".\\data\\graphics\\stagenum.tga", &m_Numbers);
    CDirectX9::CreateTexture(".\\data\\graphics\\stagetitle_0.tga", &m_TitlesFirst);
    CDirectX9::CreateTexture(".\\data\\graphics\\stagetitle_1.tga", &m_TitlesSecond);
    if (g_SoundOn) m_MusicSlot = SafeLoadAndPlayMusic(".\\data\\sound\\stitle.ogg", 0, 1.0f);
    new CFadeInBlack(128);
  } catch (...) {
    // A screen that could not be built gives back what it took and is marked dead, so that the
    // base destructor takes it out of the list without reporting a live character's deletion.
    ReleaseResources();
    m_Life = 0;
    // The failure still reaches whoever created the screen.
    throw;
  }
}

CStageTitle::~CStageTitle() {
  ReleaseResources();
  FireCallbacks(-1);
}

void CStageTitle::ReleaseResources() {
  if (g_SoundOn) StopMusic(m_MusicSlot);
  CDirectX9::ReleaseTexture(&m_Backdrop);
  CDirectX9::ReleaseTexture(&m_Numbers);
  CDirectX9::ReleaseTexture(&m_TitlesFirst);
  CDirectX9::ReleaseTexture(&m_TitlesSecond);
}

int CStageTitle::Update() {
  // Equality makes the fade start only once. Its 61 frames from age 520 run to about the end of
  // the 580-frame life.
  if (m_Age == kStageTitleFadeOutAge) new CFadeOutWhite(61);
  return 1;
}

int CStageTitle::Draw() {
  const StageTitleCells cells = StageTitleCellsOf(m_Stage);
  ScreenTexVertex quad[4];

  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, &m_Backdrop);
  MakeQuad(quad, {0.0f, 0.0f, 640.0f, 480.0f}, {0.01f, 0.01f, 0.99f, 0.99f}, 0xFFFFFFFF);
  DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));

  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, &m_Numbers);
  // These blend states and the FVF stay set for the title line drawn after the number.
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The number atlas has 2 columns and 8 rows, so a cell is 0.5 by 0.125. Stage 9 samples u 0.5 to
  // 1 and v 0.125 to 0.25 into a 256 by 64 quad.
  const float nu = static_cast<float>(cells.numberColumn) * 0.5f;
  const float nv = static_cast<float>(cells.numberRow) * 0.125f;
  MakeQuad(quad, {75.0f, 130.0f, 331.0f, 194.0f}, {nu, nv, nu + 0.5f, nv + 0.125f},
           AlphaOver(StageTitleFadeInAlpha(m_Age, 110), 0xFFFFFF));
  DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));

  CDirectX9::SafeSetTexture(0, cells.titleSheet == 0 ? &m_TitlesFirst : &m_TitlesSecond);
  const float x = static_cast<float>(cells.titleX);
  const float tv = static_cast<float>(cells.titleRow) * 0.125f;
  // The title line fades in 100 frames after the number, from age 210. Each sheet row spans the
  // full texture width.
  MakeQuad(quad, {x, 205.0f, x + 512.0f, 269.0f}, {0.0f, tv, 1.0f, tv + 0.125f},
           AlphaOver(StageTitleFadeInAlpha(m_Age, 210), 0xFFFFFF));
  DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));
  return 1;
}
