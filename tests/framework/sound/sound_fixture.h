// A fixture for the sound functions: a folder of sound files, the sound error boxes collected
// instead of shown, and the sound system set up over SDL's dummy audio driver or over the mixer
// rendered by the test.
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
    compat::Mixer::Instance().SetOfflineForTesting(false);
    compat::SetClockForTesting(nullptr);
    compat::SetMessageBoxHookForTesting(nullptr);
    g_SoundSystemOn = true;
    std::filesystem::remove_all(folder);
  }

  // Starts sound over SDL's audio driver `driver`, or over no device at all for "offline": the
  // test renders the mix (RenderTo) and the game's clock is `clock`.
  void Start(const char* driver) {
    if (std::string(driver) == "offline") {
      compat::SetClockForTesting(&clock);
      compat::Mixer::Instance().SetOfflineForTesting(true);
    } else {
      setenv("SDL_AUDIODRIVER", driver, 1);
    }
    InitSound(nullptr);
  }
  // Offline: renders the mix up to the mixer's clock `frame` into `mix`; the game's clock moves
  // on as much, so that the time the game sees is the time it heard.
  bool RenderTo(std::uint64_t frame) {
    const std::uint64_t from = Now();
    const bool rendered = sound_test::RenderTo(frame, mix);
    clock.now += Microseconds(Now()) - Microseconds(from);
    return rendered;
  }
  std::string File(const std::string& name) const { return (folder / name).string(); }

  std::filesystem::path folder;
  StillClock clock;  // behind the time functions once a test installs it
  Recording mix;     // what was rendered offline, from the moment sound started

 private:
  static LONGLONG Microseconds(std::uint64_t frames) {
    return static_cast<LONGLONG>(frames * 1000000 / compat::kMixRate);
  }
};

}  // namespace sound_test
