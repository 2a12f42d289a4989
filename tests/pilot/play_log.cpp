// What a game played by the pilot went through (see play_log.h).
#include "pilot/play_log.h"

#include <algorithm>
#include <cstdio>

#include "common/game_state.h"
#include "pilot/tactics.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/items.h"
#include "stage/actors/player.h"
#include "stage/stage_base.h"

namespace pilot {

void PlayLog::Observe(long frame) {
  if (modes_.empty() || modes_.back() != g_GameMode) modes_.push_back(g_GameMode);

  CStageBase* stage = CurrentStage();
  // Between two stages there is none: the next stage's object may take the same address.
  if (!stage) decidedStage_ = nullptr;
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

std::string DescribeStage() {
  const CStageBase* stage = CurrentStage();
  if (!stage) return "no stage";
  char line[160];
  std::snprintf(line, sizeof line, "stage %d at age %d: %d enemies alive, %d to enter, lives %d\n",
                stage->m_StageNumber, stage->m_Age, stage->m_EnemiesAlive, g_EnemiesToSpawn, g_Lives);
  std::string text = line;
  if (const CPlayer* player = stage->m_Player) {
    std::snprintf(line, sizeof line, "  player at %.2f %.2f, state %d\n", player->m_X, player->m_Z,
                  static_cast<int>(player->m_State));
    text += line;
  }
  for (const CEnemyBase* enemy : g_Enemies) {
    std::snprintf(line, sizeof line, "  enemy %d at %.2f %.2f, direction %d, hit points %d%s\n", enemy->m_Id, enemy->m_X,
                  enemy->m_Z, static_cast<int>(enemy->m_Direction), enemy->m_HitPoints, enemy->m_Frozen ? ", frozen" : "");
    text += line;
  }
  return text;
}

}  // namespace pilot
