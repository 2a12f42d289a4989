// Reading "Config.dat" and the clear record, in a scratch working directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/config.h"
#include "game/globals.h"
#include "support/unprivileged.h"

namespace {

std::vector<std::string> g_Boxes;

int RecordBox(HWND, const char* text, const char* caption, UINT type) {
  g_Boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
  return IDOK;
}

struct Settings {
  int drawInterval, screenW, screenH;
  bool windowed, soundOn, waterOn, stencilOn, cleared;
};

Settings Current() {
  return {g_DrawInterval, g_ScreenW, g_ScreenH, g_Windowed,
          g_SoundOn,      g_WaterEffectOn, g_StencilEffectOn, g_Cleared};
}

void ResetSettings() {
  g_DrawInterval = 1;
  g_ScreenW = 640;
  g_ScreenH = 480;
  g_Windowed = false;
  g_SoundOn = true;
  g_WaterEffectOn = true;
  g_StencilEffectOn = true;
  g_Cleared = false;
}

void WriteFile(const char* name, const std::string& text) {
  FILE* f = fopen(name, "w");
  ASSERT_NE(f, nullptr);
  fputs(text.c_str(), f);
  fclose(f);
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("brisvane-config-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    ResetSettings();
    g_Boxes.clear();
    oldHook_ = compat::SetMessageBoxHookForTesting(RecordBox);
  }
  void TearDown() override {
    compat::SetMessageBoxHookForTesting(oldHook_);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
    ResetSettings();
  }
  std::filesystem::path previous_, dir_;
  compat::MessageBoxHook oldHook_ = nullptr;
};

void ExpectSettings(const Settings& got, const Settings& want, const std::string& label) {
  EXPECT_EQ(got.drawInterval, want.drawInterval) << label;
  EXPECT_EQ(got.screenW, want.screenW) << label;
  EXPECT_EQ(got.screenH, want.screenH) << label;
  EXPECT_EQ(got.windowed, want.windowed) << label;
  EXPECT_EQ(got.soundOn, want.soundOn) << label;
  EXPECT_EQ(got.waterOn, want.waterOn) << label;
  EXPECT_EQ(got.stencilOn, want.stencilOn) << label;
  EXPECT_EQ(got.cleared, want.cleared) << label;
}

}  // namespace

TEST_F(ConfigTest, FieldsSetTheSettings) {
  struct Case { const char* config; bool clearRecord; Settings want; };
  const Case cases[] = {
      // The defaults the configuration program writes.
      {"0 0 1 0 0 0 0\n", false, {1, 640, 480, true, true, true, true, false}},
      // All ones: every second frame, 320 x 240, windowed, all off, clear record ignored.
      {"1 1 1 1 1 1 1\n", true, {2, 320, 240, true, false, false, false, false}},
      {"2 0 0 0 0 0 0\n", false, {4, 640, 480, false, true, true, true, false}},
      // Frame skip outside 0..2 leaves the interval; any non-zero resolution is the low one.
      {"3 5 0 0 0 0 0\n", false, {1, 320, 240, false, true, true, true, false}},
      {"-1 0 0 0 0 0 0\n", false, {1, 640, 480, false, true, true, true, false}},
      // The clear record counts only when it is not ignored.
      {"0 0 1 0 0 0 0\n", true, {1, 640, 480, true, true, true, true, true}},
      {"0 0 1 0 0 0 2\n", true, {1, 640, 480, true, true, true, true, false}},
      // Windows line ends and a short file: the missing fields keep their values.
      {"1 1 1 0 0 0 0\r\n", true, {2, 320, 240, true, true, true, true, true}},
      {"1 1", true, {2, 320, 240, false, true, true, true, false}},
      // Split over lines, with blanks and tabs around, and signs: one formatted read takes any
      // white space between the numbers.
      {"\n  1\n1\t1\r\n0\n\n0 0\n0\n", true, {2, 320, 240, true, true, true, true, true}},
      {"+2 -0 +1 0 1 0 0", false, {4, 640, 480, true, true, false, true, false}},
      {"", true, {1, 640, 480, false, true, true, true, false}},
  };
  for (const Case& c : cases) {
    ResetSettings();
    std::filesystem::remove("clear.dat");
    WriteFile("Config.dat", c.config);
    if (c.clearRecord) WriteFile("clear.dat", "congratulations!!");
    EXPECT_TRUE(ReadConfig()) << c.config;
    ExpectSettings(Current(), c.want, c.config);
  }
  EXPECT_TRUE(g_Boxes.empty());
}

TEST_F(ConfigTest, MissingFileIsReportedAndKeepsTheDefaultsEvenWithAClearRecord) {
  WriteFile("clear.dat", "congratulations!!");
  EXPECT_FALSE(ReadConfig());
  ExpectSettings(Current(), {1, 640, 480, false, true, true, true, false}, "missing");
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0], "Error!!|Config.datが読み込めません。デフォルト設定で起動します。|48");
}

// Anything in the file's place that is no readable file is reported as a missing one: the box,
// and every setting keeps its value. The game writes nothing there.
TEST_F(ConfigTest, UnreadableThingInPlaceOfTheFileIsReportedAndLeftAsItIs) {
  ::alarm(60);  // an open that waits ends the test program instead of hanging the suite
  constexpr const char* kBox = "Error!!|Config.datが読み込めません。デフォルト設定で起動します。|48";
  const struct Case {
    const char* kind;
    std::function<void()> make;
  } cases[] = {
      {"folder", [] { std::filesystem::create_directory("Config.dat"); }},
      {"link to itself", [] { std::filesystem::create_symlink("Config.dat", "Config.dat"); }},
      {"link to a device", [] { std::filesystem::create_symlink("/dev/zero", "Config.dat"); }},
      {"FIFO", [] { ASSERT_EQ(::mkfifo("Config.dat", 0600), 0); }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("Config.dat");
    c.make();
    struct stat before {};
    ASSERT_EQ(::lstat("Config.dat", &before), 0) << c.kind;
    ResetSettings();
    g_Boxes.clear();
    EXPECT_FALSE(ReadConfig()) << c.kind;
    ExpectSettings(Current(), {1, 640, 480, false, true, true, true, false}, c.kind);
    EXPECT_EQ(g_Boxes, std::vector<std::string>{kBox}) << c.kind;
    struct stat after {};
    ASSERT_EQ(::lstat("Config.dat", &after), 0) << c.kind;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.kind;
  }
  ::alarm(0);

  // A file without read permission, as a user whom permissions bind (the superuser reads it):
  // reported, and left byte for byte as it was.
  const std::string kept = "1 1 1 1 1 1 1\n";
  std::filesystem::remove_all("Config.dat");
  WriteFile("Config.dat", kept);
  struct stat before {};
  ASSERT_EQ(::lstat("Config.dat", &before), 0);
  std::filesystem::permissions("Config.dat", std::filesystem::perms::none);
  std::filesystem::permissions(dir_, std::filesystem::perms::all);
  const int result = RunUnprivileged([&] {
    ResetSettings();
    g_Boxes.clear();
    const bool read = ReadConfig();
    return !read && g_Boxes.size() == 1 && g_Boxes[0] == kBox && g_DrawInterval == 1 && g_SoundOn ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  struct stat after {};
  ASSERT_EQ(::lstat("Config.dat", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0u);
  std::filesystem::permissions("Config.dat", std::filesystem::perms::owner_read);
  std::ifstream in("Config.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
}

// Only the first kilobyte is read: a file of one number millions of digits long is read as that
// one number (out of range: the frame skip stays), without holding the rest.
TEST_F(ConfigTest, AnEndlessNumberIsReadAsTheFirstField) {
  {
    std::ofstream out("Config.dat", std::ios::binary);
    const std::string digits(1 << 20, '9');
    for (int i = 0; i < 16; ++i) out << digits;
    out << " 1 1 1 1 1 1\n";
  }
  EXPECT_TRUE(ReadConfig());
  ExpectSettings(Current(), {1, 640, 480, false, true, true, true, false}, "endless number");
  EXPECT_TRUE(g_Boxes.empty());
}
