// The title screen: the tumbling title mesh leaving trails, the title picture and a blinking
// "PUSH>START", waiting for the start button. It reports through the three title words.
#pragma once

#include <memory>

#include "framework/character/character.h"
#include "framework/graphics/safe_texture.h"

class CD3DXObject;

// 0 never a title, 1 waiting for start, 2 start pressed, 4 finished.
using TitleState = int;
constexpr TitleState kTitleWaiting = 1;
constexpr TitleState kTitleStarted = 2;
constexpr TitleState kTitleFinished = 4;

extern TitleState g_TitleState;
extern int g_TitleFrame;        // updates of the current title; 0: none created in this visit
extern int g_TitleStartFrames;  // updates since start was pressed

constexpr int kTitleStartAfterFrames = 32;  // start is accepted once g_TitleFrame is above this
constexpr int kTitleEndAfterFrames = 84;    // the title ends once g_TitleStartFrames is above this

// The title's step, once a frame in the title mode: creates one title per visit (no characters
// are deleted first: the tail of the opening's white fade lives on), returns true until the
// title has ended, then zeroes the frame counters for the next visit and returns false.
bool StepTitle();

// What one update of the title words did.
struct TitleEvents {
  bool started = false;   // start was taken in this update: sound, music fade and black fade
  bool finished = false;  // the black fade has run: the title kills itself
};
// One update of g_TitleFrame, g_TitleStartFrames and g_TitleState with the start button as held
// in this frame.
TitleEvents AdvanceTitle(bool startHeld);

// Grey level of "PUSH>START" for the title frame counter.
int TitleBlinkGrey(int titleFrame);

class CTitle : public CCharacter {
 public:
  CTitle();
  ~CTitle() override;
  int Update() override;
  int Draw() override;

 private:
  // Everything the constructor took; the destructor and a failed constructor give it back.
  void ReleaseResources();
  std::unique_ptr<CD3DXObject> m_Mesh;  // ".\data\xfile\title.x"
  CD3DSafeTexture m_Picture;            // ".\data\graphics\title.tga"
  int m_MusicSlot;                      // ".\data\sound\title.ogg" looping; -1 with sound off
};
