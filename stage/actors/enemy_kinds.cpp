// The four enemy kinds.
#include "stage/actors/enemy_kinds.h"

#include "framework/graphics/mesh/d3dx_object.h"

CEnemy3goutyan::CEnemy3goutyan(CD3DXObject*, const std::shared_ptr<CD3DXObject>&, float, float, CStageBase*) {}
int CEnemy3goutyan::Update() { return 1; }
int CEnemy3goutyan::Draw() { return 1; }
bool CEnemy3goutyan::GetStep(float&, float&) { return false; }
CEnemy6gousan::CEnemy6gousan(CD3DXObject*, const std::shared_ptr<CD3DXObject>&, float, float, CStageBase*) {}
int CEnemy6gousan::Update() { return 1; }
int CEnemy6gousan::Draw() { return 1; }
bool CEnemy6gousan::GetStep(float&, float&) { return false; }
CEnemyPanzer::CEnemyPanzer(CD3DXObject*, const std::shared_ptr<CD3DXObject>&, float, float, CStageBase*) {}
int CEnemyPanzer::Update() { return 1; }
int CEnemyPanzer::Draw() { return 1; }
bool CEnemyPanzer::GetStep(float&, float&) { return false; }
CEnemySherman::CEnemySherman(CD3DXObject*, const std::shared_ptr<CD3DXObject>&, float, float, CStageBase*) {}
int CEnemySherman::Update() { return 1; }
int CEnemySherman::Draw() { return 1; }
bool CEnemySherman::GetStep(float&, float&) { return false; }
