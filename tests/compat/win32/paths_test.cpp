// Windows-style names resolve against the Linux file system whatever their case and slashes.
#include "compat/crt/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat/crt/full_path.h"
#include "support/repeat.h"
#include "support/temp_path.h"

namespace fs = std::filesystem;

namespace {

// A folder with data/xfile/mapparts/Parts001.x, the working directory while the test runs.
class Paths : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    fs::create_directories("data/xfile/mapparts");
    std::fclose(std::fopen("data/xfile/mapparts/Parts001.x", "w"));
  }
};

TEST_F(Paths, MatchesCaseAndSlashesComponentByComponent) {
  struct Case { const char* given; const char* expected; };
  // Each existing component is matched case-insensitively against the real entry, and backslashes
  // become slashes. Empty and "." parts drop out, while ".." stays literal. Past a missing folder
  // or a file, the rest is kept as given: for example "More", "new.bmp" and "missing/Dir".
  for (const Case& c : {Case{".\\data\\xfile\\mapparts\\parts001.x", "data/xfile/mapparts/Parts001.x"},
                        Case{".\\DATA\\XFile/mapparts\\PARTS001.X", "data/xfile/mapparts/Parts001.x"},
                        Case{"data//xfile/./mapparts\\\\.\\parts001.x", "data/xfile/mapparts/Parts001.x"},
                        Case{"DATA\\..\\Data\\XFILE", "data/../data/xfile"},
                        Case{"data/xfile/mapparts/parts001.x/More", "data/xfile/mapparts/Parts001.x/More"},
                        Case{"data/xfile/new.bmp", "data/xfile/new.bmp"},
                        Case{"sc000000.bmp", "sc000000.bmp"},
                        Case{".\\missing\\Dir\\x.dat", "missing/Dir/x.dat"},
                        Case{"missing/../DATA", "missing/../DATA"},  // nothing lies below a missing folder
                        Case{".\\", "."}}) {
    EXPECT_EQ(compat::ResolvePath(c.given), c.expected) << c.given;
  }
}

// Thousands of folders are matched at every depth, up to the longest path the system opens; a
// longer name (300,000 folders) is refused whole and at once: it comes back empty.
TEST_F(Paths, DeepNamesResolveWholeUpToTheLongestPath) {
  const std::string tail = "data/xfile/mapparts/parts001.x";
  // Each "DATA/../" is 8 characters. With PATH_MAX at 4096 and a 30-character tail, deepest =
  // (4095 - 30) / 8 = 508, so the path is 4094 characters long: one short of the limit.
  const std::size_t deepest = (PATH_MAX - 1 - tail.size()) / 8;
  const std::string deep = Repeat(deepest, "DATA/../") + tail;
  ASSERT_GT(deep.size(), PATH_MAX - 9u);
  EXPECT_EQ(compat::ResolvePath(deep), Repeat(deepest, "data/../") + "data/xfile/mapparts/Parts001.x");

  // 2048 copies of "./" make 4096 characters, which is over the limit. The result is empty even
  // though the path would collapse to ".".
  EXPECT_EQ(compat::ResolvePath(Repeat(2048, "./")), "");
  EXPECT_EQ(compat::ResolvePath(Repeat(300000, "a/") + "x.bmp"), "");
  // A single missing name of exactly PATH_MAX - 1 characters is still within the limit and comes
  // back unchanged.
  EXPECT_EQ(compat::ResolvePath(Repeat(PATH_MAX - 1, "x")), Repeat(PATH_MAX - 1, "x"));
}

TEST_F(Paths, FullPathIsOneForEverySpellingOfAFile) {
  fs::create_symlink(root_ / "data" / "xfile", root_ / "link");
  // root_ is canonicalised so the expected path matches a result with every symlink resolved,
  // including any symlinks in the temporary folder.
  const std::string file = (fs::canonical(root_) / "data" / "xfile" / "mapparts" / "Parts001.x").string();
  const std::string names[] = {".\\DATA\\xfile\\mapparts\\parts001.x",
                               "data/../data//XFILE/./mapparts/../mapparts/Parts001.x", "link/mapparts/parts001.x",
                               file, Repeat(500, "data/../") + "data/xfile/mapparts/parts001.x"};
  for (const std::string& name : names) {
    // With no buffer, _fullpath allocates the result, which is released with std::free.
    char* full = _fullpath(nullptr, name.c_str(), 0);
    ASSERT_NE(full, nullptr) << name;
    EXPECT_EQ(full, file) << name;
    std::free(full);
  }
  char buffer[PATH_MAX];
  EXPECT_EQ(_fullpath(buffer, "data", sizeof buffer), buffer);
  EXPECT_EQ(std::string(buffer), fs::canonical(root_ / "data").string());
  // A size equal to the path's length leaves no byte for the terminator, so the call fails.
  EXPECT_EQ(_fullpath(buffer, "data/xfile/mapparts/parts001.x", file.size()), nullptr);  // no room for the zero
  EXPECT_EQ(_fullpath(buffer, "data/xfile/missing.bmp", sizeof buffer), nullptr);
  // 2100 copies of "./" make the name longer than the buffer, unlike the 500 copies of "data/../"
  // above, which stay within it.
  EXPECT_EQ(_fullpath(buffer, (Repeat(2100, "./") + "data").c_str(), sizeof buffer), nullptr);
}

}  // namespace
