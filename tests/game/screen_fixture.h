// A fixture for screens on the real device: a window under the test display and the framework
// brought up by the game's own start-up, with message boxes recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "compat/win32/test_env.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "framework/input/input.h"
#include "game/globals.h"
#include "game/startup.h"
#include "support/started_threads.h"

// Screens on the real device in a hidden-from-nobody window under the test display, with the
// framework brought up by the game's own start-up; frames run as the frame driver runs them.
class ScreenOnDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    compat::SetHeadlessForTesting(true);
    compat::SetFastForTesting(true);
    compat::ResetInputForTesting(nullptr, -1);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(BRISVANE_GAME_DIR);  // ".\data\..." as the game reads it
    oldHook_ = compat::SetMessageBoxHookForTesting(RecordBox);
    Boxes().clear();
    g_Windowed = true;
    g_SoundOn = false;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "BrisvaneScreenTest";
    RegisterClassExA(&windowClass);
    window_ = CreateWindowExA(0, "BrisvaneScreenTest", "screen test", 0x00C80000, 0, 0, g_ScreenW, g_ScreenH,
                              nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    ASSERT_TRUE(InitGame(window_)) << (Boxes().empty() ? "" : Boxes()[0]);
    // The start-up seeds the random numbers from the clock; snowfall, water, sparks and enemies
    // draw from them. One seed draws the same pictures in every run.
    srand(1);
  }

  void TearDown() override {
    EndGame();
    EXPECT_TRUE(StartedThreadsEnded());  // the loader's clean-up, past the finished state EndGame waits for
    if (window_ != nullptr) DestroyWindow(window_);
    EXPECT_TRUE(g_CharacterList.empty());
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    compat::SetMessageBoxHookForTesting(oldHook_);
    std::filesystem::current_path(previous_);
    g_SoundOn = true;
  }

  // Draws every character once, as a frame's drawing does, without updating them.
  static void DrawCharacters() {
    if (g_DirectX9.BeginRender()) {
      g_CharacterSystem->DrawAll();
      g_DirectX9.EndRender();
    }
  }

  // One frame as the frame driver runs it, with the given keys held.
  void Frame(std::initializer_list<int> keys = {}) {
    for (int key : keys) compat::SetKeyDown(key, true);
    g_Input.GetStatus();
    g_CharacterSystem->UpdateAll();
    DrawCharacters();
    g_CharacterSystem->Sweep();
    for (int key : keys) compat::SetKeyDown(key, false);
  }

  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  static int RecordBox(HWND, const char* text, const char* caption, UINT) {
    Boxes().push_back(std::string(caption) + ": " + text);
    return IDNO;
  }

  template <typename T>
  static int CountOf() {
    int n = 0;
    for (CCharacter* c : g_CharacterList) n += dynamic_cast<T*>(c) != nullptr ? 1 : 0;
    return n;
  }

  HWND window_ = nullptr;
  std::filesystem::path previous_;
  compat::MessageBoxHook oldHook_ = nullptr;
};
