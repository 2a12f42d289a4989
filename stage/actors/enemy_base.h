// What the four enemy kinds share: the list of live enemies with the run-wide id, thinking
// (direction choice, turning away from walls, stopping to attack), walking with wall collision
// and corner sliding, standing on the parts' heights, the attack, the footstep puffs, the frozen
// and blink flags, and drawing. The kinds (enemy_kinds.h) add hit points, speed, animation rate
// and a red tint.
//
// Directions 0..7 are the eight walking directions clockwise from +z in 45° steps (0 +z, 2 +x,
// 4 -z, 6 -x); 8 is standing still.
#pragma once

#include <memory>
#include <vector>

#include "framework/character/character.h"

class CD3DXObject;
class CEnemyBase;
class CEnemyMarker;
class CStageBase;

using EnemyDirection = int;
constexpr EnemyDirection kEnemyStand = 8;

using EnemyAnimation = int;  // 0 attack, 1 stand, 2 walk (the mesh's tracks)

// An enemy stands still for its first frames, and after turning away from a wall walks on for
// this many thinking steps before it looks at walls or stops again.
constexpr int kEnemyStandingFrames = 30;
constexpr int kEnemyTurnHold = 40;

// The live enemies in order of construction; never owns them.
extern std::vector<CEnemyBase*> g_Enemies;
extern int g_NextEnemyId;
// Walking base updates of all enemies together, and their value at the last footstep burst.
extern int g_EnemyStepCounter;
extern int g_EnemyLastStepFrame;

class CEnemyBase : public CCharacter {
 public:
  CEnemyBase();
  ~CEnemyBase() override;

  // Marker removal on the snow stages with the stencil effect; footstep puffs.
  int Update() override;
  int Draw() override;

  // Chooses the direction; always true.
  bool Think();
  void TurnToward(float target);
  // The kind's step for the current direction: turns toward it and writes dx, dz; false for 8.
  virtual bool GetStep(float& dx, float& dz) = 0;
  // Moves, places and animates the enemy with the kind's step and animation rate.
  int Walk();

  int m_Id = 0;
  CD3DXObject* m_Mesh = nullptr;  // owned
  std::shared_ptr<CD3DXObject> m_ShotMesh;
  EnemyAnimation m_Animation = 1;
  float m_X = 0.0f, m_Y = 0.0f, m_Z = 0.0f;
  float m_Heading = 0.0f;
  bool m_Frozen = false;
  bool m_Blink = false;  // drawn five frames out of ten
  int m_HitPoints = 1;
  CStageBase* m_Stage = nullptr;
  CEnemyMarker* m_Marker = nullptr;
  float m_Radius = 0.6f;
  float m_AttackCounter = 0.0f;
  int m_Attacking = 0;
  EnemyDirection m_Direction = 4;
  int m_FramesSinceTurn = 0;

 protected:
  // The kind's animation time per walking step.
  virtual double AnimationRate() const = 0;
  // The kinds' constructors share this: fields, hit points, the stand track and one first walk.
  void Enter(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z, CStageBase* stage,
             int hitPoints);
  // GetStep with the kind's speed per frame along an axis.
  bool StepAt(float speed, float& dx, float& dz);
  // Turns the mesh red by `weight` (0 its own colours, 1 pure red).
  void Tint(float weight);
  // The kinds' update after the tint: nothing while frozen, else base update, think and walk.
  int Act();
};
