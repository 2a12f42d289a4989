// Paths for a test's scratch files. ctest runs every test in a process of its own, many at once,
// so a fixed name in the temporary folder would be shared by tests running side by side: the
// process id keeps each test's files its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>

// The scratch paths handed out in this process, removed (files and folders alike) when it ends,
// however its test ended. A child forked by a test ends without touching them: they are still
// its parent's.
class TestTempPaths {
 public:
  static TestTempPaths& OfThisProcess() {
    static TestTempPaths paths;
    return paths;
  }
  void Add(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    paths_.insert(path);
  }
  ~TestTempPaths() {
    if (::getpid() != owner_) return;
    std::error_code ignored;
    for (const std::string& path : paths_) std::filesystem::remove_all(path, ignored);
  }

 private:
  TestTempPaths() = default;
  const pid_t owner_ = ::getpid();
  std::mutex lock_;
  std::set<std::string> paths_;
};

inline std::string TestTempPath(const std::string& name) {
  std::string path = ::testing::TempDir() + "brisvane_" + std::to_string(::getpid()) + "_" + name;
  TestTempPaths::OfThisProcess().Add(path);
  return path;
}

// A fresh scratch folder of the test's own (root()), the working directory for as long as the
// object lives; the working directory it left (previous()) is restored and the folder removed
// however the test ends, a failed assertion included.
class ScratchFolder {
 public:
  ScratchFolder() : root_(TestTempPath("scratch")), previous_(std::filesystem::current_path()) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    std::filesystem::current_path(root_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& previous() const { return previous_; }

 private:
  std::filesystem::path root_, previous_;
};

// A test that runs in a scratch folder (root_) as the working directory, and leaves nothing behind.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace();
    root_ = scratch_->root();
  }
  void TearDown() override { scratch_.reset(); }
  std::optional<ScratchFolder> scratch_;
  std::filesystem::path root_;
};
