// What every stage class shares.
#include "stage/stages/stage_common.h"

#include <cstdio>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/light.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/actors/player.h"
#include "stage/stages/stage_steps.h"

// Starts from the defaults and overrides them by stage number. A number outside 1..13 keeps a null
// callback.
StageLook StageLookOf(int number) {
  static constexpr CharacterCallback kCallbacks[13] = {
      OnStage01Finished, OnStage02Finished, OnStage03Finished, OnStage04Finished, OnStage05Finished,
      OnStage06Finished, OnStage07Finished, OnStage08Finished, OnStage09Finished, OnStage10Finished,
      OnStage11Finished, OnStage12Finished, OnStage13Finished,
  };
  // The defaults are ambient 0x44444444, a white light pointing along (1, -1, 1), and the player's
  // own footstep sound.
  StageLook look = {number, 0x44444444, {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 1.0f}, nullptr, nullptr};
  if (number >= 1 && number <= 13) look.onFinished = kCallbacks[number - 1];
  if (number == 6) look.ambient = 0x44222244;  // the dark stage
  // On the snow stages the light's z is lowered from 1 to 0.8.
  if (number >= 10 && number <= 12) look.lightDirection.z = 0.8f;
  if (number == 11) look.lightDiffuse = {1.0f, 0.5f, 0.5f, 0.0f};  // a reddish evening
  if (number == 4 || number == 5) look.footstepSound = ".\\data\\sound\\walk2.wav";
  if (number >= 7 && number <= 9) look.footstepSound = ".\\data\\sound\\water.wav";
  if (number >= 10 && number <= 12) look.footstepSound = ".\\data\\sound\\snow.wav";
  return look;
}

CStageCommon::CStageCommon(const StageLook& look) {
  m_StageNumber = look.number;
  if (look.onFinished) AddCallback(look.onFinished);
  try {
    CDirectX9::SafeSetRenderState(D3DRS_AMBIENT, look.ambient);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = look.lightDiffuse;
    light.Ambient = D3DCOLORVALUE{0.3f, 0.3f, 0.3f, 0.0f};
    light.Direction = look.lightDirection;
    m_Light = new CD3DLight();
    m_Light->Create(light);
    m_Sky = new CD3DXObject();
    m_Sky->Load(".\\data\\xfile\\mapparts\\sky.x");
  } catch (...) {
    // The stage base's destructor takes back the rest; marked dead, the stage leaves the list
    // without being reported as a live character deleted.
    ReleaseSkyAndLight();
    m_Life = 0;
    throw;
  }
  // Set only after the sky and the light were built, because a failure above rethrows before
  // reaching this.
  if (look.footstepSound) {
    std::snprintf(m_Player->m_FootstepSound, sizeof m_Player->m_FootstepSound, "%s", look.footstepSound);
  }
}

CStageCommon::~CStageCommon() {
  ReleaseSkyAndLight();
  if (GetResult() == kStageCleared) {
    FireCallbacks(0);
  } else if (GetResult() == kStageLost) {
    // A lost stage resets the score before it reports.
    g_Score = 0;
    FireCallbacks(1);
  }
}

void CStageCommon::ReleaseSkyAndLight() {
  if (m_Sky) {
    m_Sky->Release();
    delete m_Sky;
    m_Sky = nullptr;
  }
  if (m_Light) {
    m_Light->Off();
    delete m_Light;
    m_Light = nullptr;
  }
}

void CStageCommon::DrawSky() {
  // The angle comes from the age each frame rather than adding up, so age 4000 turns the sky
  // exactly 1 radian.
  D3DXMatrixRotationY(m_Sky->GetMatrix(), static_cast<float>(m_Age) * 0.00025f);
  m_Sky->Update();
  m_Sky->Render();
}
