// The character system: update, sweep, the draw buckets, layers and delete-all.
#include "framework/character/character.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Shared by RecordBox and Probe so each test can check the exact order of draws, deletions and
// message boxes. SetUp clears it before every test.
std::vector<std::string> g_log;  // draws, deletions and message boxes, in order
// RecordBox returns this value for every box. SetUp resets it to IDNO, and a test sets IDYES to
// answer a box's question with yes.
int g_answer = IDNO;

// SetUp installs this as the message box hook. Instead of showing anything, it logs "box <caption>
// <text>" and returns g_answer as the user's choice.
int RecordBox(HWND, const char* text, const char* caption, UINT) {
  g_log.push_back(std::string("box ") + caption + " " + text);
  return g_answer;
}

// A character that logs its draws and its deletion and counts its updates. onUpdate lets a test
// act from inside UpdateAll, and onDelete lets it act from inside the destructor.
class Probe : public CCharacter {
 public:
  explicit Probe(std::string name, std::function<void(Probe*)> onUpdate = nullptr)
      : name(std::move(name)), onUpdate(std::move(onUpdate)) {}
  // onDelete runs before the "delete" entry is logged, so the callback sees the list as it stands
  // while this character is being deleted.
  ~Probe() override {
    if (onDelete) onDelete(this);
    g_log.push_back("delete " + name);
  }
  int Update() override {
    // The count rises before onUpdate runs, so onUpdate sees 1 on the first frame.
    ++updates;
    if (onUpdate) onUpdate(this);
    return 0;
  }
  int Draw() override {
    g_log.push_back("draw " + name);
    return 0;
  }
  std::string name;
  std::function<void(Probe*)> onUpdate;
  std::function<void(Probe*)> onDelete;
  int updates = 0;
};

// A linear search of the global list that only compares pointer values and never dereferences
// them, so it can be asked about a character that is already deleted.
bool InList(const CCharacter* c) {
  for (CCharacter* p : g_CharacterList)
    if (p == c) return true;
  return false;
}

class CharacterSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook goes in before anything can show a box. The previous hook is kept so TearDown can
    // put it back.
    previousHook_ = compat::SetMessageBoxHookForTesting(RecordBox);
    g_log.clear();
    g_answer = IDNO;
    g_SuppressCharacterErrors = false;
  }
  void TearDown() override {
    // Killing and sweeping deletes the leftovers through the system, never by a direct delete that
    // would report an error. The clear then drops any entry the sweep kept.
    for (CCharacter* c : g_CharacterList) c->Kill();
    system_.Sweep();
    g_CharacterList.clear();
    compat::SetMessageBoxHookForTesting(previousHook_);
  }
  // One frame as the frame driver runs it: update, draw, sweep.
  void Frame() {
    system_.UpdateAll();
    system_.DrawAll();
    system_.Sweep();
  }
  std::vector<std::string> Draws() {
    std::vector<std::string> draws;
    // rfind at position 0 is a starts-with test. The 5 characters of "draw " are cut off so that
    // names alone are compared.
    for (const auto& entry : g_log)
      if (entry.rfind("draw ", 0) == 0) draws.push_back(entry.substr(5));
    return draws;
  }

  CCharacterSystem system_;
  compat::MessageBoxHook previousHook_ = nullptr;
};

TEST_F(CharacterSystemTest, CharacterCreatedDuringUpdateIsUpdatedAndDrawnInTheSameFrame) {
  Probe* child = nullptr;
  new Probe("parent", [&](Probe* self) {
    // The child is made only on the parent's first update, so exactly one child exists. The same
    // UpdateAll and DrawAll passes must then reach it.
    if (self->updates == 1) child = new Probe("child");
  });
  Frame();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->updates, 1);
  EXPECT_EQ(child->m_Age, 1);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"parent", "child"}));
}

TEST_F(CharacterSystemTest, LifeCountsDownAndTheSweepDeletesAtTheEndOfTheLastFrame) {
  auto* once = new Probe("once");
  // With life 1 the character is drawn in the first frame and is gone after that frame's sweep.
  once->SetLife(1);
  auto* three = new Probe("three");
  three->SetLife(3);
  auto* forever = new Probe("forever");
  Frame();
  EXPECT_EQ(Draws(), (std::vector<std::string>{"once", "three", "forever"}));
  EXPECT_FALSE(InList(once));
  Frame();
  Frame();
  EXPECT_FALSE(InList(three));
  EXPECT_TRUE(InList(forever));
  // A character whose life is never set keeps kUnlimitedLife and is not counted down, yet its age
  // still rises once per frame: 3 after three frames.
  EXPECT_EQ(forever->m_Life, CCharacter::kUnlimitedLife);
  EXPECT_EQ(forever->m_Age, 3);
}

TEST_F(CharacterSystemTest, SetLifeIgnoresZeroAndNegativeValues) {
  auto* c = new Probe("c");
  c->SetLife(5);
  for (int n : {0, -1, -20}) {
    // Zero and negative values are ignored, so the life stays at the last positive value, 5.
    c->SetLife(n);
    EXPECT_EQ(c->m_Life, 5) << n;
  }
}

TEST_F(CharacterSystemTest, KilledCharacterIsStillUpdatedThisFrameAndSweptAtItsEnd) {
  Probe* victim = nullptr;
  // The lambda holds victim by reference and reads the pointer set on the next line. The killer is
  // created first, so it is updated first.
  new Probe("killer", [&](Probe*) { victim->Kill(); });
  victim = new Probe("victim");
  // The killer comes first, so the victim is killed before its turn: still updated, life 0 - 1.
  system_.UpdateAll();
  EXPECT_EQ(victim->updates, 1);
  EXPECT_EQ(victim->m_Life, -1);
  // Kill does not remove the character. Only Sweep does.
  EXPECT_TRUE(InList(victim));
  system_.Sweep();
  EXPECT_FALSE(InList(victim));
  // The deletion is the last entry, so the sweep removed the victim without showing any box.
  EXPECT_TRUE(g_log.back() == "delete victim");
}

TEST_F(CharacterSystemTest, SweepKeepsSurvivorsInOrderAndTreatsLivesBelowMinusOneAsDead) {
  std::vector<Probe*> probes;
  for (const char* n : {"a", "b", "c", "d", "e"}) probes.push_back(new Probe(n));
  probes[1]->m_Life = 0;
  // -7 is further below zero than the -1 that a killed and updated character reaches, and it is
  // still swept along with life 0.
  probes[3]->m_Life = -7;
  system_.Sweep();
  ASSERT_EQ(g_CharacterList.size(), 3u);
  EXPECT_EQ(g_CharacterList[0], probes[0]);
  EXPECT_EQ(g_CharacterList[1], probes[2]);
  EXPECT_EQ(g_CharacterList[2], probes[4]);
}

TEST_F(CharacterSystemTest, OwnerDeletedBySweepDoesNotFindAChildTheSweepAlreadyDeleted) {
  auto* child = new Probe("child");
  auto* owner = new Probe("owner");
  child->IsOwned = true;
  // childSeen starts true, so only the owner's deletion can make the check pass. The child is
  // listed first and is killed first.
  bool childSeen = true;
  owner->onDelete = [&](Probe*) { childSeen = InList(child); };
  child->Kill();
  owner->Kill();
  system_.Sweep();
  EXPECT_FALSE(childSeen);
  EXPECT_TRUE(g_CharacterList.empty());
}

TEST_F(CharacterSystemTest, DrawAllUsesTheFourBucketsInOrder) {
  struct Case {
    const char* name;
    bool translucent;
    float key;
  };
  // List order mixes the buckets; the expected draw order is by bucket, then as noted.
  const Case cases[] = {
      {"t-none-1", true, CCharacter::kNoDepth}, {"t5-a", true, 5.0f}, {"o-depth", false, 3.0f},
      {"t9", true, 9.0f},                       {"o-none", false, CCharacter::kNoDepth},
      {"t5-b", true, 5.0f},                     {"t-none-2", true, CCharacter::kNoDepth},
  };
  for (const Case& c : cases) {
    auto* p = new Probe(c.name);
    p->m_Translucent = c.translucent;
    p->m_DepthKey = c.key;
    // Every case is on layer 2 only to show that DrawAll draws all layers alike.
    p->m_Layer = 2;  // the layer does not matter to DrawAll
  }
  system_.DrawAll();
  // Opaque without depth, then opaque with depth, then translucent by key from largest down, with
  // the two 5s in list order, then translucent without depth in list order.
  EXPECT_EQ(Draws(), (std::vector<std::string>{"o-none", "o-depth", "t9", "t5-a", "t5-b", "t-none-1", "t-none-2"}));
}

TEST_F(CharacterSystemTest, DrawLayerDrawsOneLayerFromTheBucketsBuiltForLayerZero) {
  // Before any DrawLayer(0) in the run, other layers have no buckets and draw nothing.
  auto* hud = new Probe("hud");
  hud->m_Layer = 2;
  system_.DrawLayer(2);
  EXPECT_TRUE(Draws().empty());

  auto* scene = new Probe("scene");
  auto* glass = new Probe("glass");
  glass->m_Layer = 1;
  glass->m_Translucent = true;
  glass->m_DepthKey = 1.0f;
  // DrawLayer(0) builds the buckets. Layers 1 and 2 then draw their own characters from them, and
  // scene, on its default layer, comes first.
  system_.DrawLayer(0);
  system_.DrawLayer(1);
  system_.DrawLayer(2);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"scene", "glass", "hud"}));

  // After the frame's sweep, a layer drawn without layer 0 first finds no stale characters.
  hud->Kill();
  system_.Sweep();
  g_log.clear();
  system_.DrawLayer(2);
  EXPECT_TRUE(Draws().empty());
  (void)scene;
}

TEST_F(CharacterSystemTest, DeleteAllDeletesAnOwnerAndTheChildItKillsWithoutBoxes) {
  auto* owner = new Probe("owner");
  auto* child = new Probe("child");
  child->IsOwned = true;
  owner->onDelete = [&](Probe*) {
    // The child is killed only while it is still listed. DeleteAll must then also delete this
    // child that the owner killed, after the owner and with no box.
    if (InList(child)) child->Kill();
  };
  system_.DeleteAll();
  EXPECT_TRUE(g_CharacterList.empty());
  EXPECT_EQ(g_log, (std::vector<std::string>{"delete owner", "delete child"}));
}

TEST_F(CharacterSystemTest, DeleteAllWarnsTwiceAndKeepsAnOrphanedOwnedCharacter) {
  auto* orphan = new Probe("orphan");
  // An owned character that nothing kills survives DeleteAll. Everything else is deleted first,
  // and then both warnings are shown.
  orphan->IsOwned = true;
  new Probe("other");
  system_.DeleteAll();
  ASSERT_EQ(g_CharacterList.size(), 1u);
  EXPECT_EQ(g_CharacterList[0], orphan);
  EXPECT_EQ(g_log, (std::vector<std::string>{"delete other",
                                             "box 警告 IsOwnedフラグが立っているキャラクタが削除されていません",
                                             "box 警告 キャラクタが削除されずに残っています"}));
}

TEST_F(CharacterSystemTest, DeleteAllOnAnEmptyListShowsNothing) {
  system_.DeleteAll();
  // An empty list gives no deletions and no boxes.
  EXPECT_TRUE(g_log.empty());
}

TEST_F(CharacterSystemTest, DeletingALiveCharacterIsReportedAndLeavesNoDanglingEntry) {
  auto* live = new Probe("live");
  g_answer = IDYES;  // silence further reports
  // A direct delete, not Kill and Sweep. The destructor logs first, then the error box appears,
  // then the question box, whose IDYES answer sets g_SuppressCharacterErrors.
  delete live;
  EXPECT_FALSE(InList(live));
  EXPECT_EQ(g_log, (std::vector<std::string>{
                       "delete live", "box Error CCharacterを不正に削除しようとしています",
                       "box 注意 今後エラーメッセージ(CharacterSystem)の表示を抑制しますか？"}));
  EXPECT_TRUE(g_SuppressCharacterErrors);
  g_log.clear();
  // With suppression on, a second direct delete shows no box and still removes its entry from the
  // list.
  delete new Probe("second");
  EXPECT_EQ(g_log, (std::vector<std::string>{"delete second"}));
  EXPECT_TRUE(g_CharacterList.empty());
}

TEST_F(CharacterSystemTest, FinishCallbacksRunInOrderWithTheResult) {
  // Static so that the captureless lambdas can reach it without capturing.
  static std::vector<int> calls;
  calls.clear();
  auto* c = new Probe("c");
  EXPECT_TRUE(c->AddCallback([](int r) {
    calls.push_back(r);
    return true;
  }));
  // This callback returns false. FireCallbacks still returns true, and both callbacks ran in order
  // with -1.
  c->AddCallback([](int r) {
    calls.push_back(r * 10);
    return false;
  });
  EXPECT_TRUE(c->FireCallbacks(-1));
  EXPECT_EQ(calls, (std::vector<int>{-1, -10}));
}

}  // namespace
