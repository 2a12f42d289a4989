// The environment variables of unattended runs, read once for the whole stand-in layer:
// BRISVANE_HEADLESS=1 (no dialog waits), BRISVANE_INPUT=FILE (scripted keys),
// BRISVANE_FAST=1 (no frame waits; each input poll waits for the started threads to end),
// BRISVANE_MAX_FRAMES=N (Esc after N input polls), BRISVANE_SEED=N (the seed of rand instead of
// the time), BRISVANE_TRACE=FILE (a line for every data file opened).
#pragma once

#include <string>

namespace compat {

struct TestEnvironment {
  bool headless = false;
  bool fast = false;
  std::string inputScript;  // empty: the real keyboard
  long maxFrames = -1;      // -1: no limit
  bool seeded = false;      // BRISVANE_SEED given: every srand seeds `seed` instead
  unsigned int seed = 0;
  std::string traceFile;    // empty: no trace
};

const TestEnvironment& GetTestEnvironment();

// Overrides what tests need (reading stays once per process otherwise).
void SetHeadlessForTesting(bool headless);
void SetFastForTesting(bool fast);
void SetTraceFileForTesting(const std::string& path);
void SetSeedForTesting(bool seeded, unsigned int seed);

}  // namespace compat
