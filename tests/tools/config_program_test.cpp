// The configuration program: reading and writing "Config.dat", and its unattended run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "support/unprivileged.h"
#include "tools/config/config_file.h"

namespace fs = std::filesystem;

namespace {

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("brisvane_config_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& text) {
    std::ofstream(dir_ / "Config.dat", std::ios::binary) << text;
    return (dir_ / "Config.dat").string();
  }
  std::string Read() {
    std::ifstream in(dir_ / "Config.dat", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the real program in the folder, as the game starts it; one that hangs is ended after
  // 20 seconds (exit status 124). What it says goes to stderr_.
  // Runs the program headless; `limits` is a shell command run before it (a ulimit).
  int RunProgram(const std::string& limits = "true") {
    const std::string program = std::string(BRISVANE_GAME_DIR) + "/brisvane-config";
    const std::string errors = dir_.string() + ".stderr";
    const std::string command =
        "cd '" + dir_.string() + "' && " + limits + " && BRISVANE_HEADLESS=1 timeout 20 '" + program + "' 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    stderr_ = text.str();
    fs::remove(errors);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir_;
  std::string stderr_;
};

TEST_F(ConfigFileTest, ReadsSevenSettingsAndNormalisesThem) {
  struct Case {
    const char* text;
    int count;
    config::Settings expected;
  };
  const Case cases[] = {
      {"1 1 1 1 1 1 1\n", 7, {{1, 1, 1, 1, 1, 1, 1}}},
      {"2 0 1 0 0 1 0\r\n", 7, {{2, 0, 1, 0, 0, 1, 0}}},
      {"7 5 -1 0 0 0 3\n", 7, {{0, 1, 1, 0, 0, 0, 1}}},  // frame skip outside 0..2 is 0; flags non-zero are 1
      {"2 1 1\n", 3, {{2, 1, 1, 0, 0, 0, 0}}},            // short: the rest keep their defaults
      {"", 0, {}},
      {"1 x 1 1 1 1 1\n", 1, {{1, 0, 1, 0, 0, 0, 0}}},  // windowed by default
  };
  for (const Case& c : cases) {
    config::Settings s;
    EXPECT_EQ(config::Load(Write(c.text), &s), c.count) << c.text;
    for (int i = 0; i < config::kSettingCount; ++i) EXPECT_EQ(s.values[i], c.expected.values[i]) << c.text << i;
  }
}

TEST_F(ConfigFileTest, MissingFileIsReportedAndGivesDefaults) {
  config::Settings s;
  s.values[0] = 2;
  EXPECT_EQ(config::Load((dir_ / "none.dat").string(), &s), -1);
  EXPECT_EQ(s.values[0], 0);
}

TEST_F(ConfigFileTest, SavesInTheFormatTheGameReads) {
  config::Settings s;
  const int values[] = {2, 1, 1, 0, 1, 0, 1};
  for (int i = 0; i < config::kSettingCount; ++i) s.values[i] = values[i];
  ASSERT_TRUE(config::Save((dir_ / "Config.dat").string(), s));
  EXPECT_EQ(Read(), "2 1 1 0 1 0 1\n");
  int read[7] = {};
  FILE* f = std::fopen((dir_ / "Config.dat").c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fscanf(f, "%d %d %d %d %d %d %d\n", &read[0], &read[1], &read[2], &read[3], &read[4], &read[5],
                        &read[6]),
            7);
  std::fclose(f);
  EXPECT_FALSE(config::Save((dir_ / "no_folder" / "Config.dat").string(), s));
  // A name that cannot take the file: nothing is left behind.
  fs::remove(dir_ / "Config.dat");
  fs::create_directory(dir_ / "Config.dat");
  EXPECT_FALSE(config::Save((dir_ / "Config.dat").string(), s));
  EXPECT_TRUE(fs::is_empty(dir_ / "Config.dat"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  // What stands at a name a temporary file might take (a FIFO, a link) is neither waited on nor
  // written through; the settings are written.
  fs::remove_all(dir_ / "Config.dat");
  ASSERT_EQ(::mkfifo((dir_ / "Config.dat.new").c_str(), 0600), 0);
  std::ofstream(dir_ / "elsewhere") << "kept";
  fs::create_symlink(dir_ / "elsewhere", dir_ / "Config.dat.tmp");
  ::alarm(60);
  EXPECT_TRUE(config::Save((dir_ / "Config.dat").string(), s));
  ::alarm(0);
  EXPECT_EQ(Read(), "2 1 1 0 1 0 1\n");
  std::ifstream elsewhere(dir_ / "elsewhere");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(elsewhere), {}), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4) << "a temporary file left";
}

// Saving over older settings replaces them, and a file the player made private stays private.
TEST_F(ConfigFileTest, SavingOverOlderSettingsReplacesThem) {
  const std::string path = Write("1 1 1 1 1 1 1\n");
  const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(path, privateMode);
  config::Settings saved;
  saved.values[config::kFrameSkip] = 2;
  saved.values[config::kSoundOff] = 1;
  ASSERT_TRUE(config::Save(path, saved));
  config::Settings read;
  EXPECT_EQ(config::Load(path, &read), config::kSettingCount);
  for (int i = 0; i < config::kSettingCount; ++i) EXPECT_EQ(read.values[i], saved.values[i]) << i;
  EXPECT_EQ(fs::status(path).permissions(), privateMode);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "a temporary file left";
}

TEST_F(ConfigFileTest, UnattendedRunWritesDefaultsOnlyWhenNoFileExists) {
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(Read(), "0 0 1 0 0 0 0\n");
  for (const char* kept : {"1 1 1 1 1 1 1\n", "2 1\n"}) {
    Write(kept);
    ASSERT_EQ(RunProgram(), 0);
    EXPECT_EQ(Read(), kept);
  }
}

// Under a file size limit the write fails, as on a full disk: the program says so and ends with a
// failure status instead of being killed, and leaves no file behind.
TEST_F(ConfigFileTest, AFileSizeLimitFailsTheWriteWithoutKillingTheProgram) {
  EXPECT_EQ(RunProgram("ulimit -f 0"), 1);
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Something in the file's place that cannot be read may be the player's own (settings on a drive
// not mounted now, a file kept from others): the program says why, ends at once without waiting
// on it, and leaves it as it is, writing nothing beside it; the game then starts on its defaults.
TEST_F(ConfigFileTest, UnreadableThingInPlaceOfTheFileIsLeftAsItIs) {
  ::alarm(120);  // an open that waits ends the test program instead of hanging the suite
  const fs::path file = dir_ / "Config.dat";
  const struct Case {
    const char* kind;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"folder", [&] { fs::create_directory(file); }, "Is a directory"},
      {"link to itself", [&] { fs::create_symlink("Config.dat", file); }, "Too many levels of symbolic links"},
      {"link to a device", [&] { fs::create_symlink("/dev/zero", file); }, "it is no regular file"},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "it is no regular file"},
      {"link to nothing", [&] { fs::create_symlink("settings/Config.dat", file); }, "it is a link to nothing"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make();
    struct stat before {};
    ASSERT_EQ(::lstat(file.c_str(), &before), 0) << c.kind;
    config::Settings s;
    int error = 0;
    EXPECT_EQ(config::Load(file.string(), &s, &error), config::kUnreadable) << c.kind;
    EXPECT_EQ(config::UnreadableReason(error), c.reason) << c.kind;
    EXPECT_EQ(RunProgram(), 1) << c.kind;
    EXPECT_EQ(stderr_, std::string("brisvane-config: Config.dat cannot be read (") + c.reason +
                           "); it is left as it is, and the game starts on its defaults\n");
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0) << c.kind;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.kind;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.kind;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << c.kind << ": something was left beside it";
  }
  ::alarm(0);
}

// A file without read permission, as a user whom permissions bind (the superuser reads it
// anyway): left byte for byte as it was, though the folder would let the program replace it.
TEST_F(ConfigFileTest, FileWithoutReadPermissionIsLeftAsItIs) {
  const std::string kept = "2 1 1 1 1 1 1\n";
  Write(kept);
  fs::permissions(dir_ / "Config.dat", fs::perms::none);
  fs::permissions(dir_, fs::perms::all);  // anyone may make and rename files in the folder
  const int result = RunUnprivileged([&] {
    config::Settings s;
    int error = 0;
    if (config::Load((dir_ / "Config.dat").string(), &s, &error) != config::kUnreadable || error != EACCES) return 1;
    if (RunProgram() != 1) return 2;
    return stderr_.find("Config.dat cannot be read (Permission denied)") != std::string::npos ? 0 : 3;
  });
  EXPECT_EQ(result, 0);
  fs::permissions(dir_ / "Config.dat", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Read(), kept);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "something left beside it";
}

// Only the first kilobyte is read: a file of one number millions of digits long is read as that
// one number (out of range, so the frame skip's default), without holding the rest.
TEST_F(ConfigFileTest, AnEndlessNumberIsReadAsOneSetting) {
  {
    std::ofstream out(dir_ / "Config.dat", std::ios::binary);
    const std::string digits(1 << 20, '9');
    for (int i = 0; i < 16; ++i) out << digits;
    out << " 1 1 1 1 1 1\n";
  }
  config::Settings s;
  EXPECT_EQ(config::Load((dir_ / "Config.dat").string(), &s), 1);
  EXPECT_EQ(s.values[config::kFrameSkip], 0);
  EXPECT_EQ(s.values[config::kWindowed], 1);
  const auto size = fs::file_size(dir_ / "Config.dat");
  EXPECT_EQ(RunProgram(), 0);  // it exists: left for the player to change
  EXPECT_EQ(fs::file_size(dir_ / "Config.dat"), size);
}

}  // namespace
