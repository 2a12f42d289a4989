// Direct3D 9 as the game calls it, drawn with OpenGL (see compat/d3d9/).
#pragma once
#include <windows.h>

#include "compat/d3d9/d3d9_types.h"
#include "compat/d3d9/d3d9_interfaces.h"
