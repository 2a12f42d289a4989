// A fixture for the sound functions: a folder of sound files, the sound error boxes collected
// instead of shown, and the sound system set up over SDL's dummy or disk audio driver.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compat/dmusic/test_sound_files.h"
#include "compat/dmusic/mixer.h"
#include "framework/sound/sound.h"

namespace sound_test {

// The repeat count that loops a sound until it is stopped.
constexpr DWORD kEndless = 0xFFFFFFFF;

// The mixer's clock: frames mixed so far.
inline std::uint64_t Now() { return compat::Mixer::Instance().Clock(); }

struct Box {
  std::string text;
  std::string caption;
};

inline std::vector<Box>& Boxes() {
  static std::vector<Box> boxes;
  return boxes;
}

inline int CollectBox(HWND, const char* text, const char* caption, UINT) {
  Boxes().push_back({text, caption});
  return IDOK;
}

// A clock that stands still until a test or Sleep moves it.
class StillClock : public compat::Clock {
 public:
  LONGLONG NowMicroseconds() override { return now; }
  void SleepMilliseconds(DWORD ms) override { now += static_cast<LONGLONG>(ms) * 1000; }
  void Advance(DWORD ms) { now += static_cast<LONGLONG>(ms) * 1000; }
  DWORD Milliseconds() const { return static_cast<DWORD>(now / 1000); }
  LONGLONG now = 3600LL * 1000000;
};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTempFolder("sound");
    Boxes().clear();
    compat::SetMessageBoxHookForTesting(&CollectBox);
    g_SoundSystemOn = true;
  }
  void TearDown() override {
    ReleaseSound();
    compat::SetClockForTesting(nullptr);
    compat::SetMessageBoxHookForTesting(nullptr);
    g_SoundSystemOn = true;
    std::filesystem::remove_all(folder);
  }

  // Starts sound over `driver` ("dummy", or "disk" recording into output).
  void Start(const char* driver) {
    if (std::string(driver) == "disk") {
      UseDiskAudio(output(), -1);
    } else {
      setenv("SDL_AUDIODRIVER", driver, 1);
    }
    InitSound(nullptr);
  }
  std::filesystem::path output() const { return folder / "mix.raw"; }
  std::string File(const std::string& name) const { return (folder / name).string(); }

  std::filesystem::path folder;
  StillClock clock;  // behind the time functions once a test installs it
};

}  // namespace sound_test
