// The player's control step: input, turning, movement with wall collision and corner sliding,
// standing height, the shot, the world matrix, the animation tracks and the footsteps.
#include "stage/actors/player.h"

#include <cmath>

#include "common/game_state.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/input/input.h"
#include "framework/sound/sound.h"
#include "stage/actors/shots.h"
#include "stage/effects/particles.h"
#include "stage/stage_base.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kTankTurnStep = 0.09817477f;  // π/32 a frame in tank control
constexpr float kSpeed = 0.05f;
constexpr float kSmallSpeed = 0.06f;
constexpr float kDiagonal = 0.70710678f;  // √0.5
constexpr int kFootstepPuffs = 20;

// The step of each of the eight directions, 0 up (+z) clockwise to 7 up-left, in units of speed.
constexpr float kDirectionX[8] = {0, kDiagonal, 1, kDiagonal, 0, -kDiagonal, -1, -kDiagonal};
constexpr float kDirectionZ[8] = {1, kDiagonal, 0, -kDiagonal, -1, -kDiagonal, 0, kDiagonal};

}  // namespace

float PlayerScale(int smallTimer) {
  // The size flickers back to full in the last 120 frames.
  if (smallTimer < 120 && smallTimer % 8 < 4) return 1.0f;
  return smallTimer > 0 ? 0.7f : 1.0f;
}

void CPlayer::TurnToward(float target) { m_Heading = TurnHeadingToward(m_Heading, target); }

bool CPlayer::ReadInput(float& dx, float& dz) {
  const float s = m_SmallTimer > 0 ? kSmallSpeed : kSpeed;
  if (g_ViewMode == 0 || g_ViewMode == 1) {
    // The body walks in the held direction at once while its heading catches up.
    for (int d = 0; d < 8; ++d) {
      if (!CInput::IsDirection(d)) continue;
      TurnToward(static_cast<float>(d) * (kPi / 4.0f));
      dx = s * kDirectionX[d];
      dz = s * kDirectionZ[d];
      return true;
    }
    return false;
  }
  if (g_ViewMode != 2) return false;
  // Tank control: forward and back along the heading before this frame's turn.
  const float h = m_Heading;
  const bool up = g_Input.IsPress(INPUT_UP);
  const bool down = g_Input.IsPress(INPUT_DOWN);
  const bool right = g_Input.IsPress(INPUT_RIGHT);
  const bool left = g_Input.IsPress(INPUT_LEFT);
  if (up) {
    dx = s * std::sin(h);
    dz = s * std::cos(h);
  }
  if (down) {
    dx = -s * std::sin(h);
    dz = -s * std::cos(h);
  }
  if (right) {
    m_Heading += kTankTurnStep;
    if (m_Heading >= kTwoPi) m_Heading -= kTwoPi;
  }
  if (left) {
    m_Heading -= kTankTurnStep;
    if (m_Heading < 0.0f) m_Heading += kTwoPi;
  }
  // Turning on the spot counts as moving.
  return up || down || right || left;
}

int CPlayer::UpdateControl() {
  float dx = 0.0f;
  float dz = 0.0f;
  bool moved = true;
  if (!m_Shooting) moved = ReadInput(dx, dz);

  // The cell at the start of the frame serves the whole collision step.
  const int col = CellColumnOf(m_X);
  const int row = CellRowOf(m_Z);
  if (IsOnMap(col, row)) m_Y = StandingHeightAt(col, row);
  MoveWithWalls(col, row, m_HalfSize, dx, dz, &m_X, &m_Z);

  if (g_Input.IsPush(INPUT_Z) && !m_Shooting) {
    m_ShootCounter = 0.0f;
    m_Shooting = 1;
    new CShotLauncher(m_ShotKind, m_X, m_Y, m_Z, m_Heading, m_Stage->GetMesh(kMeshFire));
  }

  PlaceMesh();
  Animate(moved);
  if (m_Animation == kTrackWalk) Footstep();
  return 1;
}

void CPlayer::PlaceMesh() {
  const float k = PlayerScale(m_SmallTimer);
  D3DXMATRIX scale, turn, place;
  D3DXMatrixScaling(&scale, k, k, k);
  D3DXMatrixRotationY(&turn, m_Heading);
  D3DXMatrixTranslation(&place, m_X, m_Y, m_Z);
  D3DXMATRIX* world = m_Mesh->GetMatrix();
  D3DXMatrixMultiply(world, &scale, &turn);
  D3DXMatrixMultiply(world, world, &place);
}

void CPlayer::Animate(bool moved) {
  StepPose(m_Mesh, m_Shooting, m_ShootCounter, m_Animation, moved);
  m_Mesh->SetTime(m_Mesh->GetTime() + 1.0);
}

void CPlayer::Footstep() {
  // Two footsteps of each walk cycle, at least ten walking frames apart.
  const int cycle = static_cast<int>(m_Mesh->GetTime()) % 48;
  if (g_PlayerStepCounter > g_PlayerLastStepFrame + 9 && (cycle == 10 || cycle == 34)) {
    if (m_Stage->m_StageNumber >= 7 && m_Stage->m_StageNumber <= 12) {
      for (int i = 0; i < kFootstepPuffs; ++i) new CFootstepPuff(m_X, m_Y, m_Z, m_Heading);
    }
    if (g_SoundOn) PlayEffect(m_FootstepSound, 0, 0);
    g_PlayerLastStepFrame = g_PlayerStepCounter;
  }
  ++g_PlayerStepCounter;
}
