// The score line at the top of the screen: "SC:" and the score, "HI:" and the hi-score.
#pragma once

#include "framework/character/character.h"

class CScoreDisplay : public CCharacter {
 public:
  CScoreDisplay();
  int Update() override { return DoNothing(); }
  int Draw() override;
  void SetScore(int score, int hiScore) {
    m_Score = score;
    m_HiScore = hiScore;
  }

  int m_Score = 0;
  int m_HiScore = 0;
};
