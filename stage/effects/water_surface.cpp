// The water surface.
#include "stage/effects/water_surface.h"

CWaterSurface::CWaterSurface() : m_Heights{}, m_Vertices{}, m_Indices{} {}
CWaterSurface::~CWaterSurface() = default;
int CWaterSurface::Update() { return 1; }
int CWaterSurface::Draw() { return 1; }
void CWaterSurface::AddRipple(float, float, float) {}
