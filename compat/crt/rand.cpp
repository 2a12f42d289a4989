// rand and srand with the Windows runtime's generator (see rand.h). One global state: only the
// game's main thread draws numbers.
#include "compat/crt/rand.h"

namespace {
unsigned int g_randState = 1;
}

extern "C" {

int rand(void) noexcept { return compat::NextRand(g_randState); }

void srand(unsigned int seed) noexcept { g_randState = seed; }

}
