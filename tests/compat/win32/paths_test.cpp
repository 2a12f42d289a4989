// Windows-style names resolve against the Linux file system whatever their case and slashes.
#include "compat/crt/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

TEST(ResolvePath, MatchesCaseAndSlashesComponentByComponent) {
  const fs::path root = fs::temp_directory_path() / "brisvane_paths_test";
  fs::remove_all(root);
  fs::create_directories(root / "data" / "xfile" / "mapparts");
  std::fclose(std::fopen((root / "data" / "xfile" / "mapparts" / "Parts001.x").c_str(), "w"));
  const fs::path old = fs::current_path();
  fs::current_path(root);

  struct Case { const char* given; const char* expected; };
  for (const Case& c : {Case{".\\data\\xfile\\mapparts\\parts001.x", "data/xfile/mapparts/Parts001.x"},
                        Case{".\\DATA\\XFile/mapparts\\PARTS001.X", "data/xfile/mapparts/Parts001.x"},
                        Case{"data/xfile/new.bmp", "data/xfile/new.bmp"},
                        Case{"sc000000.bmp", "sc000000.bmp"},
                        Case{".\\missing\\Dir\\x.dat", "missing/Dir/x.dat"}}) {
    EXPECT_EQ(compat::ResolvePath(c.given), c.expected) << c.given;
  }
  fs::current_path(old);
  fs::remove_all(root);
}
