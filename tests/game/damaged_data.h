// A scratch game folder whose "data" is the real one but for a few damaged files: every other
// file is a link to the real file, each damaged one holds a few bytes of garbage. Tests that make
// a file fail to load run in it as their working directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>

#include "support/temp_path.h"

class DamagedData {
 public:
  // `damaged`: paths below "data", with forward slashes ("sound/title.ogg").
  DamagedData(const std::string& name, std::initializer_list<std::string> damaged)
      : root_(TestTempPath(name)) {
    namespace fs = std::filesystem;
    fs::remove_all(root_);
    const fs::path real = fs::path(BRISVANE_GAME_DIR) / "data";
    const std::set<std::string> bad(damaged);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(real)) {
      const fs::path relative = fs::relative(entry.path(), real);
      const fs::path copy = root_ / "data" / relative;
      if (entry.is_directory()) {
        fs::create_directories(copy);
      } else if (bad.count(relative.generic_string())) {
        std::ofstream(copy, std::ios::binary) << "not what the name says\n";
      } else {
        fs::create_symlink(entry.path(), copy);
      }
    }
  }
  ~DamagedData() { std::filesystem::remove_all(root_); }
  DamagedData(const DamagedData&) = delete;
  DamagedData& operator=(const DamagedData&) = delete;

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};
