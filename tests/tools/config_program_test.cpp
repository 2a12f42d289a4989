// The configuration program: reading and writing "Config.dat", and its unattended run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  // 20 seconds (exit status 124).
  int RunProgram() {
    const std::string program = std::string(BRISVANE_GAME_DIR) + "/brisvane-config";
    const std::string command =
        "cd '" + dir_.string() + "' && BRISVANE_HEADLESS=1 timeout 20 '" + program + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir_;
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

// A FIFO in the file's place (nothing ever writes to it) reads as no file at all, at once, and
// the unattended run puts the defaults in its place instead of waiting for a writer.
TEST_F(ConfigFileTest, FifoInPlaceOfTheFileIsNoFile) {
  ::alarm(60);  // an open that waits ends the test program instead of hanging the suite
  ASSERT_EQ(::mkfifo((dir_ / "Config.dat").c_str(), 0600), 0);
  config::Settings s;
  EXPECT_EQ(config::Load((dir_ / "Config.dat").string(), &s), -1);
  ASSERT_EQ(::mkfifo((dir_ / "Config.dat.new").c_str(), 0600), 0);
  EXPECT_FALSE(config::Save((dir_ / "Config.dat").string(), s));  // the temporary name is taken by a FIFO
  fs::remove(dir_ / "Config.dat.new");
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "Config.dat"));
  EXPECT_EQ(Read(), "0 0 1 0 0 0 0\n");
  ::alarm(0);
}

}  // namespace
