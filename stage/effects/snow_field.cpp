// The snow field.
#include "stage/effects/snow_field.h"

CSnowField::CSnowField(bool recover) : m_Recover(recover) {}
CSnowField::~CSnowField() = default;
int CSnowField::Update() { return 1; }
int CSnowField::Draw() { return 1; }
void CSnowField::Dent(float, float) {}
void CSnowField::AddShadowCaster(float, float) {}
float CSnowField::GetHeight(float, float) const { return 0.0f; }
void CSnowField::SetHeight(float, float, float) {}
void CSnowField::SetRestHeight(float, float, float) {}
