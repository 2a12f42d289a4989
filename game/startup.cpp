// Start-up and shutdown of the framework, in the order the rest of the program relies on: the
// desktop's placements are saved before the display mode can change and restored last; sound
// comes up before the device; the character system exists only between them.
#include "game/startup.h"

#include <cstdlib>
#include <ctime>

#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/font.h"
#include "framework/platform/desktop_windows.h"
#include "framework/platform/dx_version.h"
#include "framework/platform/frame_timer.h"
#include "framework/sound/sound.h"
#include "framework/thread/thread.h"
#include "game/game_main.h"
#include "game/globals.h"
#include "stage/stage_files.h"

bool InitGame(HWND window) {
  srand(static_cast<unsigned>(time(nullptr)));

  if (!SaveWindowPlacements()) {
    MessageBoxA(window, "ウインドウ位置保存に失敗しました", "Error", MB_OK);
    return false;
  }
  if (!InitTimer()) {
    MessageBoxA(window, "タイマーの初期化に失敗しました", "Error", MB_OK);
    return false;
  }
  try {
    InitSound(window);
    DWORD version = 0;
    if (FAILED(GetDXVersion(&version, nullptr, 0))) throw "Failed InitGame GetDXVersion";
    if (version < 0x00090000) {
      throw "DirectX9.0以上がインストールされていません。インストール後再起動してください。";
    }
    g_DirectX9.Init(window, g_ScreenW, g_ScreenH, g_Windowed, g_StencilEffectOn);
    if (g_PresentParams.AutoDepthStencilFormat == D3DFMT_D16) g_StencilEffectOn = false;
    g_Font.Init();
  } catch (const char* message) {
    MessageBoxA(window, message, "Error", MB_OK);
    return false;
  }
  g_CharacterSystem = new CCharacterSystem;
  return true;
}

bool EndGame() {
  if (g_StageLoader) {
    // The loader's thread may still be reading (Esc during a stage title); the object must
    // outlive it, so wait for the thread to report that it has finished.
    while (g_StageLoader->GetState() == 1) Sleep(1);
    delete g_StageLoader;
    g_StageLoader = nullptr;
  }
  if (g_CharacterSystem) {
    g_CharacterSystem->DeleteAll();
    CharacterSystemExitHook();
    delete g_CharacterSystem;
    g_CharacterSystem = nullptr;
  }
  ReleaseAnyRenderPath();
  ReleaseStageMeshes();
  ReleaseSound();
  g_Font.Release();
  g_DirectX9.Release();
  bool result = true;
  if (!EndTimer()) {
    MessageBoxA(g_hWnd, "タイマー解放に失敗しました", "Error", MB_OK);
    result = false;
  }
  if (!RestoreWindowPlacements()) {
    MessageBoxA(g_hWnd, "ウインドウ位置復元に失敗しました", "Error", MB_OK);
    return false;
  }
  return result;
}
