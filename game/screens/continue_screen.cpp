// The continue screen.
#include "game/screens/continue_screen.h"

#include <algorithm>

#include "framework/graphics/directx9.h"
#include "framework/graphics/screen_quad.h"
#include "framework/input/input.h"
#include "framework/sound/sound.h"
#include "game/globals.h"
#include "game/screen_steps.h"
#include "ui/fades.h"
#include "ui/game_logo.h"

// Runs the continue screen. AdvanceContinue works out the choice, the countdown digit and the exit
// delay from the screen's age alone. Each update, CContinue passes it the side and Z presses,
// plays the sounds, starts a fade once a choice is made, and kills itself when the exit delay runs
// out. Its destructor reports yes as 0 and giving up as 1 to the finish callbacks. Draw fades the
// backdrop in, then shows the digit and both choices.
int ContinueDigit(int age) { return std::max(9 - (age - kContinueInputAge) / 60, 0); }

// The labels reach full opacity 16 frames after input opens, since 16 × 16 = 256 is held at 255.
int ContinueLabelAlpha(int age) { return std::min(16 * (age - kContinueInputAge), 255); }

// The backdrop brightens from black by 4 per frame and is full at age 64 (4 × 64 = 256, held at
// 255).
int ContinueBackdropGrey(int age) { return std::min(4 * age, 255); }

ContinueEvents AdvanceContinue(ContinueChoice& choice, int age, bool sidePushed, bool decidePushed) {
  ContinueEvents events;
  if (age < kContinueInputAge) return events;
  if (choice.result == kContinueNone) {
    // Switching is refused from the timeout age on. A side press and Z in the same frame switch
    // first, so the decision takes the new side.
    if (age < kContinueTimeoutAge && sidePushed) {
      choice.selection = !choice.selection;
      events.toggled = true;
    }
    // At exactly the timeout age, the current selection is taken as if Z had been pressed.
    if (decidePushed || age == kContinueTimeoutAge) {
      choice.result = choice.selection ? kContinueYes : kContinueGiveUp;
      events.decided = true;
    }
    // The digit is recomputed only while no choice is made, so it freezes at the moment of the
    // decision.
    choice.digit = ContinueDigit(age);
  } else {
    // After a decision, each update counts the exit delay down, and the screen finishes when it
    // reaches zero.
    --choice.exitDelay;
  }
  events.finished = choice.exitDelay == 0;
  return events;
}

CContinue::CContinue() : m_MusicSlot(-1), m_Logo(nullptr) {
  AddCallback(OnContinueFinished);
  try {
    g_DirectX9.SetPerspective(D3DX_PI / 4.0f, 0.5f, 500.0f);
    CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
    CDirectX9::CreateTexture(".\\data\\graphics\\font_c.tga", &m_Font);
    CDirectX9::CreateTexture(".\\data\\graphics\\continue.bmp", &m_Backdrop);
    if (g_SoundOn) m_MusicSlot = SafeLoadAndPlayMusic(".\\data\\sound\\continue.ogg", 0, 1.0f);
    m_Logo = new CGameLogo(kGameLogoContinue, -64);
    m_Logo->IsOwned = true;
  } catch (...) {
    // A screen that could not be built gives back what it took and is marked dead, so that the
    // base destructor takes it out of the list without reporting a live character's deletion.
    ReleaseResources();
    m_Life = 0;
    throw;
  }
}

CContinue::~CContinue() {
  ReleaseResources();
  // A screen deleted before any decision fires no callback, so the continue step's state is left
  // as it was.
  if (m_Choice.result == kContinueYes) FireCallbacks(0);
  if (m_Choice.result == kContinueGiveUp) FireCallbacks(1);
}

void CContinue::ReleaseResources() {
  // The logo may be gone already (deleted by a scene change after this screen was killed).
  if (IsInCharacterList(m_Logo)) {
    m_Logo->Kill();
  }
  m_Logo = nullptr;
  if (g_SoundOn) StopMusic(m_MusicSlot);
  CDirectX9::ReleaseTexture(&m_Font);
  CDirectX9::ReleaseTexture(&m_Backdrop);
}

int CContinue::Update() {
  const bool sidePushed = g_Input.IsPush(INPUT_RIGHT) || g_Input.IsPush(INPUT_LEFT);
  const ContinueEvents events = AdvanceContinue(m_Choice, m_Age, sidePushed, g_Input.IsPush(INPUT_Z));
  if (events.toggled && g_SoundOn) PlayEffect(".\\data\\sound\\click.wav", 0, 0);
  if (events.decided) {
    if (g_SoundOn) PlayEffect(".\\data\\sound\\start.wav", 0, 0);
    new CFadeOutBlack(128);
  }
  if (events.finished) Kill();
  return 1;
}

int CContinue::Draw() {
  const int a = m_Age;
  ScreenTexVertex quad[4];

  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, &m_Backdrop);
  MakeQuad(quad, {0.0f, 0.0f, 640.0f, 480.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, OpaqueGrey(ContinueBackdropGrey(a)));
  DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));
  if (a < kContinueInputAge) return 1;

  const int alpha = ContinueLabelAlpha(a);
  // Digits sit in a 4 × 4 grid of quarter cells: digit 7 takes column 3, row 1, so u = 0.75 and v
  // = 0.25.
  const float du = static_cast<float>(m_Choice.digit % 4) * 0.25f;
  const float dv = static_cast<float>(m_Choice.digit / 4) * 0.25f;
  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, &m_Font);
  MakeQuad(quad, {288.0f, 220.0f, 352.0f, 284.0f}, {du, dv, du + 0.25f, dv + 0.25f}, AlphaOver(alpha, 0xFFFFFF));
  DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));

  g_Device->SetFVF(kScreenTexVertexFvf);
  // The bottom quarter row of the font holds the two choice labels. The chosen one is drawn white
  // and the other grey.
  MakeQuad(quad, {224.0f, 300.0f, 320.0f, 348.0f}, {0.0f, 0.75f, 0.5f, 1.0f},
           AlphaOver(alpha, m_Choice.selection ? 0xFFFFFF : 0x808080));
  DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));

  g_Device->SetFVF(kScreenTexVertexFvf);
  MakeQuad(quad, {320.0f, 300.0f, 416.0f, 348.0f}, {0.5f, 0.75f, 1.0f, 1.0f},
           AlphaOver(alpha, m_Choice.selection ? 0x808080 : 0xFFFFFF));
  DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));
  return 1;
}
