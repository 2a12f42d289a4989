// The four enemy kinds: hit points, speeds, tints, and their names and meshes in the enemy files.
#include "stage/actors/enemy_kinds.h"

#include "framework/graphics/mesh/d3dx_object.h"

namespace {

// Speeds per frame along an axis.
constexpr float kSpeed3goutyan = 0.06f;
constexpr float kSpeed6gousan = 0.032f;
constexpr float kSpeedTank = 0.04f;  // Panzer and Sherman

template <class Enemy>
CEnemyBase* Build(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z,
                  CStageBase* stage) {
  return new Enemy(mesh, shotMesh, x, z, stage);
}

}  // namespace

CEnemy3goutyan::CEnemy3goutyan(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z,
                               CStageBase* stage) {
  Enter(mesh, shotMesh, x, z, stage, 1);
}
int CEnemy3goutyan::Update() { return Act(); }
bool CEnemy3goutyan::GetStep(float& dx, float& dz) { return StepAt(kSpeed3goutyan, dx, dz); }

CEnemy6gousan::CEnemy6gousan(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z,
                             CStageBase* stage) {
  Enter(mesh, shotMesh, x, z, stage, 6);
}
int CEnemy6gousan::Update() {
  // Red grows by a fifth with every hit: 0 at six hit points, pure red at one.
  Tint(1.0f - static_cast<float>(m_HitPoints - 1) * 0.2f);
  return Act();
}
bool CEnemy6gousan::GetStep(float& dx, float& dz) { return StepAt(kSpeed6gousan, dx, dz); }

CEnemyPanzer::CEnemyPanzer(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z,
                           CStageBase* stage) {
  Enter(mesh, shotMesh, x, z, stage, 3);
}
int CEnemyPanzer::Update() {
  // Half red after one hit, pure red after two.
  Tint(1.0f - static_cast<float>(m_HitPoints - 1) * 0.5f);
  return Act();
}
bool CEnemyPanzer::GetStep(float& dx, float& dz) { return StepAt(kSpeedTank, dx, dz); }

CEnemySherman::CEnemySherman(CD3DXObject* mesh, const std::shared_ptr<CD3DXObject>& shotMesh, float x, float z,
                             CStageBase* stage) {
  Enter(mesh, shotMesh, x, z, stage, 1);
}
int CEnemySherman::Update() { return Act(); }
bool CEnemySherman::GetStep(float& dx, float& dz) { return StepAt(kSpeedTank, dx, dz); }

const EnemyKind* FindEnemyKind(const std::string& name) {
  static const EnemyKind kKinds[] = {
      {"Sherman", ".\\data\\xfile\\gamesher.x", ".\\data\\xfile\\gamesherSS.x", Build<CEnemySherman>},
      {"3goutyan", ".\\data\\xfile\\game3gou.x", ".\\data\\xfile\\game3gouSS.x", Build<CEnemy3goutyan>},
      {"Panzer", ".\\data\\xfile\\gamepanz.x", ".\\data\\xfile\\gamepanzSS.x", Build<CEnemyPanzer>},
      {"6gousan", ".\\data\\xfile\\game6gou.x", ".\\data\\xfile\\game6gouSS.x", Build<CEnemy6gousan>},
  };
  for (const EnemyKind& kind : kKinds)
    if (name == kind.name) return &kind;
  return nullptr;
}
