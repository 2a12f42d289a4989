// The sky stages 1 to 6 and 13: the map on a stretched ground quad under the turning sky. Stages
// 4 and 5 walk on their own ground sound; stage 6 has fog, no radar and starts in view mode 0;
// stage 13 shows the caution banner at its frame 270.
#pragma once

#include "stage/stages/stage_common.h"

class CSkyStage : public CStageCommon {
 public:
  explicit CSkyStage(const StageLook& look) : CStageCommon(look) {}
  // The map, the 100 × 100 ground showing one cell of the atlas, the sky.
  int Draw() override;

 private:
  void DrawGround();
};

class CStage01 : public CSkyStage { public: CStage01(); };
class CStage02 : public CSkyStage { public: CStage02(); };
class CStage03 : public CSkyStage { public: CStage03(); };
class CStage04 : public CSkyStage { public: CStage04(); };
class CStage05 : public CSkyStage { public: CStage05(); };

class CStage06 : public CSkyStage {
 public:
  CStage06();
  ~CStage06() override;  // fog off again
};

class CStage13 : public CSkyStage {
 public:
  CStage13();
  int Update() override;  // the rules, then the caution banner at age 270
};
