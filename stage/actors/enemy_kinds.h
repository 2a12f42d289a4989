// The four enemy kinds, built by the stage when their turn to enter comes. They differ only in
// hit points, speed, animation rate and, for two of them, a red tint that grows as they lose hit
// points (every frame, also while frozen); all draw as CEnemyBase does.
#pragma once

#include <memory>
#include <string>

#include "stage/actors/enemy_base.h"

class CD3DXObject;
class CStageBase;

// "3goutyan": 1 hit point, speed 0.06, animation 1.1 a step.
class CEnemy3goutyan : public CEnemyBase {
 public:
  CEnemy3goutyan(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z, CStageBase* stage);
  int Update() override;
  bool GetStep(float& dx, float& dz) override;

 protected:
  double AnimationRate() const override { return 1.1; }
};

// "6gousan": 6 hit points, speed 0.032, animation 0.9; tint 1 - (hit points - 1) × 0.2.
class CEnemy6gousan : public CEnemyBase {
 public:
  CEnemy6gousan(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z, CStageBase* stage);
  int Update() override;
  bool GetStep(float& dx, float& dz) override;

 protected:
  double AnimationRate() const override { return 0.9; }
};

// "Panzer": 3 hit points, speed 0.04, animation 1.0; tint 1 - (hit points - 1) × 0.5.
class CEnemyPanzer : public CEnemyBase {
 public:
  CEnemyPanzer(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z, CStageBase* stage);
  int Update() override;
  bool GetStep(float& dx, float& dz) override;

 protected:
  double AnimationRate() const override { return 1.0; }
};

// "Sherman": 1 hit point, speed 0.04, animation 1.0.
class CEnemySherman : public CEnemyBase {
 public:
  CEnemySherman(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z, CStageBase* stage);
  int Update() override;
  bool GetStep(float& dx, float& dz) override;

 protected:
  double AnimationRate() const override { return 1.0; }
};

// One enemy kind as the enemy files name it: its mesh files under .\data\xfile\ (the "SS" one on
// stages 7 to 9) and how the stage builds it, the entry's mesh passing to the enemy.
struct EnemyKind {
  const char* name;
  const char* mesh;
  const char* ssMesh;
  CEnemyBase* (*build)(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z,
                       CStageBase* stage);
};

// The kind of that name, compared exactly and case-sensitively; null for a name of none of the four.
const EnemyKind* FindEnemyKind(const std::string& name);
