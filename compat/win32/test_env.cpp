// The test environment variables, read once.
#include "compat/win32/test_env.h"

#include <cstdlib>
#include <cstring>

namespace compat {
namespace {

// A variable is on when it is present, non-empty and not exactly "0". So "1", "yes" and "00" all
// count as on.
bool IsOn(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::strcmp(value, "0") != 0;
}

TestEnvironment& Mutable() {
  static TestEnvironment env = [] {
    TestEnvironment e;
    e.headless = IsOn("BRISVANE_HEADLESS");
    e.fast = IsOn("BRISVANE_FAST");
    if (const char* script = std::getenv("BRISVANE_INPUT")) e.inputScript = script;
    if (const char* frames = std::getenv("BRISVANE_MAX_FRAMES"); frames && *frames) {
      char* end = nullptr;
      long n = std::strtol(frames, &end, 10);
      // Only a whole non-negative decimal is taken. "10x" or "-1" leave maxFrames at -1.
      if (end && *end == '\0' && n >= 0) e.maxFrames = n;
    }
    if (const char* seed = std::getenv("BRISVANE_SEED"); seed && *seed) {
      char* end = nullptr;
      const unsigned long n = std::strtoul(seed, &end, 10);
      if (end && *end == '\0') {
        e.seeded = true;
        // A value wider than unsigned int keeps only its low bits after the cast.
        e.seed = static_cast<unsigned int>(n);
      }
    }
    if (const char* trace = std::getenv("BRISVANE_TRACE")) e.traceFile = trace;
    return e;
  }();
  return env;
}

}  // namespace

const TestEnvironment& GetTestEnvironment() { return Mutable(); }

// The setters write the same object that GetTestEnvironment returns, so later readers see the new
// value. The first call to any of them still reads the environment first.
void SetHeadlessForTesting(bool headless) { Mutable().headless = headless; }
void SetFastForTesting(bool fast) { Mutable().fast = fast; }
void SetTraceFileForTesting(const std::string& path) { Mutable().traceFile = path; }
void SetSeedForTesting(bool seeded, unsigned int seed) {
  Mutable().seeded = seeded;
  Mutable().seed = seed;
}

}  // namespace compat
