// Paths for a test's scratch files. ctest runs every test in a process of its own, many at once,
// so a fixed name in the temporary folder would be shared by tests running side by side: the
// process id keeps each test's files its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string TestTempPath(const std::string& name) {
  return ::testing::TempDir() + "brisvane_" + std::to_string(::getpid()) + "_" + name;
}
