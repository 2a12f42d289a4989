// The screen before each stage: backdrop, stage number and title line over 580 frames, with its
// own music, while the stage loads on its thread.
#pragma once

#include "framework/character/character.h"
#include "framework/graphics/safe_texture.h"

constexpr int kStageTitleLife = 580;
constexpr int kStageTitleFadeOutAge = 520;  // the white fade of 61 frames starts here

// Left edge of each stage's title line in virtual-screen units; index 0 is not used.
constexpr int kStageTitleX[14] = {0, 140, 100, 140, 140, 140, 200, 110, 140, 100, 100, 100, 100, 100};

// Alpha of a picture that fades in over 128 frames from the age after `start` (0 up to it).
int StageTitleFadeInAlpha(int age, int start);

// Where stage n's number and title line lie in their sheets.
struct StageTitleCells {
  int numberColumn;  // of the 2 x 8 number atlas
  int numberRow;
  int titleSheet;    // 0: stagetitle_0.tga (stages 1 to 7), 1: stagetitle_1.tga (8 to 13)
  int titleRow;
  int titleX;
};
StageTitleCells StageTitleCellsOf(int stage);

class CStageTitle : public CCharacter {
 public:
  explicit CStageTitle(int stage);
  ~CStageTitle() override;
  int Update() override;
  int Draw() override;

 private:
  // Everything the constructor took; the destructor and a failed constructor give it back.
  void ReleaseResources();
  int m_Stage;  // 1 to 13
  CD3DSafeTexture m_Backdrop;      // ".\data\graphics\stage.bmp"
  CD3DSafeTexture m_Numbers;       // ".\data\graphics\stagenum.tga", 2 x 8 cells of 256 x 64
  CD3DSafeTexture m_TitlesFirst;   // ".\data\graphics\stagetitle_0.tga", row n = stage n (1 to 7)
  CD3DSafeTexture m_TitlesSecond;  // ".\data\graphics\stagetitle_1.tga", row n mod 8 = stage n (8 to 13)
  int m_MusicSlot;                 // ".\data\sound\stitle.ogg" played once; -1 with sound off
};
