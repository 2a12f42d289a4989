// The ending after the last stage: 4700 frames of the lit, animated character on a floor that
// carries its shadow, a staff roll and the maker's logo scrolling up, darkening and a fade to
// black before the title.
#pragma once

#include <memory>

#include <d3d9.h>

#include "framework/character/character.h"
#include "framework/graphics/light.h"
#include "framework/graphics/safe_texture.h"

class CD3DXObject;

constexpr int kEndingLife = 4700;
constexpr int kEndingFadeOutAge = 4572;  // the update at this age starts the fade to black
constexpr int kEndingVeilFromAge = 3600;  // the scene darkens above this draw age
constexpr int kEndingLogoRestAge = 4170;  // the maker logo stops rising here
constexpr int kEndingTelopEntries = 10;

// One staff-roll entry: left edge, top at age 0 (virtual-screen units), line of the picture.
struct EndingTelopEntry {
  int x;
  int y;
  int line;
};
constexpr EndingTelopEntry kEndingTelop[kEndingTelopEntries] = {
    {30, 512, 0}, {70, 552, 1}, {30, 672, 2}, {70, 712, 1}, {30, 832, 3},
    {70, 872, 1}, {30, 992, 4}, {70, 1032, 5}, {70, 1072, 6}, {70, 1112, 1},
};

// Alpha of the darkening veil at draw age a (drawn only above 3600).
int EndingVeilAlpha(int age);
// Top edge of the maker logo at draw age a.
float EndingLogoTop(int age);
// How far the staff roll has moved up at draw age a.
float EndingTelopScroll(int age);
// Side of the shadow texture for the screen width.
UINT EndingShadowSize(int screenWidth);

class CEnding : public CCharacter {
 public:
  CEnding();
  ~CEnding() override;
  int Update() override;
  int Draw() override;

  void Draw4goutyanShadow(int age);
  void DrawModel(int age);
  void DrawTelop(int age);
  void DrawLogo(int age);

 private:
  // Everything the constructor took; the destructor and a failed constructor give it back.
  void ReleaseResources();

  std::unique_ptr<CD3DXObject> m_Model;        // ".\data\xfile\ending.x", lit, turned by 0.2 about y
  std::unique_ptr<CD3DXObject> m_ShadowModel;  // the same file, drawn white into the shadow texture
  CD3DSafeTexture m_Telop;                     // ".\data\graphics\telop.bmp": eight lines
  CD3DSafeTexture m_MakerLogo;                 // ".\data\graphics\quenzlogo.bmp"
  CD3DSafeTexture m_Shadow;                    // render target, 256 x 256 (128 x 128 at width 320)
  IDirect3DSurface9* m_BackBuffer;             // render target 0 at construction
  std::unique_ptr<CD3DLight> m_Light;
  int m_MusicSlot;                             // ".\data\sound\ending.ogg" played once; -1 with sound off
};
