// Bullets and the shot launcher.
#include "stage/actors/shots.h"

#include <algorithm>
#include <cmath>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/sound/sound.h"
#include "stage/actors/player.h"
#include "stage/effects/billboard.h"
#include "stage/effects/particles.h"

// Each CPlayerShotBase constructor appends here and each destructor erases its entry, so hit tests
// that walk this list see shots in the order they were made.
std::vector<CPlayerShotBase*> g_PlayerShots;
std::vector<CEnemyShotBase*> g_EnemyShots;

namespace {

// Units per frame. The velocity is this times (sin h, 0, cos h), so a bullet covers 0.125 a frame
// at any heading; heading π/2 gives (0.125, 0, about 0).
constexpr float kBulletSpeed = 0.125f;
constexpr int kLauncherLife = 32;
// Update fires only on the frame m_Age equals this, so a launcher fires at most once.
constexpr int kLaunchAge = 24;
constexpr int kLaunchSparks = 20;
// The four-way launch adds k·π/2 to the heading without wrapping it into [0, 2π); sin and cos take
// the larger angles as they are.
constexpr float kHalfPi = 1.5707964f;
const char kShotSound[] = ".\\data\\sound\\shot.wav";

// Erases only the first matching pointer and does nothing when the pointer is absent.
template <typename Shot>
void RemoveFirst(std::vector<Shot*>& list, Shot* shot) {
  auto it = std::find(list.begin(), list.end(), shot);
  if (it != list.end()) list.erase(it);
}

// Both sides' bullets: one unit ahead of the start point, turned 0.1 radian to the right of the
// heading and 0.7 above it, flying along the heading.
template <typename Shot>
void StartBullet(Shot& shot, float x, float y, float z, float heading) {
  shot.m_Translucent = true;
  // Heading 0 starts the bullet at about (x + 0.0998, y + 0.7, z + 0.995).
  shot.m_X = x + std::sin(heading + 0.1f);
  shot.m_Y = y + 0.7f;
  shot.m_Z = z + std::cos(heading + 0.1f);
  shot.m_VX = kBulletSpeed * std::sin(heading);
  // No vertical speed, so a bullet keeps the height y + 0.7 it started at.
  shot.m_VY = 0.0f;
  shot.m_VZ = kBulletSpeed * std::cos(heading);
  shot.m_Heading = heading;
}

template <typename Shot>
void MoveBullet(Shot& shot) {
  shot.m_X += shot.m_VX;
  shot.m_Y += shot.m_VY;
  shot.m_Z += shot.m_VZ;
}

// The bullet meshes blend one/one, so bullets glow and never hide one another.
template <typename Shot>
void DrawBullet(const Shot& shot, CD3DXObject& mesh) {
  D3DXMATRIX turn, place;
  D3DXMatrixRotationY(&turn, shot.m_Heading);
  D3DXMatrixTranslation(&place, shot.m_X, shot.m_Y, shot.m_Z);
  // The product applies the turn first and then the move, so the mesh spins about its own origin;
  // the other order would swing it around the world origin.
  D3DXMatrixMultiply(mesh.GetMatrix(), &turn, &place);
  // The mesh's animation time runs at half a unit per frame of age.
  mesh.SetTime(shot.m_Age * 0.5);
  mesh.Update();
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  mesh.Render();
}

}  // namespace

CPlayerShotBase::CPlayerShotBase() { g_PlayerShots.push_back(this); }
CPlayerShotBase::~CPlayerShotBase() { RemoveFirst<CPlayerShotBase>(g_PlayerShots, this); }
CEnemyShotBase::CEnemyShotBase() { g_EnemyShots.push_back(this); }
CEnemyShotBase::~CEnemyShotBase() { RemoveFirst<CEnemyShotBase>(g_EnemyShots, this); }

CPlayerShot::CPlayerShot(float x, float y, float z, float heading, const std::shared_ptr<CD3DXObject>& mesh)
    : m_Mesh(mesh) {
  StartBullet(*this, x, y, z, heading);
}

int CPlayerShot::Update() {
  MoveBullet(*this);
  return 1;
}

int CPlayerShot::Draw() {
  DrawBullet(*this, *m_Mesh);
  return 1;
}

CEnemyShot::CEnemyShot(float x, float y, float z, float heading, const std::shared_ptr<CD3DXObject>& mesh)
    : m_Mesh(mesh) {
  StartBullet(*this, x, y, z, heading);
  // Enemy bullets play the sound one by one as they are made; player bullets rely on the
  // launcher's single sound per launch.
  if (g_SoundOn) PlayEffect(kShotSound, 0, 0);
}

int CEnemyShot::Update() {
  MoveBullet(*this);
  return 1;
}

int CEnemyShot::Draw() {
  DrawBullet(*this, *m_Mesh);
  return 1;
}

CShotLauncher::CShotLauncher(int kind, float x, float y, float z, float heading,
                             const std::shared_ptr<CD3DXObject>& mesh)
    : m_Mesh(mesh), m_Kind(kind), m_X(x), m_Y(y), m_Z(z), m_Heading(heading) {
  m_Translucent = true;
  SetLife(kLauncherLife);
}

int CShotLauncher::Update() {
  if (m_Age != kLaunchAge) return 1;
  const float h = m_Heading;
  // Any other kind makes no bullets, but the flash and sparks below still come.
  if (m_Kind == kShotSingle || m_Kind == kShotTwin || m_Kind == kShotFourWay) {
    // One sound for all the bullets of a launch.
    if (g_SoundOn) PlayEffect(kShotSound, 0, 0);
    if (m_Kind == kShotSingle) {
      new CPlayerShot(m_X, m_Y, m_Z, h, m_Mesh);
    } else if (m_Kind == kShotTwin) {
      // 0.3 to the left and 0.3 to the right of the launch point.
      new CPlayerShot(m_X - 0.3f * std::cos(h), m_Y, m_Z + 0.3f * std::sin(h), h, m_Mesh);
      // Heading 0 puts the two bullets at x − 0.3 and x + 0.3 with the same z.
      new CPlayerShot(m_X + 0.3f * std::cos(h), m_Y, m_Z - 0.3f * std::sin(h), h, m_Mesh);
    } else {
      // Heading 0 fires along 0, π/2, π and 3π/2, one bullet each way from the same point.
      for (int k = 0; k < 4; ++k) new CPlayerShot(m_X, m_Y, m_Z, h + kHalfPi * static_cast<float>(k), m_Mesh);
    }
  }
  new CScreenFlash();
  for (int i = 0; i < kLaunchSparks; ++i) new CSpark(m_X, m_Y, m_Z, h);
  return 1;
}

int CShotLauncher::Draw() {
  // At the launch frame, age 24, the glow is turned 0.48 radian and its corners lie 1.7 from the
  // centre.
  DrawTurningGlow(m_X, m_Y, m_Z, m_Age, 0.13f, 0.005f, 0.37f, 0.245f);
  return 1;
}
