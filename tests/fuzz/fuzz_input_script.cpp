// The input script (BRISVANE_INPUT): parsed from text and loaded from a file, then polled.
#include <windows.h>

#include <cstdint>
#include <string>

#include "compat/win32/keyboard.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  compat::InputScript script;
  std::string error;
  if (script.Parse(std::string(reinterpret_cast<const char*>(data), size), &error)) {
    for (long frame : {0L, 1L, 999999999L}) script.IsHeld(frame, VK_LEFT);
  }
  const std::string path = fuzz::WriteScratch("input.txt", data, size);
  compat::ResetInputForTesting(path.c_str(), 3);
  BYTE keys[256];
  for (int frame = 0; frame < 4; ++frame) GetKeyboardState(keys);
  return 0;
}
