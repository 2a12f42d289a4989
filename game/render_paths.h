// How the frame draws its characters. Screens use the plain path: every character at once. The
// snow and red/cyan paths of the later stages draw by layers into render targets; their
// resources are made in a stage's play and released when it ends or by the quit mode.
#pragma once

#include <d3d9.h>

// The render targets of the two layered paths, and the device's own target and depth surface as
// they were when a path was set up.
extern IDirect3DTexture9* lpDirect3DTextureFirst;
extern IDirect3DTexture9* lpDirect3DTextureSecond;
extern IDirect3DSurface9* lpDirect3DSurfaceFirst;
extern IDirect3DSurface9* lpDirect3DSurfaceSecond;
extern IDirect3DSurface9* lpDirect3DDepthFirst;
extern IDirect3DSurface9* lpDirect3DSurfaceBack;
extern IDirect3DSurface9* lpDirect3DDepthBack;

// Draws the characters through the path that is set up: snow, red/cyan, or plain.
void DrawScene();

// Release what the snow and red/cyan set-ups made; each releases the targets of the other too,
// since both use the same globals. Never throw; safe when nothing was made.
void ReleaseSnowShader();
void ReleaseFinalStage();
