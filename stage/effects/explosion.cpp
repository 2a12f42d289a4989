// Explosions and debris.
#include "stage/effects/explosion.h"

#include "framework/graphics/mesh/breakable_object.h"

CBombExplosion::CBombExplosion(float x, float y, float z, const std::shared_ptr<CD3DXObject>& blast,
                               const std::shared_ptr<CD3DXBreakableObject>&, int)
    : m_Blast(blast), m_X(x), m_Y(y), m_Z(z) {}
int CBombExplosion::Draw() { return 1; }
CDebris::CDebris(float x, float y, float z, const std::shared_ptr<CD3DXBreakableObject>& wreck)
    : m_Wreck(wreck), m_X(x), m_Y(y), m_Z(z), m_VX(0), m_VY(0), m_VZ(0), m_AX(0), m_AY(0), m_AZ(0), m_Turn(0) {}
int CDebris::Update() { return 1; }
int CDebris::Draw() { return 1; }
