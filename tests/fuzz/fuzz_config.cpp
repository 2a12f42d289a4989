// "Config.dat" as the game reads it at start and as the configuration program reads it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "game/config.h"
#include "tools/config/config_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The game reads the file from its working folder; no message box ever waits.
  setenv("BRISVANE_HEADLESS", "1", 1);
  const std::string folder = fuzz::ScratchFolder() + "_config";
  std::filesystem::create_directories(folder);
  fuzz::RemoveAtExit(folder);
  return chdir(folder.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteScratch("config/Config.dat", data, size);
  ReadConfig();
  config::Settings settings;
  config::Load(path, &settings);
  return 0;
}
