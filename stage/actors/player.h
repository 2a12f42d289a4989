// The player's figure: control and movement in two schemes (eight-way in view modes 0 and 1, tank
// control in view mode 2), wall collision with corner sliding, standing on the parts' heights,
// the shot launcher, the animation tracks and footsteps (player_control.cpp); the four states,
// damage, the power-up timers, drawing with the barrier, and the shadow blob (player.cpp).
//
// A heading h (radians in [0, 2π)) faces (sin h, 0, cos h): 0 faces +z, π/2 faces +x.
#pragma once

#include "framework/character/character.h"
#include "stage/actors/walker.h"

class CD3DXObject;
class CLifeDisplay;
class CPlayerShadow;
class CStageBase;

using PlayerState = int;
constexpr PlayerState kPlayerNormal = 0;
constexpr PlayerState kPlayerDown = 1;        // hit, waiting to reappear, invisible
constexpr PlayerState kPlayerBlinking = 2;    // reappeared: controlled, cannot be hit
constexpr PlayerState kPlayerOutOfLives = 3;  // invisible, no control; final

// Shot kinds: how many bullets a launch fires.
constexpr int kShotSingle = 8;
constexpr int kShotTwin = 7;
constexpr int kShotFourWay = 4;

// Counts the player's walking frames, and its value at the last footstep; never reset.
extern int g_PlayerStepCounter;
extern int g_PlayerLastStepFrame;

// The player's size for the small timer: 0.7 while it runs, flickering back to full size in
// four frames out of eight once fewer than 120 frames are left.
float PlayerScale(int smallTimer);

class CPlayer : public CCharacter {
 public:
  // The stage passes g_UseSSMeshes as useSSMesh.
  CPlayer(CStageBase* stage, bool useSSMesh);
  ~CPlayer() override;
  int Update() override;
  int Draw() override;

  // One hit: a life less; down for 121 frames, or out of lives; the power-ups end.
  void Damage();

  // The control step (states 0 and 2, not frozen).
  int UpdateControl();
  // Reads the buttons and the view mode: turns the heading and writes this frame's step; true
  // when a direction (or in tank control any of the four arrows) is held.
  bool ReadInput(float& dx, float& dz);
  void TurnToward(float target);
  void DrawBarrier();

  float m_X = 0.0f;
  float m_Y = 0.0f;
  float m_Z = -12.0f;
  float m_Heading = 0.0f;
  CD3DXObject* m_Mesh = nullptr;  // owned
  int m_Lives = 0;
  PlayerState m_State = kPlayerBlinking;
  int m_BlinkTimer = 180;
  int m_RespawnWait = 0;
  int m_BarrierTimer = 0;
  int m_SmallTimer = 0;    // while positive: scale 0.7 and speed 0.06
  int m_SpareTimer = 0;
  int m_ShotKind = kShotSingle;
  int m_ShotTimer = 0;     // frames until the shot kind falls back to single
  bool m_Frozen = false;   // set by the bomb item, cleared when the bomb timer runs out
  CStageBase* m_Stage = nullptr;
  int m_Animation = kTrackStand;
  float m_ShootCounter = 0.0f;
  char m_FootstepSound[256] = {};
  float m_HalfSize = 0.6f;  // half the side of the square that collides with walls
  CPlayerShadow* m_Shadow = nullptr;
  CLifeDisplay* m_LifeDisplay = nullptr;
  int m_Shooting = 0;       // 1 while a shot is under way (41 frames)

 private:
  // The parts of the control step after the move.
  void PlaceMesh();
  void Animate(bool moved);
  void Footstep();
  // The white flash of the blink and of the shot kind's last frames, or the loaded materials.
  void Flash(bool white);
};

// The dark blob on the ground under the player (not on the snow stages with the stencil effect).
class CPlayerShadow : public CCharacter {
 public:
  explicit CPlayerShadow(CPlayer* owner);
  int Update() override { return DoNothing(); }
  int Draw() override;

 private:
  CPlayer* m_Owner;
};
