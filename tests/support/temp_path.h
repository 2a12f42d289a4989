// Paths for a test's scratch files. ctest runs every test in a process of its own, many at once,
// so a fixed name in the temporary folder would be shared by tests running side by side: the
// process id keeps each test's files its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::string TestTempPath(const std::string& name) {
  return ::testing::TempDir() + "brisvane_" + std::to_string(::getpid()) + "_" + name;
}

// A test that runs in a fresh scratch folder of its own (root_) as the working directory, and
// leaves nothing behind.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = TestTempPath("scratch");
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_, old_;
};
