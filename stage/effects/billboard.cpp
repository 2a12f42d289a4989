// Camera-facing quads and the drawing of effect quads.
#include "stage/effects/billboard.h"

void MakeBillboard(float, float, float, float, float, float, EffectVertex*) {}
void DrawEffectQuad(const EffectVertex*, EffectBlend, bool, DWORD) {}
