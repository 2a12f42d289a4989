// The rows of screen_bench: what the game is put into after start-up and which of its frames are
// measured. Screen rows live in screen_bench.cpp, stage rows in stage_rows.cpp.
#pragma once

#include <functional>
#include <vector>

#include "bench/frame_figures.h"

struct KeyPress {
  int frame;  // frames of the row, counted from 0 after start-up
  int key;    // virtual key, held for one frame
};

// The settings a row plays with; the runner sets them before start-up and puts them back after.
struct RowOptions {
  bool cleared = false;       // "clear.dat" existed: stages 1 to 9 draw in red/cyan
  bool waterEffect = true;    // the water option
  bool stencilEffect = true;  // the snow and stencil option
};

// One row of the table. Frames are measured while the game is in `mode`, once the scene is in
// place, after `skip` of them have run; at most `frames` of them.
struct Row {
  const char* name;
  int startMode;  // the game mode set once start-up has run
  int mode;
  int skip;
  int frames;
  std::vector<KeyPress> keys = {};
  std::function<void()> setUp = nullptr;  // characters added after start-up
  // Called before every frame of the row with the frame's number; true once the scene the row
  // measures is in place (a stage row builds and keeps up its scene here). None: always ready.
  std::function<bool(int frame)> scene = nullptr;
  RowOptions options = {};
  Target target = Target::kNone;
};

// Each stage at its heaviest, and the stage scenes that bring up the rest of what stages draw
// (options off, red/cyan on a sky stage, the air raid, the warning banner and the overlays).
std::vector<Row> StageRows();
// Lets go of what the stage rows hold between rows (keys held, the scene's state).
void EndStageRow();
