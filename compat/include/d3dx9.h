// The DirectX 9 utility library as the game calls it (see compat/d3dx9/).
#pragma once
#include <d3d9.h>

#include "compat/d3dx9/d3dx9_math.h"
#include "compat/d3dx9/d3dx9_tex.h"
#include "compat/d3dx9/mesh/d3dx9_mesh.h"
#include "compat/d3dx9/mesh/d3dx9_anim.h"
#include "compat/d3dx9/mesh/d3dx9_effect.h"
