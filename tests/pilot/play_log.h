// What a game played by the pilot went through, gathered after every frame: the game modes in the
// order they came, each stage's result with the frames it took, and the items the player took.
#pragma once

#include <string>
#include <vector>

namespace pilot {

struct StageRun {
  int stage = 0;
  int result = 0;  // 1 cleared, 2 lost
  int frames = 0;  // the stage's age when its result was decided
  int score = 0;
  int lives = 0;
};

struct ItemTaken {
  int kind = 0;
  int stage = 0;
  long frame = 0;  // of the session
};

class PlayLog {
 public:
  // Takes note of the frame that has just run (`frame`: the session's count).
  void Observe(long frame);

  // Each game mode entered, in order.
  const std::vector<int>& Modes() const { return modes_; }
  const std::vector<StageRun>& Runs() const { return runs_; }
  const std::vector<ItemTaken>& Items() const { return items_; }
  // The items taken in the frame last observed.
  const std::vector<int>& TakenNow() const { return takenNow_; }
  int Taken(int kind) const;

 private:
  struct SeenItem {
    const void* item;
    int kind;
    int age;
  };
  std::vector<int> modes_;
  std::vector<StageRun> runs_;
  std::vector<ItemTaken> items_;
  std::vector<int> takenNow_;
  std::vector<SeenItem> seen_;
  const void* decidedStage_ = nullptr;  // the stage whose result is noted already
};

// The stage in play as a failure message shows it: its age and counts, the player and every enemy
// with its place, direction and state.
std::string DescribeStage();

}  // namespace pilot
