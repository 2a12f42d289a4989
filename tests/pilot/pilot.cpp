// The pilot's choice of keys by game mode (see pilot.h).
#include "pilot/pilot.h"

#include <algorithm>

#include "common/game_state.h"
#include "compat/win32/keyboard.h"
#include "framework/character/character.h"
#include "game/screens/continue_screen.h"
#include "stage/stage_base.h"

namespace pilot {
namespace {

constexpr int kTitleMode = 3;
constexpr int kFirstPlayMode = 17;
constexpr int kLastPlayMode = 29;
constexpr int kContinueMode = 31;

bool Holds(const Keys& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

CContinue* ContinueScreen() {
  for (CCharacter* c : g_CharacterList)
    if (auto* screen = dynamic_cast<CContinue*>(c)) return screen;
  return nullptr;
}

}  // namespace

Keys Pilot::Decide() {
  Keys keys;
  if (g_GameMode == kTitleMode) {
    keys = OnTitle();
  } else if (g_GameMode == kContinueMode) {
    keys = OnContinue();
  } else if (g_GameMode >= kFirstPlayMode && g_GameMode <= kLastPlayMode) {
    if (CStageBase* stage = CurrentStage()) keys = tactics_.Decide(*stage, options_.aim, !Holds(last_, 'Z'));
  }
  last_ = keys;
  return keys;
}

// Start is taken while Z is held once the title has run a moment; pressing it in every other
// frame also serves a title that waits for a new press.
Keys Pilot::OnTitle() { return Holds(last_, 'Z') ? Keys{} : Keys{'Z'}; }

Keys Pilot::OnContinue() {
  CContinue* screen = ContinueScreen();
  if (!screen || screen->m_Age < kContinueInputAge || screen->Choice().result != kContinueNone) return {};
  // Each key acts on its new press only: let go in between.
  if (!last_.empty()) return {};
  if (screen->Choice().selection != options_.continueAfterLoss) return {VK_RIGHT};
  return {'Z'};
}

}  // namespace pilot
