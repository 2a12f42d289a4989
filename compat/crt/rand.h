// The runtime's random numbers as the game expects them: the classic Windows runtime generator
// (state = state * 214013 + 2531011, result bits 16..30 of the state), 0 to 32767, seeded by
// srand (seed 1 at start; BRISVANE_SEED=N makes every srand seed N).
// rand and srand are defined here with their C names, so the static library's definitions
// take the place of the C library's in every program linked with it: every rand() call of the
// game, whichever header declared it, draws from this generator.
#pragma once

#include <cstdlib>

// The C library's RAND_MAX describes its own generator; code that includes <windows.h> sees
// the range of this one.
#undef RAND_MAX
#define RAND_MAX 32767

namespace compat {

// The generator's next value for a given state (advances the state).
inline int NextRand(unsigned int& state) {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

}  // namespace compat
