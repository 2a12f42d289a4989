// The snow effect ".\data\stage\snow.fx" of the snow render path and the handles looked up in it.
// The render path makes and releases the effect; the map drawing hands it the matrices of each
// translucent part it draws inside the effect's passes. All null while no effect is loaded.
#pragma once

#include <d3dx9.h>

extern ID3DXEffect* g_SnowEffect;
extern D3DXHANDLE g_hRenderScene;          // technique "RenderScene"
extern D3DXHANDLE g_hWorldViewProjection;  // matrix "g_mWorldViewProjection"
extern D3DXHANDLE g_hWorldView;            // matrix "g_mWorldView"
extern D3DXHANDLE g_hTexture;              // texture "g_Texture"
