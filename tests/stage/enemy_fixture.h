// Fixtures for the enemies, their effects, the items and the air raid: a map of open cells with
// walls where a test puts them, an enemy without a mesh for the thinking alone, and a stage on
// the real device for everything that loads meshes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "compat/crt/rand.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/recording_device.h"
#include "game/screen_fixture.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/enemy_kinds.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"

// Part numbers of the test map.
constexpr int kTestOpen = 0;
constexpr int kTestWall = 1;
constexpr int kTestRaised = 2;  // open ground 0.5 high

// An open 19×19 map (the cells off it count as walls); part 1 is a wall, part 2 raised ground.
inline void ResetTestMap() {
  std::memset(g_PartStatus, 0, sizeof g_PartStatus);
  std::memset(g_MapGrid, 0, sizeof g_MapGrid);
  g_PartStatus[kTestWall].kind = kPartSolid;
  g_PartStatus[kTestRaised].height = 500;
}
inline void PutPart(int col, int row, int part) { g_MapGrid[row][col].part = part; }

// The next values of the runtime's generator after srand(seed), as the game draws them.
inline std::vector<int> RandAfter(unsigned seed, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(compat::NextRand(seed));
  return out;
}

// An enemy without a mesh: enough for thinking, stepping and the marker.
class StubEnemy : public CEnemyBase {
 public:
  int Update() override { return 1; }
  bool GetStep(float& dx, float& dz) override { return StepAt(speed, dx, dz); }
  float speed = 0.04f;

 protected:
  double AnimationRate() const override { return 1.0; }
};

// Kills and sweeps every character, as a scene change does.
inline void SweepEverything() {
  for (CCharacter* c : g_CharacterList) c->Kill();
  CCharacterSystem sweeper;
  sweeper.Sweep();
}

// A recording device behind g_Device with the state cache set up on it, for what draws effect
// quads without meshes loaded from files; every character is swept at the end.
class OnRecordingDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_Device;
    g_Device = &device_;
    CDirectX9::InitSafeSetState();
    ResetTestMap();
  }
  void TearDown() override {
    SweepEverything();
    g_Device = saved_;
    for (CD3DSafeTexture& slot : g_BoundTextures) slot.entry = nullptr;
  }

  RecordingDevice device_;
  IDirect3DDevice9* saved_ = nullptr;
};

// A stage on the real device, and enemies with meshes of their own on the test map. The stage
// is not updated: the tests run the enemies and their effects alone.
class EnemyOnDevice : public ScreenOnDevice {
 public:
  void SetUp() override {
    ScreenOnDevice::SetUp();
    ResetTestMap();
    stage_ = new CStageBase();
    stage_->m_StageNumber = 1;
    shotMesh_ = std::make_shared<CD3DXObject>();
    shotMesh_->Load(".\\data\\xfile\\fire_r.x");
  }

  void TearDown() override {
    // As the game ends a stage: the stage's end, then the next scene's delete-all.
    stage_->Kill();
    g_CharacterSystem->Sweep();
    shotMesh_.reset();
    ScreenOnDevice::TearDown();
    ResetTestMap();
  }

  template <typename Kind>
  Kind* MakeEnemy(float x, float z, const char* file = ".\\data\\xfile\\gamesher.x") {
    auto* mesh = new CD3DXObject();
    mesh->Load(file);
    return new Kind(mesh, shotMesh_, x, z, stage_);
  }

  // One frame of every character but the stage and its owned children: update, then age and
  // life as the character system counts them, then the sweep.
  void Step(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      for (std::size_t i = 0; i < g_CharacterList.size(); ++i) {
        CCharacter* c = g_CharacterList[i];
        if (c == stage_ || c->IsOwned) continue;
        c->Update();
        ++c->m_Age;
        if (c->m_Life != CCharacter::kUnlimitedLife) --c->m_Life;
      }
      g_CharacterSystem->Sweep();
    }
  }

  CStageBase* stage_ = nullptr;
  std::shared_ptr<CD3DXObject> shotMesh_;
};
