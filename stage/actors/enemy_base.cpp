// The enemies' common behaviour.
#include "stage/actors/enemy_base.h"

#include "framework/graphics/mesh/d3dx_object.h"

std::vector<CEnemyBase*> g_Enemies;
int g_NextEnemyId = 0;
int g_EnemyStepCounter = 0;
int g_EnemyLastStepFrame = 0;

CEnemyBase::CEnemyBase() {}
CEnemyBase::~CEnemyBase() {}
int CEnemyBase::Update() { return 1; }
int CEnemyBase::Draw() { return 1; }
bool CEnemyBase::Think() { return true; }
void CEnemyBase::TurnToward(float) {}
int CEnemyBase::Walk() { return 1; }
