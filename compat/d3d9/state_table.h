// The table of draw states that the game is known to use, built into the device from
// state_table.inc: each is a program key (program_key.h) and a pipeline key (pipeline_key.h).
// When a device is made it builds every program of the table and draws once with every pair, so
// that neither the program nor llvmpipe's machine code for the pair is compiled during a frame.
//
// BRISVANE_DRAW_STATES=FILE appends every draw state met that the table lacks to FILE as a
// table line, once each (lines already in FILE count as known). Pointed at state_table.inc, it
// brings the table up to date for the next build (see the README).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "compat/d3d9/pipeline_key.h"
#include "compat/d3d9/program_key.h"

namespace compat {

struct DrawStateKey {
  ProgramKey program = 0;
  PipelineKey pipeline = 0;
  bool operator==(const DrawStateKey&) const = default;
};

struct DrawStateKeyHash {
  std::size_t operator()(const DrawStateKey& k) const {
    return std::hash<std::uint64_t>()(k.program * 0x9E3779B97F4A7C15ull ^ k.pipeline);
  }
};

// The table's entries whose keys are of the current layouts.
const std::vector<DrawStateKey>& KnownDrawStates();

// Appends a draw state to the file of BRISVANE_DRAW_STATES, unless it is known there or in the
// table. Thread-safe; does nothing without the variable.
void RecordDrawState(const DrawStateKey& key);

}  // namespace compat
