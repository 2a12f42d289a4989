// The snow effect's globals.
#include "common/snow_effect.h"

// These stay null until the snow render path creates the effect and looks up its handles.
ID3DXEffect* g_SnowEffect = nullptr;
D3DXHANDLE g_hRenderScene = nullptr;
D3DXHANDLE g_hWorldViewProjection = nullptr;
D3DXHANDLE g_hWorldView = nullptr;
D3DXHANDLE g_hTexture = nullptr;
