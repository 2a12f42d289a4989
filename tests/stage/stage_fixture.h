// Stage play on the real device: the framework brought up by the game's start-up (under Xvfb,
// cwd = the runnable folder), a map of open ground inside a closed ring, a real stage and a
// player of the test's own on it, the shared atlas, and reading back the picture.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/input/input.h"
#include "game/screen_fixture.h"
#include "stage/actors/player.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"

// The back buffer as 0xRRGGBB pixels.
struct Picture {
  UINT width = 0;
  UINT height = 0;
  std::vector<DWORD> pixels;

  DWORD At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0x00FFFFFF; }
  int Red(int x, int y) const { return static_cast<int>(At(x, y) >> 16); }
  int Green(int x, int y) const { return static_cast<int>((At(x, y) >> 8) & 0xFF); }
  int Blue(int x, int y) const { return static_cast<int>(At(x, y) & 0xFF); }
};

inline Picture ReadBackBuffer() {
  Picture picture;
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(g_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) return picture;
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  D3DLOCKED_RECT locked{};
  surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  picture.width = desc.Width;
  picture.height = desc.Height;
  picture.pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
  for (UINT y = 0; y < desc.Height; ++y)
    std::memcpy(&picture.pixels[static_cast<std::size_t>(y) * desc.Width],
                static_cast<const char*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch, desc.Width * 4);
  surface->UnlockRect();
  surface->Release();
  return picture;
}

// Part numbers of the test map: open ground, and a solid wall that the map drawing never draws
// (so no part mesh is needed).
constexpr int kTestOpenPart = 0;
constexpr int kTestWallPart = kPartHidden;

// The device, the map tables and the shared atlas, each put back as the test found them.
class StageTablesOnDevice : public ScreenOnDevice {
 protected:
  void SetUp() override {
    ScreenOnDevice::SetUp();
    std::memcpy(savedStatus_, g_PartStatus, sizeof savedStatus_);
    std::memcpy(savedGrid_, g_MapGrid, sizeof savedGrid_);
    savedViewMode_ = g_ViewMode;
    savedLives_ = g_Lives;
    savedGameMode_ = g_GameMode;
    g_PartStatus[kTestOpenPart] = PartStatus{kPartOpen, 0x80FFFFFF, 0, 0, 0, 0, 0, 0, 0};
    g_PartStatus[kTestWallPart] = PartStatus{kPartSolid, 0xFF808080, 0, 0, 0, 0, 0, 0, 1000};
    for (int row = 0; row < kMapSize; ++row)
      for (int col = 0; col < kMapSize; ++col) {
        const bool ring = row == 0 || col == 0 || row == kMapSize - 1 || col == kMapSize - 1;
        g_MapGrid[row][col] = MapCell{ring ? kTestWallPart : kTestOpenPart, 0};
      }
  }

  void TearDown() override {
    CCharacterSystem().DeleteAll();
    if (ownAtlas_) CDirectX9::ReleaseTexture(&g_CommonTexture);
    std::memcpy(g_PartStatus, savedStatus_, sizeof savedStatus_);
    std::memcpy(g_MapGrid, savedGrid_, sizeof savedGrid_);
    g_ViewMode = savedViewMode_;
    g_Lives = savedLives_;
    g_GameMode = savedGameMode_;
    std::memset(g_Input.press, 0, sizeof g_Input.press);
    std::memset(g_Input.push, 0, sizeof g_Input.push);
    ScreenOnDevice::TearDown();
  }

  // The atlas as a stage loads it, unless one is loaded already.
  void LoadAtlas() {
    if (g_CommonTexture.GetTexture() != nullptr) return;
    CDirectX9::CreateTexture(".\\data\\graphics\\common.tga", &g_CommonTexture);
    ownAtlas_ = true;
  }

  // One update and sweep of every character, without polling the input (the tests set the
  // buttons themselves).
  void Tick() {
    g_CharacterSystem->UpdateAll();
    g_CharacterSystem->Sweep();
  }

  // One drawn frame of every character.
  Picture DrawFrame() {
    DrawCharacters();
    return ReadBackBuffer();
  }

  static void Hold(std::initializer_list<int> buttons, bool newlyPressed = false) {
    std::memset(g_Input.press, 0, sizeof g_Input.press);
    std::memset(g_Input.push, 0, sizeof g_Input.push);
    for (int b : buttons) {
      g_Input.press[b] = 1;
      g_Input.push[b] = newlyPressed ? 1 : 0;
    }
  }

 private:
  PartStatus savedStatus_[kPartCount];
  MapCell savedGrid_[kMapSize][kMapSize];
  int savedViewMode_ = 0;
  int savedLives_ = 0;
  int savedGameMode_ = 0;
  bool ownAtlas_ = false;
};

// A real stage on that map and a player of the test's own (the stage may make its own player
// too; the tests drive theirs). The stage lends the player's shots "fire.x".
class PlayerOnStage : public StageTablesOnDevice {
 protected:
  void SetUp() override {
    StageTablesOnDevice::SetUp();
    if (HasFatalFailure()) return;
    g_Lives = 3;
    g_ViewMode = 0;
    stage_ = new CStageBase();
    stage_->m_StageNumber = 1;
    if (!stage_->GetMesh(kMeshFire)) {
      auto fire = std::make_shared<CD3DXObject>();
      fire->Load(".\\data\\xfile\\fire.x");
      fire->SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
      stage_->m_ResidentMeshes[kMeshFire] = fire;
    }
    LoadAtlas();
    player_ = new CPlayer(stage_, false);
  }

  CStageBase* stage_ = nullptr;
  CPlayer* player_ = nullptr;
};
