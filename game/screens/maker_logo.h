// The maker-logo screen, first of every run: 520 frames of a swelling cage of glowing ribbons,
// masking bars and scan lines, the trembling logo picture, two sliding bands and two turning
// squares, drawn over a picture that is never cleared, with the jingle, a burst of noise and a
// fade to white.
#pragma once

#include "framework/character/character.h"
#include "framework/graphics/safe_texture.h"

constexpr int kLogoRings = 10;
constexpr int kLogoRingPoints = 36;
constexpr int kLogoNoiseAge = 360;    // the jingle gives way to the noise
constexpr int kLogoFadeAge = 420;     // the noise fades; the white fade starts when this age is drawn
constexpr int kLogoEndAge = 520;

// One ribbon vertex: position, normal, colour (28 bytes, drawn as it stands).
struct LogoRibbonVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
};

// The 72 vertices of ring k at draw age a, already turned about the x and then the z axis.
void BuildLogoRing(int age, int ring, LogoRibbonVertex out[2 * kLogoRingPoints]);
// The ribbons and their sprites are wireframe in the last 49 frames of every 120.
bool LogoWireframe(int age);
// Alpha of the logo picture at draw age a (drawn only above age 90).
int LogoPictureAlpha(int age);
// Alpha of the turning squares at draw age a (drawn only above age 360); at most 127.
int LogoSquaresAlpha(int age);
// The jitter of one update from its three random numbers: each axis within +-0.0125, five times
// that in one update out of five.
void LogoJitter(int rand1, int rand2, int rand3, float* jx, float* jy);

class CLogo : public CCharacter {
 public:
  CLogo();
  ~CLogo() override;
  int Update() override;
  int Draw() override;

 private:
  // Everything the constructor took; the destructor and a failed constructor give it back.
  void ReleaseResources();
  void DrawRibbons(int age);
  void DrawMasks();
  void DrawPicture(int age);
  void DrawBands(int age);
  void DrawSquares(int age);

  CD3DSafeTexture m_Sheet;  // ".\data\graphics\quenz.tga": every picture of the screen
  int m_JingleSlot;         // ".\data\sound\quenz.ogg", looping; -1 with sound off
  int m_NoiseSlot;          // ".\data\sound\noize.ogg"; -1 with sound off
  float m_JitterX;          // world units, redrawn every update
  float m_JitterY;
};
