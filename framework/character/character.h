// The character system: every game object and every screen is a CCharacter that registers
// itself in one global list, is updated and drawn once a frame, ages by one each frame and,
// once dead, is deleted by the sweep at the end of the frame. The list owns the characters;
// anyone else holding a pointer searches the list before using it.
#pragma once

#include <vector>

#include <windows.h>

class CCharacter;

// A finish callback: receives the result code that the character's destructor passes.
using CharacterCallback = bool (*)(int result);

// The operations on the whole list, for the frame driver. No state of its own: a scene step may
// make a local one only to call DeleteAll.
class CCharacterSystem {
 public:
  virtual ~CCharacterSystem();

  // Updates every character, including those appended during the pass: Update, then age + 1 and
  // life - 1 unless the life is unlimited.
  void UpdateAll();
  // Deletes the dead characters (life 0 or below, except unlimited), keeping the survivors'
  // order.
  void Sweep();
  // Draws all characters through the four buckets, whatever their layer.
  void DrawAll();
  // Draws the characters of one layer through the buckets that the last DrawLayer(0) built.
  void DrawLayer(int layer);
  // Deletes every character that no owner keeps, repeatedly; warns about those left.
  void DeleteAll();
};

class CCharacter : public CCharacterSystem {
 public:
  static constexpr int kUnlimitedLife = -9999;
  static constexpr float kNoDepth = -10000.0f;

  CCharacter();
  ~CCharacter() override;

  virtual int Update() = 0;
  virtual int Draw() = 0;

  // life = n when n > 0; otherwise nothing.
  void SetLife(int n);
  // life = 0 and IsOwned = 0; the next sweep deletes the character.
  void Kill();
  bool AddCallback(CharacterCallback callback);
  // Calls every callback, in the order added, with the result.
  bool FireCallbacks(int result);
  // Shared do-nothing Update or Draw for classes with nothing to do there.
  int DoNothing() { return 1; }

  bool IsDead() const { return m_Life != kUnlimitedLife && m_Life <= 0; }

  int m_Age = 0;                      // frames updated so far
  int m_Life = kUnlimitedLife;        // frames left; 0 or -1: dead
  bool IsOwned = false;               // an owner keeps this child and kills it itself
  float m_DepthKey = kNoDepth;        // larger keys draw first among translucent characters
  bool m_Translucent = false;
  int m_Layer = 0;                    // 0 scene, 1 translucent meshes of the snow effect, 2 2D overlays
  std::vector<CharacterCallback> m_Callbacks;
};

// The global list, in creation order.
extern std::vector<CCharacter*> g_CharacterList;

// Whether the character is still in the list: how a holder of a plain pointer to a character it
// does not own learns that the pointer is still good. False for null.
bool IsInCharacterList(const CCharacter* character);
// Set when the player silenced the character system's error boxes.
extern bool g_SuppressCharacterErrors;
// Owner of the character system's message boxes; stays null.
extern HWND g_CharacterErrorWnd;

// Called by shutdown between DeleteAll and deleting the character system; does nothing.
void CharacterSystemExitHook();
