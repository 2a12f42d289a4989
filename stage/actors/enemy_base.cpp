// The enemies' common behaviour: thinking, walking, the attack, footsteps and drawing.
#include "stage/actors/enemy_base.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/actors/walker.h"
#include "stage/effects/enemy_fire.h"
#include "stage/effects/enemy_marker.h"
#include "stage/effects/particles.h"
#include "stage/stage_base.h"

std::vector<CEnemyBase*> g_Enemies;
int g_NextEnemyId = 0;
int g_EnemyStepCounter = 0;
int g_EnemyLastStepFrame = 0;

namespace {

// The side ahead is read from the single-precision heading against bounds at 1, 3, 5 and 7
// times the single-precision π over 4, held in double precision. The fully turned diagonal
// headings fall on them unevenly: north-east and north-west test north, south-east east and
// south-west west.
constexpr double kSideBound1 = 0.7853981852531433;
constexpr double kSideBound3 = 2.35619455575943;
constexpr double kSideBound5 = 3.9269909262657166;
constexpr double kSideBound7 = 5.497787296772003;

// Sides 0 north (row - 1), 1 east (column + 1), 2 south (row + 1), 3 west (column - 1).
constexpr int kSideCol[4] = {0, 1, 0, -1};
constexpr int kSideRow[4] = {-1, 0, 1, 0};

int SideAhead(float heading) {
  const double h = heading;
  if (h <= kSideBound1 || h > kSideBound7) return 0;
  if (h <= kSideBound3) return 1;
  if (h <= kSideBound5) return 2;
  return 3;
}

bool IsSideOpen(int col, int row, int side) {
  return PartKindAt(col + kSideCol[side], row + kSideRow[side]) == kPartOpen;
}

// The heading each walking direction turns to, in single precision.
constexpr float kDirectionHeading[8] = {0.0f,      0.7853982f, 1.5707964f, 2.3561945f,
                                        3.1415927f, 3.926991f,  4.712389f,  5.4977875f};
// The step's signs per direction: x and z, 0 leaving that component alone.
constexpr int kDirectionX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDirectionZ[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// Footstep puffs come at these animation times of each 48.
constexpr int kStepCycle = 48;
constexpr int kStepTimeA = 10;
constexpr int kStepTimeB = 34;
constexpr int kFootstepPuffs = 20;

}  // namespace

CEnemyBase::CEnemyBase() {
  g_Enemies.push_back(this);
  m_Id = g_NextEnemyId++;
  m_Marker = new CEnemyMarker(this);
}

CEnemyBase::~CEnemyBase() {
  auto it = std::find(g_Enemies.begin(), g_Enemies.end(), this);
  if (it != g_Enemies.end()) g_Enemies.erase(it);
  if (m_Mesh != nullptr) {
    m_Mesh->Release();
    delete m_Mesh;
    m_Mesh = nullptr;
  }
  // The marker stands behind its enemy in the character list, so the sweep that deletes the
  // enemy deletes the marker too.
  if (m_Marker != nullptr && IsInCharacterList(m_Marker)) {
    m_Marker->Kill();
    m_Marker = nullptr;
  }
}

void CEnemyBase::Enter(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z,
                       CStageBase* stage, int hitPoints) {
  m_Radius = 0.6f;
  m_AttackCounter = 0.0f;
  m_Attacking = 0;
  m_Direction = 4;
  m_FramesSinceTurn = 0;
  m_Mesh = mesh;
  m_ShotMesh = shotMesh;
  m_Stage = stage;
  m_X = x;
  m_Y = 0.0f;
  m_Z = z;
  m_HitPoints = hitPoints;
  m_Mesh->SetAnimation(kTrackStand, 0.0f);
  Walk();
}

int CEnemyBase::Update() {
  const int stage = m_Stage->m_StageNumber;
  // The snow stages draw stencil shadows in place of the markers.
  if (g_StencilEffectOn && stage >= 10 && stage <= 12 && m_Marker != nullptr) {
    if (IsInCharacterList(m_Marker)) {
      m_Marker->Kill();
      m_Marker = nullptr;
    }
  }
  if (m_Animation != kTrackWalk) return 1;
  // The counter runs over the walking updates of all enemies together, so two bursts are at
  // least ten such updates apart whichever enemies made them.
  if (g_EnemyStepCounter <= g_EnemyLastStepFrame + 9) {
    ++g_EnemyStepCounter;
    return 1;
  }
  const int t = static_cast<int>(m_Mesh->GetTime()) % kStepCycle;
  if (t != kStepTimeA && t != kStepTimeB) {
    ++g_EnemyStepCounter;
    return 1;
  }
  if (stage >= 7 && stage <= 9 && m_Mesh->IsVisible()) {
    for (int i = 0; i < kFootstepPuffs; ++i) new CFootstepPuff(m_X, m_Y, m_Z, m_Heading);
  }
  g_EnemyLastStepFrame = g_EnemyStepCounter;
  ++g_EnemyStepCounter;
  return 1;
}

bool CEnemyBase::Think() {
  if (m_Age < kEnemyStandingFrames) {
    m_Direction = kEnemyStand;
    return true;
  }
  if (m_Direction == kEnemyStand) {
    int d = rand() % 8;
    if (d == 0) d = (rand() % 2) * 4;
    m_Direction = d;
  }
  if (++m_FramesSinceTurn < kEnemyTurnHold) return true;

  // Off every cell (only where the enemy file places one off the map) there is no wall to
  // turn from.
  int col = 0, row = 0;
  if (FindCellOf(m_X, m_Z, &col, &row) && !IsSideOpen(col, row, SideAhead(m_Heading))) {
    const bool anySideOpen =
        IsSideOpen(col, row, 0) || IsSideOpen(col, row, 1) || IsSideOpen(col, row, 2) || IsSideOpen(col, row, 3);
    // Walled in on all four sides, no draw could find a way out: the enemy keeps its direction
    // and looks again after the next hold.
    if (anySideOpen) {
      int side;
      do {
        side = rand() % 4;
      } while (!IsSideOpen(col, row, side));
      m_Direction = 2 * side;
    }
    m_FramesSinceTurn = 0;
  }
  if (rand() % 97 == 0) m_Direction = kEnemyStand;
  return true;
}

void CEnemyBase::TurnToward(float target) { m_Heading = TurnHeadingToward(m_Heading, target); }

bool CEnemyBase::StepAt(float speed, float& dx, float& dz) {
  if (m_Direction < 0 || m_Direction > 7) return false;
  const float diagonal = static_cast<float>(static_cast<double>(speed) * std::sqrt(0.5));
  const float along = m_Direction % 2 == 0 ? speed : diagonal;
  TurnToward(kDirectionHeading[m_Direction]);
  if (kDirectionX[m_Direction] != 0) dx = along * static_cast<float>(kDirectionX[m_Direction]);
  if (kDirectionZ[m_Direction] != 0) dz = along * static_cast<float>(kDirectionZ[m_Direction]);
  return true;
}

int CEnemyBase::Walk() {
  float dx = 0.0f, dz = 0.0f;
  bool stepping = true;
  if (!m_Attacking) stepping = GetStep(dx, dz);

  // The cell at the start of the walk serves the whole collision, even after the enemy moved.
  const int col = CellColumnOf(m_X), row = CellRowOf(m_Z);
  m_Y = StandingHeightAt(col, row);
  MoveWithWalls(col, row, m_Radius, dx, dz, &m_X, &m_Z);

  if (m_Direction == kEnemyStand && m_Age > kEnemyStandingFrames && !m_Attacking) {
    m_AttackCounter = 0.0f;
    m_Attacking = 1;
    new CEnemyFire(this);
  }

  D3DXMATRIX turn, place;
  D3DXMatrixRotationY(&turn, m_Heading);
  D3DXMatrixTranslation(&place, m_X, m_Y, m_Z);
  D3DXMatrixMultiply(m_Mesh->GetMatrix(), &turn, &place);

  StepPose(m_Mesh, m_Attacking, m_AttackCounter, m_Animation, stepping);
  m_Mesh->SetTime(m_Mesh->GetTime() + AnimationRate());
  return 1;
}

void CEnemyBase::Tint(float weight) {
  D3DMATERIAL9 red{};
  red.Diffuse = red.Ambient = red.Specular = red.Emissive = D3DCOLORVALUE{1.0f, 0.0f, 0.0f, 1.0f};
  red.Power = 1.0f;
  m_Mesh->BlendMaterial(m_Mesh->GetRoot(), red, weight);
}

int CEnemyBase::Act() {
  if (m_Frozen) return 1;
  CEnemyBase::Update();
  Think();
  Walk();
  return 1;
}

int CEnemyBase::Draw() {
  if (m_Blink && m_Age % 10 >= 5) return 1;
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_Mesh->Update();
  m_Mesh->Render();
  return 1;
}
