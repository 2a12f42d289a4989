// What every stage class adds to the stage base: its number and finish callback, its ambient
// colour and directional light, and the turning sky mesh; and, when it is destroyed, the report
// of its result to its step. The three families (sky, water, snow) derive from it.
#pragma once

#include <d3d9.h>

#include "framework/character/character.h"
#include "stage/stage_base.h"

class CD3DLight;
class CD3DXObject;

// One stage's row of the stage table: ambient, the light's diffuse colour and direction, the
// finish callback that reports to the stage's step, and the ground the player's steps sound of.
struct StageLook {
  int number;
  D3DCOLOR ambient;
  D3DCOLORVALUE lightDiffuse;  // alpha 0
  D3DVECTOR lightDirection;
  CharacterCallback onFinished;
  const char* footstepSound;  // null: the player's own ".\data\sound\walk.wav"
};

// The stage table's row of stage 1..13.
StageLook StageLookOf(int number);

class CStageCommon : public CStageBase {
 public:
  // After the stage base: number and callback, AMBIENT, the light (specular 0, ambient 0.3) on,
  // the sky ".\data\xfile\mapparts\sky.x", the player's footstep sound.
  explicit CStageCommon(const StageLook& look);
  // Releases the sky and the light, then fires the callback: 0 when cleared, 1 (after g_Score = 0)
  // when lost, nothing while still running.
  ~CStageCommon() override;

 protected:
  // The sky turned about y by the stage's age × 0.00025 radians.
  void DrawSky();

  CD3DXObject* m_Sky = nullptr;
  CD3DLight* m_Light = nullptr;

 private:
  void ReleaseSkyAndLight();
};
