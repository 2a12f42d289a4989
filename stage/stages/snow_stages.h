// The snow stages 10 to 12: the snow field with footprints (filling up again on 11 and 12) and
// stencil shadows under the walkers, the snow capped over part 27, and snowfall on 11 and 12.
#pragma once

#include "stage/stages/stage_common.h"

class CSnowField;

class CSnowStage : public CStageCommon {
 public:
  // recover: footprints fill up again; snowfall: create the falling snow last.
  CSnowStage(const StageLook& look, bool recover, bool snowfall);
  // Kills the snow field if it still lives; puts the clear parameters back (D24S8).
  ~CSnowStage() override;
  // Footprints and shadow casters (stencil option on), then the rules.
  int Update() override;
  // The map and the sky; the snow field draws the ground itself.
  int Draw() override;

  // Caps the snow at 0.34, now and for good, over and around every part-27 cell of the map.
  static void CapSnow(CSnowField& field);

 protected:
  CSnowField* m_Effect = nullptr;  // weak: searched in the character list before use
 private:
  // What the destructor undoes, also for a constructor that fails midway.
  void ReleaseEnvironment();
};

class CStage10 : public CSnowStage { public: CStage10(); };
class CStage11 : public CSnowStage { public: CStage11(); };
class CStage12 : public CSnowStage { public: CStage12(); };
