// Readers and writers of outside files open regular files only, and never wait on a FIFO or a
// device put in a file's place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "compat/crt/regular_file.h"
#include "compat/crt/small_file.h"

namespace fs = std::filesystem;

namespace {

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An open that waits would hang the suite: the alarm ends the test program instead.
    ::alarm(30);
    root_ = fs::temp_directory_path() / ("brisvane_regular_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "folder");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    std::FILE* f = compat::OpenRegularFile((root_ / "plain").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    std::fclose(f);
    fs::create_symlink(root_ / "plain", root_ / "link");
  }
  void TearDown() override {
    fs::remove_all(root_);
    ::alarm(0);
  }
  std::string Content(const char* name) {
    std::string bytes;
    EXPECT_TRUE(compat::ReadSmallFile((root_ / name).string(), 1024, &bytes)) << name;
    return bytes;
  }
  fs::path root_;
};

TEST_F(RegularFileTest, ModesActAsFopenOnRegularFiles) {
  struct Case {
    const char* mode;
    const char* write;
    const char* after;
  };
  for (Case c : {Case{"r", "", "abc"}, Case{"r+", "X", "Xbc"}, Case{"a", "de", "abcde"}, Case{"ab+", "de", "abcde"},
                 Case{"w", "xy", "xy"}, Case{"wb+", "", ""}}) {
    std::FILE* f = compat::OpenRegularFile((root_ / "plain").c_str(), c.mode);
    ASSERT_NE(f, nullptr) << c.mode;
    std::fputs(c.write, f);
    std::fclose(f);
    EXPECT_EQ(Content("plain"), c.after) << c.mode;
    f = compat::OpenRegularFile((root_ / "plain").c_str(), "w");
    std::fputs("abc", f);
    std::fclose(f);
  }
  // A new file is created; a link to a regular file is one.
  std::FILE* f = compat::OpenRegularFile((root_ / "new").c_str(), "a");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(Content("new"), "");
  EXPECT_EQ(Content("link"), "abc");
  // Through the game's fopen, "x" keeps an existing file.
  EXPECT_EQ(fopen((root_ / "plain").c_str(), "wx"), nullptr);
  EXPECT_EQ(Content("plain"), "abc");
}

TEST_F(RegularFileTest, FifoDeviceAndFolderAreRefusedAtOnce) {
  const std::string fifo = (root_ / "fifo").string(), folder = (root_ / "folder").string();
  for (const std::string& path : {fifo, folder, std::string("/dev/zero")}) {
    for (const char* mode : {"r", "rt", "rb", "r+", "w", "wt", "a"}) {
      EXPECT_EQ(fopen(path.c_str(), mode), nullptr) << path << " " << mode;
    }
    std::string bytes;
    EXPECT_FALSE(compat::ReadSmallFile(path, 1 << 20, &bytes)) << path;
    EXPECT_TRUE(bytes.empty()) << path;
  }
  // With a reader waiting on the FIFO, opening it to write succeeds at the system's level and
  // is still refused.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(fopen(fifo.c_str(), "wb"), nullptr);
  EXPECT_EQ(compat::OpenRegularFile(fifo.c_str(), "a"), nullptr);
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(root_ / "fifo"));
  EXPECT_EQ(compat::OpenRegularFile((root_ / "plain").c_str(), "q"), nullptr);
}

}  // namespace
