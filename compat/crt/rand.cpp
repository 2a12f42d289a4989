// rand and srand with the Windows runtime's generator (see rand.h). One global state: only the
// game's main thread draws numbers.
#include "compat/crt/rand.h"

#include "compat/win32/test_env.h"

namespace {
unsigned int g_randState = 1;
}

extern "C" {

int rand(void) noexcept { return compat::NextRand(g_randState); }

// With BRISVANE_SEED the game's start-up seeding takes that number instead of the time, so that
// a run with the same input plays the same game.
void srand(unsigned int seed) noexcept {
  const compat::TestEnvironment& env = compat::GetTestEnvironment();
  g_randState = env.seeded ? env.seed : seed;
}

}
