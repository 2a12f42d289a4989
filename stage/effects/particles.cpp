// Sparks, footstep puffs and the screen flash.
#include "stage/effects/particles.h"

CSpark::CSpark(float, float, float, float) : m_Motion{}, m_Scale(1.0f) {}
int CSpark::Update() { return 1; }
int CSpark::Draw() { return 1; }
CFootstepPuff::CFootstepPuff(float, float, float, float) : m_Motion{}, m_Scale(1.0f) {}
int CFootstepPuff::Update() { return 1; }
int CFootstepPuff::Draw() { return 1; }
CScreenFlash::CScreenFlash() {}
int CScreenFlash::Draw() { return 1; }
void DrawSparkQuad(const ParticleMotion&, float, int) {}
