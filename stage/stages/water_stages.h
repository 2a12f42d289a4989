// The water stages 7 to 9: sand under two drifting water layers and the rippling water surface,
// which the walkers disturb as they go.
#pragma once

#include "framework/graphics/safe_texture.h"
#include "stage/stages/stage_common.h"

class CWaterSurface;

class CWaterStage : public CStageCommon {
 public:
  explicit CWaterStage(const StageLook& look);
  // Kills the water surface if it still lives and releases the sand and water textures.
  ~CWaterStage() override;
  // Ripples under the walking player and enemies (water option on), then the rules.
  int Update() override;
  // The map, the sand, the two water layers (water option on), the sky.
  int Draw() override;

 protected:
  CWaterSurface* m_Effect = nullptr;  // weak: searched in the character list before use
  CD3DSafeTexture m_Sand;             // ".\data\graphics\sand.bmp"
  CD3DSafeTexture m_Water;            // ".\data\graphics\water.bmp"
 private:
  // What the destructor undoes, also for a constructor that fails midway.
  void ReleaseEnvironment();
};

class CStage07 : public CWaterStage { public: CStage07(); };
class CStage08 : public CWaterStage { public: CStage08(); };
class CStage09 : public CWaterStage { public: CStage09(); };
