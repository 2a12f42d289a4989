// An enemy's attack: a turning glow at its feet for 32 frames that, at its frame 24, releases the
// enemy's bullet with a flash (and sparks when the enemy was in view) if the enemy still lives.
// It knows its enemy only by id.
#pragma once

#include <memory>

#include "framework/character/character.h"

class CD3DXObject;
class CEnemyBase;

class CEnemyFire : public CCharacter {
 public:
  explicit CEnemyFire(CEnemyBase* enemy);
  int Update() override;
  int Draw() override;

 private:
  int m_Id;
  bool m_Visible;
  std::shared_ptr<CD3DXObject> m_ShotMesh;
  float m_X, m_Y, m_Z;
  float m_Heading;
};
