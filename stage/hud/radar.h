// The radar at the bottom right: the 19×19 map in 6-pixel squares coloured by part, the player
// and the enemies as arrows, the shots and the items as squares. A world point (x, z) lies at
// (527 + 3x, 407 - 3z) in the 640×480 virtual screen, so the map spans (470, 350) to (584, 464).
#pragma once

#include "framework/character/character.h"
#include "framework/graphics/virtual_screen.h"
#include "stage/stage_files.h"

class CRadar : public CCharacter {
 public:
  CRadar();
  int Update() override { return DoNothing(); }
  int Draw() override;
  void SetPlayer(float x, float z, float heading) {
    m_PlayerX = x;
    m_PlayerZ = z;
    m_PlayerHeading = heading;
  }

  float m_PlayerX = 0.0f;
  float m_PlayerZ = 0.0f;
  float m_PlayerHeading = 0.0f;

 private:
  // The map's two triangles per cell, rebuilt for every draw (the drawing scales them in place).
  ScreenVertex m_Cells[kMapSize * kMapSize * 6];
};
