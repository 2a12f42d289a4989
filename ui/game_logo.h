// The game's logo line over a stage or a screen: one of four lines of the logo sheet that waves
// in, stands and fades out (stage start, stage clear, game over, continue).
#pragma once

#include <cstdint>

#include "framework/character/character.h"
#include "framework/graphics/safe_texture.h"
#include "framework/graphics/virtual_screen.h"

// Which line of the logo sheet, and its timing.
using GameLogoMode = int;
constexpr GameLogoMode kGameLogoStageStart = 0;
constexpr GameLogoMode kGameLogoStageClear = 1;
constexpr GameLogoMode kGameLogoGameOver = 2;
constexpr GameLogoMode kGameLogoContinue = 3;

// The logo sheet: four lines, each a quarter of the height.
constexpr const char* kGameLogoSheet = ".\\data\\graphics\\gamelogo.tga";

// The wave grid: 26 columns by 13 lines of vertices, drawn as one strip band by band.
constexpr int kGameLogoGridColumns = 26;
constexpr int kGameLogoGridLines = 13;
constexpr int kGameLogoGridVertices = kGameLogoGridColumns * kGameLogoGridLines;     // 338
constexpr int kGameLogoGridIndices = 2 * kGameLogoGridColumns * (kGameLogoGridLines - 1);  // 624
constexpr int kGameLogoWaveFrames = 60;  // ages below this wave in

enum class GameLogoPhase { WaveIn, Steady, FadeOut };

// Life in frames by mode; unlimited (-9999) for the continue screen's logo.
int GameLogoLife(GameLogoMode mode);
// Which picture a logo of this mode draws at age a (the age after the frame's update).
GameLogoPhase GameLogoPhaseAt(GameLogoMode mode, int age);
// Whether the update at age u (before its increment) advances the fade counter.
bool GameLogoCountsFade(GameLogoMode mode, int age);
// The vertex colour of the fade-out: alpha 255 - 4 x counter over white, kept within 0..255.
D3DCOLOR GameLogoFadeColour(int fadeCounter);
// The steady quad in strip order (also the fade-out's, with its colour).
void BuildGameLogoQuad(GameLogoMode mode, int yOffset, D3DCOLOR colour, ScreenTexVertex out[4]);
// The wave grid at age a: vertex j x 26 + i is column i of line j.
void BuildGameLogoWave(GameLogoMode mode, int yOffset, int age, ScreenTexVertex out[kGameLogoGridVertices]);
// The strip's indices, band by band, alternating direction so the strip turns at each band's end.
void BuildGameLogoIndices(std::uint16_t out[kGameLogoGridIndices]);

class CGameLogo : public CCharacter {
 public:
  CGameLogo(GameLogoMode mode, int yOffset);
  ~CGameLogo() override;
  int Update() override;
  int Draw() override;

  GameLogoMode Mode() const { return m_Mode; }
  int FadeCounter() const { return m_FadeCounter; }

 private:
  void DrawSteady(D3DCOLOR colour);
  void DrawWave();

  CD3DSafeTexture m_Sheet;  // kGameLogoSheet
  GameLogoMode m_Mode;
  int m_YOffset;      // virtual-screen units added to every y (-64 on the continue screen)
  int m_FadeCounter;  // frames of fade-out so far
};
