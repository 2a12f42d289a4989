// The enemy fire.
#include "stage/effects/enemy_fire.h"

#include "framework/graphics/mesh/d3dx_object.h"

CEnemyFire::CEnemyFire(CEnemyBase*) : m_Id(0), m_Visible(false), m_X(0), m_Y(0), m_Z(0), m_Heading(0) {}
int CEnemyFire::Update() { return 1; }
int CEnemyFire::Draw() { return 1; }
