// The render paths and their resources.
#include "game/render_paths.h"

#include "framework/character/character.h"
#include "game/globals.h"

IDirect3DTexture9* lpDirect3DTextureFirst = nullptr;
IDirect3DTexture9* lpDirect3DTextureSecond = nullptr;
IDirect3DSurface9* lpDirect3DSurfaceFirst = nullptr;
IDirect3DSurface9* lpDirect3DSurfaceSecond = nullptr;
IDirect3DSurface9* lpDirect3DDepthFirst = nullptr;
IDirect3DSurface9* lpDirect3DSurfaceBack = nullptr;
IDirect3DSurface9* lpDirect3DDepthBack = nullptr;

namespace {

template <typename T>
void ReleaseAndClear(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

void ReleaseTargets() {
  ReleaseAndClear(lpDirect3DSurfaceBack);
  ReleaseAndClear(lpDirect3DDepthBack);
  ReleaseAndClear(lpDirect3DDepthFirst);
  ReleaseAndClear(lpDirect3DSurfaceSecond);
  ReleaseAndClear(lpDirect3DTextureSecond);
  ReleaseAndClear(lpDirect3DSurfaceFirst);
  ReleaseAndClear(lpDirect3DTextureFirst);
}

}  // namespace

void DrawScene() {
  // The snow and red/cyan paths join here, ahead of the plain one, with the stages that set
  // them up (g_SnowReady, g_StereoReady); every screen draws on the plain path.
  g_CharacterSystem->DrawAll();
}

void ReleaseSnowShader() {
  // The snow effect itself is released here too once the snow path makes one.
  ReleaseTargets();
  g_SnowReady = false;
}

void ReleaseFinalStage() { ReleaseTargets(); }
