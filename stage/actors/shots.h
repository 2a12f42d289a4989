// Bullets of both sides. Each side keeps a global list of its live shots in creation order,
// which the hit tests, the radar and the stage's destructor walk; the lists never own the shots.
// A bullet flies straight on until a hit test kills it; a killed shot stays listed until the
// character system deletes it at the end of the frame.
#pragma once

#include <memory>
#include <vector>

#include "framework/character/character.h"

class CD3DXObject;
class CPlayerShotBase;
class CEnemyShotBase;

extern std::vector<CPlayerShotBase*> g_PlayerShots;
extern std::vector<CEnemyShotBase*> g_EnemyShots;

// List membership: the constructor appends, the destructor removes the first equal entry.
class CPlayerShotBase : public CCharacter {
 public:
  CPlayerShotBase();
  ~CPlayerShotBase() override;
  int Update() override { return DoNothing(); }
  int Draw() override { return DoNothing(); }

  float m_X = 0.0f, m_Y = 0.0f, m_Z = 0.0f;
  float m_VX = 0.0f, m_VY = 0.0f, m_VZ = 0.0f;
  float m_Heading = 0.0f;
};

class CEnemyShotBase : public CCharacter {
 public:
  CEnemyShotBase();
  ~CEnemyShotBase() override;
  int Update() override { return DoNothing(); }
  int Draw() override { return DoNothing(); }

  float m_X = 0.0f, m_Y = 0.0f, m_Z = 0.0f;
  float m_VX = 0.0f, m_VY = 0.0f, m_VZ = 0.0f;
  float m_Heading = 0.0f;
};

// From (x, y, z) along heading a: starts one unit ahead, 0.1 radian to the right, 0.7 up, and
// flies 0.125 a frame. The player's bullets carry "fire.x", the enemies' "fire_r.x".
class CPlayerShot : public CPlayerShotBase {
 public:
  CPlayerShot(float x, float y, float z, float heading, const std::shared_ptr<CD3DXObject>& mesh);
  int Update() override;
  int Draw() override;

 private:
  std::shared_ptr<CD3DXObject> m_Mesh;
};

// As the player's bullet; plays ".\data\sound\shot.wav" when made.
class CEnemyShot : public CEnemyShotBase {
 public:
  CEnemyShot(float x, float y, float z, float heading, const std::shared_ptr<CD3DXObject>& mesh);
  int Update() override;
  int Draw() override;

 private:
  std::shared_ptr<CD3DXObject> m_Mesh;
};

// A launch: a glowing square turning on the ground for 32 frames; at its frame 24 one, two or four
// bullets by shot kind (8, 7, 4), the shot sound once, a screen flash and 20 sparks.
class CShotLauncher : public CCharacter {
 public:
  CShotLauncher(int kind, float x, float y, float z, float heading, const std::shared_ptr<CD3DXObject>& mesh);
  int Update() override;
  int Draw() override;

 private:
  std::shared_ptr<CD3DXObject> m_Mesh;
  int m_Kind;
  float m_X, m_Y, m_Z;
  float m_Heading;
};
