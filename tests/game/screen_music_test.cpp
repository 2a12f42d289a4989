// Screens and overlays whose music file is damaged: each shows the load's failure once and plays
// on without the music, instead of failing to be built in every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/character/character.h"
#include "game/damaged_data.h"
#include "game/screen_fixture.h"
#include "game/screen_steps.h"
#include "game/screens/continue_screen.h"
#include "game/screens/ending.h"
#include "game/screens/maker_logo.h"
#include "game/screens/opening.h"
#include "game/screens/stage_title.h"
#include "game/screens/title.h"
#include "ui/game_over.h"
#include "ui/stage_clear.h"

namespace {

using ScreenMusic = ScreenOnDevice;

TEST_F(ScreenMusic, DamagedMusicIsReportedOnceAndTheScreenPlaysOnWithoutIt) {
  DamagedData data("damaged-music",
                   {"sound/quenz.ogg", "sound/noize.ogg", "sound/opening.ogg", "sound/title.ogg",
                    "sound/stitle.ogg", "sound/continue.ogg", "sound/ending.ogg", "sound/clear.ogg",
                    "sound/gameover.ogg"});
  std::filesystem::current_path(data.Root());
  g_SoundOn = true;
  struct Case {
    const char* name;
    CCharacter* (*create)();
    int files;   // music files the screen loads
    int frames;  // frames to run: past the point where loaded music would start playing
  };
  const Case cases[] = {
      {"maker logo", [] { return static_cast<CCharacter*>(new CLogo()); }, 2, 362},
      {"opening", [] { return static_cast<CCharacter*>(new COpening()); }, 1, 3},
      {"title", [] { return static_cast<CCharacter*>(new CTitle()); }, 1, 3},
      {"stage title", [] { return static_cast<CCharacter*>(new CStageTitle(4)); }, 1, 3},
      {"continue", [] { return static_cast<CCharacter*>(new CContinue()); }, 1, 3},
      {"ending", [] { return static_cast<CCharacter*>(new CEnding()); }, 1, 3},
      {"stage clear", [] { return static_cast<CCharacter*>(new CStageClear()); }, 1, 3},
      {"game over", [] { return static_cast<CCharacter*>(new CGameOver(kGameOverNoLives)); }, 1, 142},
  };
  for (const Case& c : cases) {
    Boxes().clear();
    CCharacter* screen = nullptr;
    ASSERT_NO_THROW(screen = c.create()) << c.name;
    for (int i = 0; i < c.frames; ++i) Frame();
    ASSERT_EQ(static_cast<int>(Boxes().size()), c.files) << c.name << (Boxes().empty() ? "" : ": " + Boxes()[0]);
    for (const std::string& box : Boxes())
      EXPECT_EQ(box.rfind("Error: FAILED CDMusicVorbis::Load", 0), 0u) << c.name << ": " << box;
    // Still on: the screen has aged through its frames.
    ASSERT_TRUE(IsInCharacterList(screen)) << c.name;
    EXPECT_EQ(screen->m_Age, c.frames) << c.name;
    Boxes().clear();
    g_CharacterSystem->DeleteAll();
  }
  for (StepState* state : {&g_LogoStepState, &g_OpeningStepState, &g_StageTitleStepState,
                           &g_ContinueStepState, &g_EndingStepState}) {
    *state = 0;
  }
  g_TitleState = 0;
  g_TitleFrame = 0;
  g_TitleStartFrames = 0;
  g_SoundOn = false;
}

}  // namespace
