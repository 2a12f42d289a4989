// How the frame draws its characters, besides the plain path (every character at once). The snow
// path renders the scene into a square texture, copies it, draws the translucent layer through
// the effect ".\data\stage\snow.fx" with the scene as its input and stretches the result onto
// the screen under the 2D overlays. The red/cyan path renders the scene from two eyes into the
// two textures, tints one cyan and the other red and adds half of each onto the screen. Their
// resources are made in a stage's play and released when it ends or by the quit mode.
#pragma once

#include <d3d9.h>

#include "framework/graphics/virtual_screen.h"

// The render targets of the two layered paths, and the device's own target and depth surface as
// they were when a path was set up.
extern IDirect3DTexture9* lpDirect3DTextureFirst;
extern IDirect3DTexture9* lpDirect3DTextureSecond;
extern IDirect3DSurface9* lpDirect3DSurfaceFirst;
extern IDirect3DSurface9* lpDirect3DSurfaceSecond;
extern IDirect3DSurface9* lpDirect3DDepthFirst;
extern IDirect3DSurface9* lpDirect3DSurfaceBack;
extern IDirect3DSurface9* lpDirect3DDepthBack;

// The effect, the handles, both targets and a D24S8 depth surface; sets g_SnowReady. Throws a
// message text on failure, having released what it had made.
void InitSnowShader();
// Both targets and a depth surface in the device's depth format; the eye-separation step back
// to 2. Throws on failure, having released what it had made. The caller sets g_StereoReady.
void InitFinalStage();
// Release what the two set-ups made; each releases the targets of the other too, since both use
// the same globals. Never throw; safe when nothing was made. ReleaseSnowShader clears
// g_SnowReady.
void ReleaseSnowShader();
void ReleaseFinalStage();

// The two layered paths, inside the frame's scene; each ends with layer 2 on the back buffer.
// Throw the failed call's message.
void DrawSnowPath();
void DrawStereoPath();

// Side of the two square targets: 512, or 256 on a back buffer 320 wide.
UINT RenderTargetSide(UINT backBufferWidth);
// Half the eye distance of the red/cyan path: step × 0.08, doubled in view mode 1 and a quarter
// in view mode 2.
float EyeSeparation(int stereoStep, int viewMode);
// The quad that copies the scene texture into the second target, and the quad that stretches a
// target over the screen, for a back buffer `backBufferWidth` wide: their texture coordinates
// are moved by half a texel of the target as the screen measures it, twice as much at 320 wide.
void MakeTargetCopyQuad(ScreenTexVertex out[4], UINT backBufferWidth);
void MakeTargetScreenQuad(ScreenTexVertex out[4], D3DCOLOR colour, UINT backBufferWidth);
