// How the stage environments draw their world-space surfaces (water, sand, snow, snowfall): the
// vertex format goes to the device directly, every other state through the state cache.
#pragma once

#include <d3d9.h>

#include "stage/effects/billboard.h"

class CD3DSafeTexture;

// Identity world transform (through the cache) and the vertex format (on the device).
void SetWorldIdentity(DWORD fvf);

// A surface drawn without lighting: SetWorldIdentity(fvf); through the cache the blend pair, the
// texture on stage 0 (none for nullptr), z writes on or off, counter-clockwise culling and
// lighting off. The caller draws and then turns lighting on again.
void SetUnlitSurfaceStates(DWORD fvf, D3DBLEND sourceBlend, D3DBLEND destBlend, CD3DSafeTexture* texture,
                           BOOL zWrite);

// A square lying flat at height y, centred on (cx, cz) with half side `half`, as a strip of two
// triangles: far-left, far-right, near-left, near-right. Its texture coordinates run from
// (u0, v0) at the far-left corner over `repeat` in both directions.
void MakeGroundQuad(EffectVertex out[4], float cx, float cz, float half, float y, D3DCOLOR colour, float u0, float v0,
                    float repeat);
