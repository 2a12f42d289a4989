// What the fuzz targets share: the readers under test take file names, so each input is written
// to a scratch file of this process first (libFuzzer's workers are processes of their own).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzz {

inline std::string ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/brisvane_fuzz_" + std::to_string(::getpid());
}

// Paths this process wrote, files or folders, removed (latest first) when it ends.
inline void RemoveAtExit(const std::string& path) {
  static struct Scratch {
    std::vector<std::string> paths;
    ~Scratch() {
      std::error_code ignored;
      for (auto it = paths.rbegin(); it != paths.rend(); ++it) std::filesystem::remove_all(*it, ignored);
    }
  } scratch;
  if (std::find(scratch.paths.begin(), scratch.paths.end(), path) == scratch.paths.end()) scratch.paths.push_back(path);
}

// Writes the input as a new file (a new inode, so that a reader still holding the last input's
// file keeps reading that one) and returns its path.
inline std::string WriteScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchFolder() + "_" + name;
  std::remove(path.c_str());
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  RemoveAtExit(path);
  return path;
}

}  // namespace fuzz
