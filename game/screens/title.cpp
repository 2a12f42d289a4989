// The title screen.
#include "game/screens/title.h"

#include "framework/graphics/directx9.h"
#include "framework/graphics/font.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/screen_quad.h"
#include "framework/input/input.h"
#include "framework/sound/sound.h"
#include "game/globals.h"
#include "ui/fades.h"

TitleState g_TitleState = 0;
int g_TitleFrame = 0;
int g_TitleStartFrames = 0;

bool StepTitle() {
  // A zero frame count with the state neither waiting nor started means this visit has no title
  // yet. The constructor sets waiting before any update raises the count, so the next call makes
  // no second title. A previous visit's finished state also passes, so each visit builds its own.
  if (g_TitleFrame == 0 && g_TitleState != kTitleWaiting && g_TitleState != kTitleStarted) new CTitle();
  if (g_TitleState != kTitleFinished) return true;
  // Zeroing here lets the next visit's first call create a title again.
  g_TitleFrame = 0;
  g_TitleStartFrames = 0;
  return false;
}

TitleEvents AdvanceTitle(bool startHeld) {
  TitleEvents events;
  // This is counted before the start test, so the update that takes start adds nothing and the
  // count first reaches 1 on the next update.
  if (g_TitleState == kTitleStarted) ++g_TitleStartFrames;
  ++g_TitleFrame;
  // Held, not newly pressed: a button still held from before the title starts the game as soon
  // as start is accepted.
  if (g_TitleState != kTitleStarted && startHeld && g_TitleFrame > kTitleStartAfterFrames) {
    g_TitleState = kTitleStarted;
    events.started = true;
  }
  // With start held from the first update, start is taken on update 33 and finished first reports
  // on update 118, 85 updates later.
  events.finished = g_TitleStartFrames > kTitleEndAfterFrames;
  return events;
}

int TitleBlinkGrey(int titleFrame) {
  // In an 80-frame cycle the grey rises from 128 to 252 over frames 0 to 31, holds 255 to frame
  // 45, falls from 252 to 128 over 46 to 77, and rests at 128 for 78 and 79.
  const int t = titleFrame % 80;
  if (t < 32) return 128 + 4 * t;
  if (t < 46) return 255;
  if (t < 78) return 4 * (109 - t);
  return 128;
}

CTitle::CTitle() : m_MusicSlot(-1) {
  try {
    g_DirectX9.SetPerspective(0.7853982f, 0.5f, 50.0f);
    CDirectX9::SafeSetRenderState(D3DRS_AMBIENT, 0x66666699);
    CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
    CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_Mesh = std::make_unique<CD3DXObject>();
    m_Mesh->Load(".\\data\\xfile\\title.x");
    CDirectX9::CreateTexture(".\\data\\graphics\\title.tga", &m_Picture);
    g_DirectX9.SetCamera(D3DXVECTOR3(0.0f, 0.0f, -1.5f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    if (g_SoundOn) m_MusicSlot = SafeLoadAndPlayMusic(".\\data\\sound\\title.ogg", -1, 1.0f);
    new CFadeInWhite(64);
    // This is set last, only once everything above was taken.
    g_TitleState = kTitleWaiting;
  } catch (...) {
    // A screen that could not be built gives back what it took and is marked dead, so that the
    // base destructor takes it out of the list without reporting a live character's deletion.
    ReleaseResources();
    m_Life = 0;
    throw;
  }
}

CTitle::~CTitle() {
  ReleaseResources();
  // Draw switches clearing to depth only every frame. Putting target clearing back here stops
  // later screens keeping the title's pictures.
  g_DirectX9.SetClearParam(ClearParam{0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0});
  g_TitleState = kTitleFinished;
}

void CTitle::ReleaseResources() {
  if (g_SoundOn) StopMusic(m_MusicSlot);
  CDirectX9::ReleaseTexture(&m_Picture);
  m_Mesh.reset();
}

int CTitle::Update() {
  const TitleEvents events = AdvanceTitle(g_Input.IsPress(INPUT_Z));
  if (events.started) {
    if (g_SoundOn) {
      PlayEffect(".\\data\\sound\\start.wav", 0, 0);
      SetMusicVolume(m_MusicSlot, 0.0f, 1000);
    }
    // The title kills itself 85 updates after this one, near the end of this 86-frame fade.
    new CFadeOutBlack(86);
  }
  if (events.finished) Kill();
  m_Mesh->Update();
  return 1;
}

int CTitle::Draw() {
  // Only depth is cleared: the older pictures of the mesh stay and fade under the veil.
  g_DirectX9.SetClearParam(ClearParam{0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0});

  const float age = static_cast<float>(m_Age);
  D3DXMATRIX rx, ry1, ry2;
  // X turns 1/150 radian a frame, and the two Y turns add up to 1/160 plus 1/170.
  D3DXMatrixRotationX(&rx, age * 0.006666667f);
  D3DXMatrixRotationY(&ry1, age * 0.00625f);
  D3DXMatrixRotationY(&ry2, age * 0.005882353f);
  *m_Mesh->GetMatrix() = rx * ry1 * ry2;
  m_Mesh->Render();

  ScreenVertex veil[4];
  // White at alpha 0x1E covers the uncleared target every frame. A mesh picture keeps (225/255)^n
  // of itself after n frames, about 8% after 20, which makes the trails.
  MakeQuad(veil, {0.0f, 0.0f, 640.0f, 480.0f}, 0x1EFFFFFF);
  g_Device->SetFVF(kScreenVertexFvf);
  CDirectX9::SafeSetTexture(0, nullptr);
  DrawPrimitiveUP20(D3DPT_TRIANGLESTRIP, 2, veil, sizeof(ScreenVertex));

  ScreenTexVertex picture[4];
  MakeQuad(picture, {0.0f, 10.0f, 640.0f, 330.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 0xFFFFFFFF);
  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, &m_Picture);
  DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, picture, sizeof(ScreenTexVertex));

  if (g_TitleState == kTitleWaiting) {
    const D3DCOLOR colour = OpaqueGrey(TitleBlinkGrey(g_TitleFrame));
    g_Font.DrawString(182.0f, 420.0f, 32.0f, 32.0f, 27.0f, colour, "PUSH>START");
  }
  return 1;
}
