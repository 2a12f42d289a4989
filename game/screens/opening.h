// The opening scene between the maker logo and the title: a spinning object rises through the
// sky with the camera, changes shape twice, five vertical captions come and go, and the scene
// fades to white after 2579 frames.
#pragma once

#include <memory>

#include "framework/character/character.h"
#include "framework/graphics/light.h"
#include "framework/graphics/safe_texture.h"

class CD3DXObject;

constexpr int kOpeningFadeOutAge = 2400;  // the update at this age starts the white fade
constexpr int kOpeningCaptions = 5;
constexpr int kOpeningSwishPeriod = 189;  // frames between swishes, from age 10

// Level 0..255 of caption k at draw age a, or -1 when it is not shown.
int OpeningCaptionLevel(int caption, int age);
// Left edge of caption k in virtual-screen units.
float OpeningCaptionX(int caption);

// What the mesh timeline draws at age a: up to two meshes (0 first, 1 second, 2 third), each with
// an alpha (< 0: drawn as loaded).
struct OpeningMeshPass {
  int mesh;
  float alpha;
};
struct OpeningMeshPlan {
  int count;
  OpeningMeshPass passes[3];
};
OpeningMeshPlan OpeningMeshesAt(int age);

class COpening : public CCharacter {
 public:
  COpening();
  ~COpening() override;
  int Update() override;
  int Draw() override;

  float Height() const { return m_Height; }

 private:
  // Everything the constructor took; the destructor and a failed constructor give it back.
  void ReleaseResources();
  std::unique_ptr<CD3DXObject> m_First;   // ".\data\xfile\momorod.x"
  std::unique_ptr<CD3DXObject> m_Second;  // ".\data\xfile\ccsrod.x"
  std::unique_ptr<CD3DXObject> m_Third;   // ".\data\xfile\zorvil.x"
  std::unique_ptr<CD3DXObject> m_Sky;     // ".\data\xfile\mapparts\sky.x", 45 units down
  float m_Height;        // world units of the spinning object, -1.6 at the start
  float m_RiseSpeed;     // units a frame
  float m_RiseAccel;     // units a frame a frame, constant
  CD3DSafeTexture m_Captions;  // ".\data\graphics\opencomt.bmp": eight vertical strips
  std::unique_ptr<CD3DLight> m_Light;
  int m_MusicSlot;       // ".\data\sound\opening.ogg" played once; -1 with sound off
};
