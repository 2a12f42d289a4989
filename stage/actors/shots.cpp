// Bullets and the shot launcher.
#include "stage/actors/shots.h"

#include "framework/graphics/mesh/d3dx_object.h"

std::vector<CPlayerShotBase*> g_PlayerShots;
std::vector<CEnemyShotBase*> g_EnemyShots;

CPlayerShotBase::CPlayerShotBase() {}
CPlayerShotBase::~CPlayerShotBase() {}
CEnemyShotBase::CEnemyShotBase() {}
CEnemyShotBase::~CEnemyShotBase() {}

CPlayerShot::CPlayerShot(float, float, float, float, const std::shared_ptr<CD3DXObject>& mesh) : m_Mesh(mesh) {}
int CPlayerShot::Update() { return 1; }
int CPlayerShot::Draw() { return 1; }
CEnemyShot::CEnemyShot(float, float, float, float, const std::shared_ptr<CD3DXObject>& mesh) : m_Mesh(mesh) {}
int CEnemyShot::Update() { return 1; }
int CEnemyShot::Draw() { return 1; }

CShotLauncher::CShotLauncher(int kind, float x, float y, float z, float heading,
                             const std::shared_ptr<CD3DXObject>& mesh)
    : m_Mesh(mesh), m_Kind(kind), m_X(x), m_Y(y), m_Z(z), m_Heading(heading) {}
int CShotLauncher::Update() { return 1; }
int CShotLauncher::Draw() { return 1; }
