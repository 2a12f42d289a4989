// fopen of Windows-style names with text-mode line ends, as game code calls it.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "support/temp_path.h"

namespace fs = std::filesystem;

namespace {

// Reads until fread returns zero, at end of file or on a read error, so the result is everything
// the stream yields in the mode it was opened with.
std::string ReadAll(FILE* f) {
  std::string text;
  char buffer[7];  // small, so line ends fall across reads
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

// Each test starts with one stage file whose bytes are written with "wb", so none of its line ends
// are translated on the way in.
class RuntimeFilesTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    fs::create_directories("data/Stage");
    FILE* f = ::compat_fopen("data/Stage/Stage01.dat", "wb");
    // The bytes mix CR LF pairs, a lone CR, a CR CR LF run and a final CR; a text read drops only
    // a CR directly before an LF, so "\r\r\n" comes back as "\r\n".
    std::fputs("1,2\r\n3,4\r\nlone\rcr\r\r\nend\r", f);
    std::fclose(f);
  }
};

TEST_F(RuntimeFilesTest, TextModeReadsCrLfAsLfThroughAWindowsStyleName) {
  for (const char* mode : {"rt", "r"}) {
    // The name has backslashes, a leading ".\\" and other letter case than data/Stage/Stage01.dat,
    // yet it opens the same file.
    FILE* f = fopen(".\\data\\stage\\stage01.DAT", mode);
    ASSERT_NE(f, nullptr) << mode;
    EXPECT_EQ(ReadAll(f), "1,2\n3,4\nlone\rcr\r\nend\r") << mode;
    fclose(f);
  }
}

TEST_F(RuntimeFilesTest, LineReadsAndFormattedReadsSeeNoCarriageReturn) {
  FILE* f = std::fopen(".\\DATA\\stage\\Stage01.dat", "rt");
  ASSERT_NE(f, nullptr);
  char line[1023];
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "1,2\n");
  int a = 0, b = 0;
  EXPECT_EQ(fscanf(f, "%d,%d\n", &a, &b), 2);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(ftell(f), 8);  // "1,2\n3,4\n" in the translated text
  rewind(f);
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "1,2\n");
  fclose(f);
}

TEST_F(RuntimeFilesTest, BinaryModeKeepsBytesAndMissingFilesGiveNull) {
  FILE* f = fopen(".\\data\\stage\\stage01.dat", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), "1,2\r\n3,4\r\nlone\rcr\r\r\nend\r");
  fclose(f);
  // A missing file and a missing folder both give null.
  EXPECT_EQ(fopen(".\\data\\stage\\none.dat", "rt"), nullptr);
  EXPECT_EQ(fopen(".\\nofolder\\x.dat", "rb"), nullptr);
}

TEST_F(RuntimeFilesTest, TextWritesCreateTheFileAsWritten) {
  FILE* f = fopen("clear.dat", "wt");
  ASSERT_NE(f, nullptr);
  fputs("congratulations!!", f);
  fclose(f);
  // 17 is the length of "congratulations!!", which has no line end to translate.
  EXPECT_EQ(fs::file_size(root_ / "clear.dat"), 17u);
  FILE* again = fopen("CLEAR.DAT", "rt");
  ASSERT_NE(again, nullptr);
  fclose(again);
}

}  // namespace
