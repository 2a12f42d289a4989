// The generated tree holds every file the framework and the screens open, spelled exactly, and
// the generator writes the same bytes on every run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/data_set1_support.h"

namespace set1 {
namespace {

const std::vector<std::string> kScreenFiles{
    "graphics/font.tga",     "graphics/quenz.tga",         "graphics/opencomt.bmp",     "graphics/title.tga",
    "graphics/stage.bmp",    "graphics/stagenum.tga",      "graphics/stagetitle_0.tga", "graphics/stagetitle_1.tga",
    "graphics/font_c.tga",   "graphics/continue.bmp",      "graphics/telop.bmp",        "graphics/quenzlogo.bmp",
    "graphics/gamelogo.tga", "xfile/momorod.x",            "xfile/ccsrod.x",            "xfile/zorvil.x",
    "xfile/title.x",         "xfile/ending.x",             "xfile/mapparts/sky.x",      "sound/pause.wav",
    "sound/swing.wav",       "sound/start.wav",            "sound/click.wav",           "sound/dokan.wav",
    "sound/quenz.ogg",       "sound/noize.ogg",            "sound/opening.ogg",         "sound/title.ogg",
    "sound/stitle.ogg",      "sound/continue.ogg",         "sound/ending.ogg",          "sound/gameover.ogg",
    "sound/clear.ogg",
};

TEST(ScreenFiles, EveryFileTheScreensOpenExists) {
  for (const std::string& rel : kScreenFiles) {
    EXPECT_TRUE(fs::is_regular_file(DataPath(rel))) << rel;
    EXPECT_GT(fs::exists(DataPath(rel)) ? fs::file_size(DataPath(rel)) : 0u, 0u) << rel;
  }
  // Written by the game when stage 13 is cleared; shipping it would mark a fresh start as cleared.
  EXPECT_FALSE(fs::exists(GameDir() / "clear.dat"));
}

TEST(ScreenFiles, GeneratorWritesTheSameBytesEveryRun) {
  const fs::path generator = GameDir().parent_path() / "tools" / "datagen" / "datagen";
  ASSERT_TRUE(fs::exists(generator)) << generator;
  const fs::path out = fs::temp_directory_path() / ("brisvane_datagen_" + std::to_string(::getpid()));
  fs::remove_all(out);
  // Two fresh runs, and the tree the build made, must agree file for file.
  for (const char* run : {"a", "b"}) {
    std::string command = "\"";
    command += generator.string();
    command += "\" \"";
    command += (out / run).string();
    command += "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out / "a")) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), out / "a");
    const auto bytes = ReadBytes(entry.path());
    EXPECT_EQ(bytes, ReadBytes(out / "b" / rel)) << rel;
    EXPECT_EQ(bytes, ReadBytes(GameDir() / "data" / rel)) << rel;
    ++compared;
  }
  EXPECT_GE(compared, static_cast<int>(kScreenFiles.size()));
  fs::remove_all(out);
}

}  // namespace
}  // namespace set1
