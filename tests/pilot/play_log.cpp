// What a game played by the pilot went through (see play_log.h).
#include "pilot/play_log.h"

#include <algorithm>

#include "common/game_state.h"
#include "pilot/tactics.h"
#include "stage/actors/items.h"
#include "stage/stage_base.h"

namespace pilot {

void PlayLog::Observe(long frame) {
  if (modes_.empty() || modes_.back() != g_GameMode) modes_.push_back(g_GameMode);

  CStageBase* stage = CurrentStage();
  if (stage && stage != decidedStage_ && stage->GetResult() != kStageRunning) {
    decidedStage_ = stage;
    runs_.push_back({stage->m_StageNumber, stage->GetResult(), stage->m_Age, g_Score, g_Lives});
  }

  // An item gone before its time, while its stage plays, was taken: nothing else ends one early.
  takenNow_.clear();
  for (const SeenItem& before : seen_) {
    auto now = std::find(g_Items.begin(), g_Items.end(), before.item);
    const bool gone = now == g_Items.end() || (*now)->m_Age <= before.age;  // the same place reused
    if (gone && stage && before.age + 1 < kItemLife) {
      takenNow_.push_back(before.kind);
      items_.push_back({before.kind, stage->m_StageNumber, frame});
    }
  }
  seen_.clear();
  for (CItemBase* item : g_Items)
    if (!item->IsDead()) seen_.push_back({item, item->m_Kind, item->m_Age});
}

int PlayLog::Taken(int kind) const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [&](const ItemTaken& t) { return t.kind == kind; }));
}

}  // namespace pilot
