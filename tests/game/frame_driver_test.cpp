// The frame driver on the real device, in a window under the test display: start-up, the hot
// keys, a failed start-up, screen hand-overs, and the continue and ending screens with their
// pictures. Each test starts from game mode 0 in a scratch working directory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "compat/win32/test_env.h"
#include "e2e/bmp_image.h"
#include "game/damaged_data.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/light.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/safe_texture.h"
#include "framework/platform/frame_timer.h"
#include "framework/thread/thread.h"
#include "game/game_main.h"
#include "game/globals.h"
#include "game/screen_steps.h"
#include "game/screens/title.h"
#include "game/win_main.h"
#include "stage/stage_base.h"
#include "stage/stages/stage_steps.h"
#include "support/game_window.h"
#include "support/started_threads.h"

namespace {

std::vector<std::string> g_Boxes;
int g_Answer = IDNO;  // to Yes/No questions

int RecordBox(HWND, const char* text, const char* caption, UINT type) {
  g_Boxes.push_back(std::string(caption) + ": " + text);
  return type == MB_YESNO ? g_Answer : IDOK;
}

class FrameDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    compat::SetHeadlessForTesting(true);
    compat::SetFastForTesting(true);
    compat::ResetInputForTesting(nullptr, -1);  // the keys come from the test alone
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("brisvane-frames-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    g_Boxes.clear();
    oldHook_ = compat::SetMessageBoxHookForTesting(RecordBox);
    g_Windowed = true;
    g_SoundOn = true;
  }

  void TearDown() override {
    if (g_hWnd && IsWindow(g_hWnd)) DestroyWindow(g_hWnd);
    Pump();
    EXPECT_EQ(g_CharacterSystem, nullptr) << "EndGame did not run";
    EXPECT_TRUE(StartedThreadsEnded());  // the loader's clean-up, past the finished state EndGame waits for
    // Nothing outlives shutdown: every screen gave back its pictures, meshes and lights.
    EXPECT_TRUE(g_CharacterList.empty());
    EXPECT_TRUE(g_TextureList.empty()) << g_TextureList.size() << " textures left";
    EXPECT_EQ(g_D3DXObjectCount, 0);
    EXPECT_TRUE(g_LightList.empty()) << g_LightList.size() << " lights left";
    compat::SetMessageBoxHookForTesting(oldHook_);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
    g_hWnd = nullptr;
    g_GameMode = 0;
    g_Paused = false;
    g_DrawInterval = 1;
    g_ViewMode = 0;
    g_StereoStep = 2;
    g_ShowFps = false;
    g_ScreenshotNo = 0;
    g_StartFailed = false;
    // Screens deleted by EndGame reported their end; the next test starts afresh.
    for (StepState* state : {&g_LogoStepState, &g_OpeningStepState, &g_StageTitleStepState,
                             &g_ContinueStepState, &g_EndingStepState}) {
      *state = 0;
    }
    g_TitleState = 0;
    g_TitleFrame = 0;
    g_TitleStartFrames = 0;
    for (StageStepState& state : g_StageStepState) state = 0;  // a stage shut down while it ran
  }

  void LinkData() {
    std::filesystem::create_directory_symlink(std::filesystem::path(BRISVANE_GAME_DIR) / "data",
                                              dir_ / "data");
  }

  void OpenWindow() { ASSERT_TRUE(OpenGameWindow()); }

  bool Pump() { return PumpGameMessages(); }

  // Handles the messages up to the quit message and gives its word, the program's exit status;
  // -1 when none came.
  static long QuitStatus() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<long>(message.wParam);
      DispatchMessageA(&message);
    }
    return -1;
  }

  bool Frame() {
    if (!Pump() || !g_hWnd || !IsWindow(g_hWnd)) return false;
    GameMain();
    return true;
  }

  void StartGame() {
    LinkData();
    OpenWindow();
    ASSERT_TRUE(Frame());
    ASSERT_EQ(g_GameMode, 1) << (g_Boxes.empty() ? "" : g_Boxes[0]);
    ASSERT_NE(g_CharacterSystem, nullptr);
  }

  // Holds a key for one frame and lets it go in the next.
  void Press(int virtualKey) {
    compat::SetKeyDown(virtualKey, true);
    Frame();
    compat::SetKeyDown(virtualKey, false);
    Frame();
  }

  // Runs frames until the mode changes; returns how many frames ran.
  int RunUntilModeLeaves(int mode, int limit) {
    int frames = 0;
    while (g_GameMode == mode && frames < limit && Frame()) ++frames;
    return frames;
  }

  // Waits until the stage loader has read its stage. Frames run back to back here (none waits for
  // its period), so how many of them pass says nothing about how far the loader's thread got.
  static void WaitForTheLoader() {
    ASSERT_NE(g_StageLoader, nullptr);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (g_StageLoader->GetState() != THREAD_FINISHED) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the loader never finished";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // The stage of that number in the character list, or null.
  static CStageBase* StageOf(int number) {
    for (CCharacter* c : g_CharacterList)
      if (auto* stage = dynamic_cast<CStageBase*>(c); stage && stage->m_StageNumber == number) return stage;
    return nullptr;
  }

  // Saves the back buffer through F8 and loads it.
  bmp::Image Screenshot() {
    int number = g_ScreenshotNo;
    Press(VK_F8);
    char name[32];
    FormatScreenshotName(name, sizeof name, number);
    bmp::Image image;
    EXPECT_TRUE(bmp::Load(name, image)) << name;
    return image;
  }

  std::filesystem::path previous_, dir_;
  compat::MessageBoxHook oldHook_ = nullptr;
};

}  // namespace

TEST_F(FrameDriverTest, HotKeysChangeTheirSettings) {
  StartGame();
  g_GameMode = 30;  // idle: no screen, only the hot keys

  struct Case { int key; bool paused; int interval, viewMode, stereoStep; bool fps; };
  const Case cases[] = {
      {VK_F1, false, 2, 0, 2, false},
      {VK_F1, false, 4, 0, 2, false},
      {VK_F1, false, 1, 0, 2, false},
      {'X', false, 1, 1, 2, false},
      {'C', true, 1, 1, 2, false},
      {'X', true, 1, 1, 2, false},  // the view key waits while paused
      {'V', true, 1, 1, 3, false},  // the stereo key does not
      {'V', true, 1, 1, 1, false},
      {'C', false, 1, 1, 1, false},
      {'X', false, 1, 2, 1, false},
      {'X', false, 1, 0, 1, false},
      {VK_F2, false, 1, 0, 1, true},
      {VK_F2, false, 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    Press(c.key);
    EXPECT_EQ(g_Paused, c.paused) << c.key;
    EXPECT_EQ(g_DrawInterval, c.interval) << c.key;
    EXPECT_EQ(g_ViewMode, c.viewMode) << c.key;
    EXPECT_EQ(g_StereoStep, c.stereoStep) << c.key;
    EXPECT_EQ(g_ShowFps, c.fps) << c.key;
  }

  // Holding a key acts once.
  compat::SetKeyDown(VK_F1, true);
  for (int i = 0; i < 5; ++i) Frame();
  compat::SetKeyDown(VK_F1, false);
  EXPECT_EQ(g_DrawInterval, 2);
  g_DrawInterval = 1;

  for (int i = 0; i < 3; ++i) Press(VK_F8);
  EXPECT_EQ(g_ScreenshotNo, 3);
  for (const char* name : {"sc000000.bmp", "sc000001.bmp", "sc000002.bmp"}) {
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("sc000003.bmp"));

  // Esc: the quit mode runs in the next frame and closes the window, whose end runs EndGame.
  int frameCount = g_FrameCount;
  compat::SetKeyDown(VK_ESCAPE, true);
  Frame();
  compat::SetKeyDown(VK_ESCAPE, false);
  EXPECT_EQ(g_GameMode, 33);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(g_FrameCount, frameCount + 1);  // the quit frame ends before counting
  EXPECT_EQ(QuitStatus(), 0);
  EXPECT_FALSE(IsWindow(g_hWnd));
  EXPECT_EQ(g_CharacterSystem, nullptr);
  EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];
}

// A new run never takes the name of anything that is there (an earlier run's picture, a link):
// each F8 takes the first free number. A save that fails is shown once and leaves nothing.
TEST_F(FrameDriverTest, ScreenshotsTakeFreeNamesOnlyAndAFailedSaveIsShownOnce) {
  StartGame();
  g_GameMode = 30;
  std::ofstream("sc000000.bmp") << "an earlier run's picture";
  std::ofstream("outside") << "the player's own";
  std::filesystem::create_symlink("outside", "sc000001.bmp");
  std::filesystem::create_symlink("nowhere", "sc000002.bmp");
  Press(VK_F8);
  Press(VK_F8);
  bmp::Image image;
  EXPECT_TRUE(bmp::Load("sc000003.bmp", image));
  EXPECT_TRUE(bmp::Load("sc000004.bmp", image));
  EXPECT_EQ(g_ScreenshotNo, 5);
  std::ifstream earlier("sc000000.bmp"), outside("outside");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier run's picture");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "the player's own");
  EXPECT_EQ(std::filesystem::read_symlink("sc000002.bmp"), "nowhere");
  EXPECT_FALSE(std::filesystem::exists("nowhere"));
  EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];

  // A file size limit (as a full disk) fails the save: one message, no part of a picture.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Press(VK_F8);
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(std::count(g_Boxes.begin(), g_Boxes.end(), "Error: Failed CDirectX9::SaveScreen D3DXSaveSurfaceToFile"), 1)
      << ::testing::PrintToString(g_Boxes);
  EXPECT_FALSE(std::filesystem::exists("sc000005.bmp"));
  int names = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names += entry.path().filename() != "data";
  EXPECT_EQ(names, 6) << "a temporary file left";
}

TEST_F(FrameDriverTest, PauseFreezesCharactersButStepsAndDrawingGoOn) {
  StartGame();
  g_GameMode = 4;  // the stage title of stage 1
  Frame();
  ASSERT_EQ(g_CharacterList.size(), 2u);  // the screen and its fade-in
  CCharacter* screen = g_CharacterList[0];
  int age = screen->m_Age;
  Press('C');
  ASSERT_TRUE(g_Paused);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(screen->m_Age, age);  // C is handled before the update of its own frame
  EXPECT_EQ(g_Lives, 3);
  Press('C');
  EXPECT_EQ(screen->m_Age, age + 2);
}

TEST_F(FrameDriverTest, StartUpAsksForAStencilBufferOnlyWhenTheEffectsAreOn) {
  LinkData();
  struct Case { bool stencilOn; D3DFORMAT depth; };
  for (Case c : {Case{true, D3DFMT_D24S8}, Case{false, D3DFMT_D16}}) {
    g_StencilEffectOn = c.stencilOn;
    g_GameMode = 0;
    OpenWindow();
    ASSERT_TRUE(Frame());
    ASSERT_EQ(g_GameMode, 1);
    EXPECT_EQ(g_PresentParams.AutoDepthStencilFormat, c.depth);
    // A 16-bit depth buffer turns the stencil effects off for the run.
    EXPECT_EQ(g_StencilEffectOn, c.depth == D3DFMT_D24S8);
    DestroyWindow(g_hWnd);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(g_CharacterSystem, nullptr);
  }
  g_StencilEffectOn = true;
}

TEST_F(FrameDriverTest, FrameErrorsAreShownUntilThePlayerSilencesThem) {
  StartGame();
  g_GameMode = 30;
  g_TimerReady = false;  // the frame's wait now fails at the end of every frame
  g_Answer = IDNO;
  Frame();
  ASSERT_EQ(g_Boxes.size(), 2u);
  EXPECT_EQ(g_Boxes[0], "Error: Failed GameMain KeepFrame");
  EXPECT_EQ(g_Boxes[1], "注意: 今後エラーメッセージ(Game)の表示を抑制しますか？");
  // The same failure in the next frames is not shown again; after a frame that ran through it is.
  Frame();
  EXPECT_EQ(g_Boxes.size(), 2u);
  g_TimerReady = true;
  Frame();
  g_TimerReady = false;
  g_Answer = IDYES;
  Frame();
  EXPECT_EQ(g_Boxes.size(), 4u);
  g_TimerReady = true;
  Frame();
  g_TimerReady = false;
  Frame();
  EXPECT_EQ(g_Boxes.size(), 4u);  // silenced
  // The frames still run: the hot keys act.
  Press(VK_F1);
  EXPECT_EQ(g_DrawInterval, 2);
  g_TimerReady = true;
  g_SuppressGameErrors = false;
  g_Answer = IDNO;
  g_Boxes.clear();
}

TEST_F(FrameDriverTest, AStepThatFailsInEveryFrameIsShownOnceWaitsItsPeriodAndLetsEscQuit) {
  // The maker logo's picture is damaged: its step throws in every frame, before the hot keys.
  DamagedData data("damaged-logo", {"graphics/quenz.tga"});
  std::filesystem::current_path(data.Root());
  OpenWindow();
  ASSERT_TRUE(Frame());
  ASSERT_EQ(g_GameMode, 1) << (g_Boxes.empty() ? "" : g_Boxes[0]);
  g_Answer = IDNO;
  ASSERT_TRUE(Frame());
  ASSERT_EQ(g_Boxes.size(), 2u);
  EXPECT_EQ(g_Boxes[0].rfind("Error: Failed CD3DSafeTexture::CreateTexture", 0), 0u) << g_Boxes[0];
  // Each failed frame waits out its period on the frame timer's counter rather than spinning.
  for (int i = 0; i < 3; ++i) {
    const std::int64_t last = g_LastQpc;
    ASSERT_TRUE(Frame());
    EXPECT_GE((g_LastQpc - last) * 1000000 / g_QpcFreq, kFramePeriodUs) << "frame " << i;
  }
  EXPECT_EQ(g_GameMode, 1);
  EXPECT_EQ(g_Boxes.size(), 2u);  // shown once, though the player did not silence the messages
  // Esc in a failed frame quits: the next frame posts the close and the window goes.
  compat::SetKeyDown(VK_ESCAPE, true);
  ASSERT_TRUE(Frame());
  compat::SetKeyDown(VK_ESCAPE, false);
  EXPECT_EQ(g_GameMode, 33);
  Frame();
  EXPECT_FALSE(Pump());
  EXPECT_FALSE(IsWindow(g_hWnd));
  g_SuppressGameErrors = false;
  g_Answer = IDNO;
  g_Boxes.clear();
}

// A character whose draw fails in every frame, as the snow path's does when its effect lacks the
// technique; each update leaves a spark that lives one frame, as shots and particles do.
class FailingDraw : public CCharacter {
 public:
  class Spark : public CCharacter {
   public:
    Spark() { SetLife(1); }
    int Update() override { return DoNothing(); }
    int Draw() override { return DoNothing(); }
  };
  int Update() override {
    new Spark;
    return 1;
  }
  int Draw() override {
    ++draws;
    throw "Failed FailingDraw::Draw";
  }
  int draws = 0;
};

TEST_F(FrameDriverTest, ADrawThatFailsInEveryFrameIsShownOnceAndTheFramesStillCountSweepAndWait) {
  StartGame();
  g_GameMode = 30;  // idle: only the character below
  g_DrawInterval = 2;
  auto* failing = new FailingDraw;
  const int frameCount = g_FrameCount;
  constexpr int kFrames = 300;
  for (int i = 0; i < kFrames; ++i) {
    const std::int64_t last = g_LastQpc;
    ASSERT_TRUE(Frame());
    ASSERT_GE((g_LastQpc - last) * 1000000 / g_QpcFreq, kFramePeriodUs) << "frame " << i;
    ASSERT_EQ(g_CharacterList.size(), 1u) << "frame " << i << ": the frame's dead were not swept";
  }
  EXPECT_EQ(g_FrameCount, frameCount + kFrames);
  EXPECT_EQ(failing->draws, kFrames / 2);  // the frame skip goes on: every second frame draws
  ASSERT_EQ(g_Boxes.size(), 2u);
  EXPECT_EQ(g_Boxes[0], "Error: Failed FailingDraw::Draw");
  g_Boxes.clear();
}

TEST_F(FrameDriverTest, FailedStartUpShowsItsMessageAndClosesTheWindow) {
  OpenWindow();  // no data: the font cannot be loaded
  int frameCount = g_FrameCount;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(g_GameMode, 33);
  ASSERT_FALSE(g_Boxes.empty());
  EXPECT_EQ(g_Boxes[0].rfind("Error: ", 0), 0u) << g_Boxes[0];
  EXPECT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_FrameCount, frameCount);  // the frame ended at once
  EXPECT_EQ(QuitStatus(), 1);  // the close request destroyed the window: a failed run
  EXPECT_FALSE(IsWindow(g_hWnd));
  EXPECT_EQ(g_CharacterSystem, nullptr);
}

TEST_F(FrameDriverTest, ClosingTheWindowOnTheTitleEndsTheTitleInsideShutdown) {
  StartGame();
  g_GameMode = 3;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
  ASSERT_EQ(g_TitleState, 1);
  PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(Pump());
  EXPECT_EQ(g_TitleState, 4);  // its destructor ran when EndGame deleted every character
  EXPECT_EQ(g_CharacterSystem, nullptr);
  EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];
}

TEST_F(FrameDriverTest, ClosingAtAnyScreenReleasesEverything) {
  LinkData();
  // Each screen's mode, closed in the frame right after the one that created the screen and a
  // little later; the checks of TearDown run after each close here.
  for (int mode : {1, 2, 3, 4, 16, 31, 32}) {
    for (int frames : {1, 6}) {
      g_GameMode = 0;
      OpenWindow();
      ASSERT_TRUE(Frame());
      g_GameMode = mode;
      for (int i = 0; i < frames; ++i) ASSERT_TRUE(Frame());
      EXPECT_FALSE(g_CharacterList.empty()) << mode;
      PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
      EXPECT_FALSE(Pump()) << mode;
      EXPECT_EQ(g_CharacterSystem, nullptr) << mode;
      EXPECT_TRUE(g_CharacterList.empty()) << mode;
      EXPECT_TRUE(g_TextureList.empty()) << mode << ": " << g_TextureList.size() << " textures";
      EXPECT_EQ(g_D3DXObjectCount, 0) << mode;
      EXPECT_TRUE(g_LightList.empty()) << mode;
      g_TitleState = g_TitleFrame = g_TitleStartFrames = 0;
      for (StepState* state : {&g_LogoStepState, &g_OpeningStepState, &g_StageTitleStepState,
                               &g_ContinueStepState, &g_EndingStepState}) {
        *state = 0;
      }
    }
  }
  EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];
}

TEST_F(FrameDriverTest, ClosingWhileAStageLoadsOrPlaysReleasesEverything) {
  LinkData();
  // Closed while the loader still reads (shutdown waits for it), and once the stage plays.
  for (int mode : {17, 20}) {
    for (bool playing : {false, true}) {
      g_GameMode = 0;
      OpenWindow();
      ASSERT_TRUE(Frame());
      g_GameMode = mode;
      ASSERT_TRUE(Frame());
      ASSERT_NE(g_StageLoader, nullptr);
      if (playing) {
        WaitForTheLoader();
        ASSERT_TRUE(Frame());
      }
      EXPECT_EQ(StageOf(mode - 16) != nullptr, playing) << mode;
      PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
      EXPECT_FALSE(Pump()) << mode;
      EXPECT_EQ(g_StageLoader, nullptr);
      EXPECT_TRUE(g_CharacterList.empty()) << mode;
      EXPECT_TRUE(g_TextureList.empty()) << mode << ": " << g_TextureList.size() << " textures";
      EXPECT_EQ(g_D3DXObjectCount, 0) << mode;
      EXPECT_TRUE(g_LightList.empty()) << mode;
      for (StageStepState& state : g_StageStepState) state = 0;
    }
  }
  EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];
}

// A stage whose files are refused is still built on what the load left (the loader says why),
// and though nothing may come to clear or lose it, it plays on and Esc ends the game as anywhere.
TEST_F(FrameDriverTest, AStageBuiltOnARefusedLoadPlaysOnAndEscEndsIt) {
  std::string table;
  {
    std::ifstream real(std::filesystem::path(BRISVANE_GAME_DIR) / "data/stage/partsstatus.dat");
    std::string line;
    int records = 0;
    while (std::getline(real, line)) {
      table += line + "\n";
      if (line[0] != '#' && ++records == 9) table += "3,0,0,0,0,0,0,0,512,0,0\n";  // part 9 breaks off the table
    }
  }
  const struct {
    const char* file;
    std::string text;
    const char* message;
  } cases[] = {
      {"stage/stage01Enemy.dat", "", "Error: FAILED CStageBase::LoadEnemy EnemyDataFile Error"},
      {"stage/partsstatus.dat", table, "Error: FAILED CStageBase::LoadMap PartsStatusFile Error"},
  };
  for (const auto& c : cases) {
    DamagedData data("refused-stage", {c.file});
    std::ofstream(data.Root() / "data" / c.file, std::ios::binary | std::ios::trunc) << c.text;
    std::filesystem::current_path(data.Root());
    g_GameMode = 0;
    OpenWindow();
    ASSERT_TRUE(Frame());
    g_GameMode = 17;
    ASSERT_TRUE(Frame());
    WaitForTheLoader();
    ASSERT_TRUE(Frame());
    ASSERT_NE(StageOf(1), nullptr) << c.file;
    ASSERT_EQ(g_Boxes.size(), 2u) << c.file;
    EXPECT_EQ(g_Boxes[0], c.message);
    EXPECT_EQ(g_EnemiesToSpawn, 0) << c.file;
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(g_GameMode, 17) << c.file;
    EXPECT_EQ(StageOf(1)->GetResult(), kStageRunning) << c.file;
    compat::SetKeyDown(VK_ESCAPE, true);
    ASSERT_TRUE(Frame());
    compat::SetKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(g_GameMode, 33) << c.file;
    Frame();
    EXPECT_FALSE(Pump()) << c.file;
    EXPECT_FALSE(IsWindow(g_hWnd)) << c.file;
    EXPECT_EQ(g_StageLoader, nullptr) << c.file;
    EXPECT_EQ(g_D3DXObjectCount, 0) << c.file;
    for (StageStepState& state : g_StageStepState) state = 0;
    std::filesystem::current_path(dir_);
    g_Boxes.clear();
  }
}

TEST_F(FrameDriverTest, HandOverTakesTwoFramesAfterTheScreensLastFrame) {
  StartGame();
  g_GameMode = 4;
  g_Lives = 0;
  // The stage title lives 580 frames from its creation frame; the step reports the end in the
  // next frame, which moves to the play mode.
  EXPECT_EQ(RunUntilModeLeaves(4, 2000), 581);
  EXPECT_EQ(g_GameMode, 17);
  EXPECT_EQ(g_Lives, 3);
  EXPECT_EQ(g_StageTitleStepState, 0);
  // Once the loader has finished (it reads while the title plays), the play mode builds the stage
  // at once.
  WaitForTheLoader();
  ASSERT_TRUE(Frame());
  EXPECT_NE(StageOf(1), nullptr);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
  EXPECT_EQ(g_GameMode, 17);
  EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];
}

TEST_F(FrameDriverTest, APlayModeWithoutALoaderStartsOneRatherThanWaitForNothing) {
  StartGame();
  g_GameMode = 20;  // the play of stage 4, entered without its loading mode
  ASSERT_EQ(g_StageLoader, nullptr);
  ASSERT_TRUE(Frame());
  WaitForTheLoader();
  ASSERT_TRUE(Frame());
  EXPECT_NE(StageOf(4), nullptr);
  EXPECT_EQ(g_GameMode, 20);
  EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];
}

TEST_F(FrameDriverTest, ContinueScreenResumesTheLostStageWithThreeLives) {
  StartGame();
  g_ContinueMode = 10;  // stage 7 was lost
  g_Lives = 0;
  g_GameMode = 31;
  for (int i = 0; i < 300; ++i) Frame();
  EXPECT_EQ(g_Lives, 3);
  bmp::Image picture = Screenshot();
  EXPECT_GT(bmp::LitShare(picture), 0.2);
  // Without input the highlighted choice, continue, is taken at age 644.
  RunUntilModeLeaves(31, 2000);
  EXPECT_EQ(g_GameMode, 10);
  EXPECT_EQ(g_ContinueStepState, 0);
  Frame();  // the stage title of stage 7 replaces what was left
  EXPECT_EQ(g_GameMode, 10);
  EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];
}

TEST_F(FrameDriverTest, EndingPlaysWithScoreZeroAndReturnsToTheTitle) {
  StartGame();
  g_Score = 123456;
  g_GameMode = 32;
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_EQ(g_Score, 0);
  bmp::Image early = Screenshot();
  for (int i = 0; i < 3000; ++i) Frame();
  bmp::Image late = Screenshot();
  EXPECT_GT(bmp::LitShare(early), 0.05);
  EXPECT_GT(bmp::LitShare(late), 0.05);
  EXPECT_GT(bmp::MeanDifference(early, late), 2.0);
  RunUntilModeLeaves(32, 5000);
  EXPECT_EQ(g_GameMode, 3);
  EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];
}
