// The character list and its per-frame operations.
#include "framework/character/character.h"

#include <algorithm>

std::vector<CCharacter*> g_CharacterList;
bool g_SuppressCharacterErrors = false;
HWND g_CharacterErrorWnd = nullptr;

namespace {

// The four draw buckets: opaque without depth, opaque with depth, translucent with depth
// (far to near), translucent without depth.
struct DrawBuckets {
  std::vector<CCharacter*> bucket[4];

  void Clear() {
    for (auto& b : bucket) b.clear();
  }

  void Fill() {
    Clear();
    for (CCharacter* c : g_CharacterList) {
      const bool noDepth = c->m_DepthKey == CCharacter::kNoDepth;
      if (!c->m_Translucent) bucket[noDepth ? 0 : 1].push_back(c);
      else bucket[noDepth ? 3 : 2].push_back(c);
    }
    std::stable_sort(bucket[2].begin(), bucket[2].end(),
                     [](const CCharacter* a, const CCharacter* b) { return a->m_DepthKey > b->m_DepthKey; });
  }
};

DrawBuckets& LayerBuckets() {
  static DrawBuckets buckets;
  return buckets;
}

void RemoveFromList(CCharacter* c) {
  auto it = std::find(g_CharacterList.begin(), g_CharacterList.end(), c);
  if (it != g_CharacterList.end()) g_CharacterList.erase(it);
}

}  // namespace

bool IsInCharacterList(const CCharacter* character) {
  return character != nullptr &&
         std::find(g_CharacterList.begin(), g_CharacterList.end(), character) != g_CharacterList.end();
}

CCharacterSystem::~CCharacterSystem() = default;

void CCharacterSystem::UpdateAll() {
  for (std::size_t i = 0; i < g_CharacterList.size(); ++i) {
    CCharacter* c = g_CharacterList[i];
    c->Update();
    ++c->m_Age;
    if (c->m_Life != CCharacter::kUnlimitedLife) --c->m_Life;
  }
}

// Each dead character leaves the list at the moment it is deleted, so a destructor that searches
// the list for its child never finds one that this sweep has already deleted. Lives below -1
// (a character updated again after a frame that ended before its sweep) count as dead too.
void CCharacterSystem::Sweep() {
  // The layer buckets of this frame would point at deleted characters: a later layer drawn
  // without its layer 0 first draws nothing rather than freed memory.
  LayerBuckets().Clear();
  std::size_t i = 0;
  while (i < g_CharacterList.size()) {
    CCharacter* c = g_CharacterList[i];
    if (!c->IsDead()) {
      ++i;
      continue;
    }
    g_CharacterList.erase(g_CharacterList.begin() + static_cast<std::ptrdiff_t>(i));
    delete c;
    // A destructor may have removed entries before i (it may not add or delete others'), so
    // resume from the first position that could still hold an unvisited character.
    i = std::min(i, g_CharacterList.size());
  }
}

void CCharacterSystem::DrawAll() {
  DrawBuckets buckets;
  buckets.Fill();
  for (auto& b : buckets.bucket)
    for (CCharacter* c : b) c->Draw();
}

void CCharacterSystem::DrawLayer(int layer) {
  DrawBuckets& buckets = LayerBuckets();
  if (layer == 0) buckets.Fill();
  for (auto& b : buckets.bucket)
    for (CCharacter* c : b)
      if (c->m_Layer == layer) c->Draw();
}

void CCharacterSystem::DeleteAll() {
  LayerBuckets().Clear();
  for (;;) {
    auto it = std::find_if(g_CharacterList.begin(), g_CharacterList.end(),
                           [](const CCharacter* c) { return !c->IsOwned; });
    if (it == g_CharacterList.end()) break;
    CCharacter* c = *it;
    c->m_Life = 0;
    g_CharacterList.erase(it);
    delete c;
  }
  if (!g_CharacterList.empty())
    MessageBoxA(g_CharacterErrorWnd, "IsOwnedフラグが立っているキャラクタが削除されていません", "警告", MB_OK);
  if (!g_CharacterList.empty()) MessageBoxA(g_CharacterErrorWnd, "キャラクタが削除されずに残っています", "警告", MB_OK);
}

CCharacter::CCharacter() {
  m_Callbacks.reserve(256);
  g_CharacterList.push_back(this);
}

CCharacter::~CCharacter() {
  if (!IsDead()) {
    if (!g_SuppressCharacterErrors) {
      MessageBoxA(g_CharacterErrorWnd, "CCharacterを不正に削除しようとしています", "Error", MB_OK);
      if (MessageBoxA(g_CharacterErrorWnd, "今後エラーメッセージ(CharacterSystem)の表示を抑制しますか？", "注意",
                      MB_YESNO) == IDYES)
        g_SuppressCharacterErrors = true;
    }
  }
  // The sweep and DeleteAll take the entry out before deleting; any other route leaves it, and
  // it must not stay behind as a dangling pointer.
  RemoveFromList(this);
}

void CCharacter::SetLife(int n) {
  if (n > 0) m_Life = n;
}

void CCharacter::Kill() {
  m_Life = 0;
  IsOwned = false;
}

bool CCharacter::AddCallback(CharacterCallback callback) {
  m_Callbacks.push_back(callback);
  return true;
}

bool CCharacter::FireCallbacks(int result) {
  for (CharacterCallback callback : m_Callbacks) callback(result);
  return true;
}

void CharacterSystemExitHook() {}
