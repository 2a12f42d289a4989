// Explosions and debris.
#include "stage/effects/explosion.h"

#include <cstdlib>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/breakable_object.h"
#include "framework/sound/sound.h"

namespace {

// Ninety frames is also the age at which BlastBrightness reaches 0, so the blast has faded out
// fully when it ends.
constexpr int kBlastLife = 90;
constexpr int kDebrisLife = 80;

}  // namespace

CBombExplosion::CBombExplosion(float x, float y, float z, const std::shared_ptr<CD3DXObject>& blast,
                               const std::shared_ptr<CD3DXBreakableObject>& wreck, int kind)
    : m_Blast(blast), m_X(x), m_Y(y), m_Z(z) {
  m_Translucent = true;
  SetLife(kBlastLife);
  // Any other kind plays only the bomb sound. With g_SoundOn off there is no sound at all, but the
  // debris and the flash still appear.
  if (kind == 3 || kind == 4) {
    new CDebris(x, y, z, wreck);
    if (g_SoundOn) PlayEffect(".\\data\\sound\\break.wav", 0, 0);
  } else if (g_SoundOn) {
    PlayEffect(".\\data\\sound\\bomb.wav", 0, 0);
  }
  new CScreenFlash();
}

float BlastBrightness(int age) { return static_cast<float>(kBlastLife - age) * 0.011111111f; }

int CBombExplosion::Draw() {
  // The material in effect before the blast is put back at the end, so later draws do not pick up
  // the faded one.
  const D3DMATERIAL9 kept = CDirectX9::GetCachedMaterial();
  // The blast adds to the picture (one, one), so a darker material is a fainter blast.
  const float a = BlastBrightness(m_Age);
  D3DMATERIAL9 faded{};
  faded.Diffuse = faded.Ambient = faded.Specular = faded.Emissive = D3DCOLORVALUE{a, a, a, a};
  faded.Power = 1.0f;
  m_Blast->BlendMaterial(m_Blast->GetRoot(), faded, 1.0f);
  // Culling is off so both sides of the blast show, and depth writes are off so it hides nothing
  // drawn after it. Neither state is restored here.
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  D3DXMatrixTranslation(m_Blast->GetMatrix(), m_X, m_Y + 0.01f, m_Z);
  // The shared mesh's animation time is this explosion's own age in frames.
  m_Blast->SetTime(static_cast<double>(m_Age));
  m_Blast->Update();
  m_Blast->Render();
  CDirectX9::SafeSetMaterial(&kept);
  return 1;
}

CDebris::CDebris(float x, float y, float z, const std::shared_ptr<CD3DXBreakableObject>& wreck)
    : m_Wreck(wreck), m_Motion{x, y, z, 0.0f, 0.07f, 0.0f, 0.0f, -0.003f, 0.0f} {
  m_Turn = static_cast<float>(std::rand()) * 0.00019175345f;  // 0..2π
  m_Translucent = true;
  SetLife(kDebrisLife);
}

int CDebris::Update() {
  m_Motion.Step();
  return 1;
}

int CDebris::Draw() {
  D3DXMATRIX turn, place;
  D3DXMatrixRotationY(&turn, m_Turn);
  D3DXMatrixTranslation(&place, m_Motion.x, m_Motion.y, m_Motion.z);
  D3DXMatrixMultiply(m_Wreck->GetMatrix(), &turn, &place);
  // The wreck's time advances half a unit per frame: 40 at age 80.
  m_Wreck->SetTime(m_Age * 0.5);
  m_Wreck->Update();
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_Wreck->Render();
  return 1;
}
