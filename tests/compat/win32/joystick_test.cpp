// The multimedia joystick functions over a virtual SDL joystick, including unplugging.
#include <SDL.h>
#include <gtest/gtest.h>

#include <windows.h>

namespace {

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(joyGetNumDevs(), 0u);  // brings the backend up
    // Attaches a virtual controller with 2 axes, 4 buttons and no hats. A negative index means
    // this SDL build offers no virtual joysticks, so the test is skipped rather than failed.
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    if (index_ < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    device_ = SDL_JoystickOpen(index_);
    ASSERT_NE(device_, nullptr);
  }
  // Both fields are checked because the unplug test detaches the device itself and resets them.
  // TearDown then does not close or detach that device a second time.
  void TearDown() override {
    if (device_) SDL_JoystickClose(device_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
  }
  int index_ = -1;
  SDL_Joystick* device_ = nullptr;
};

TEST_F(JoystickTest, PositionsAreUnsignedWithTheMinimumAtLeftAndUp) {
  JOYCAPSA caps{};
  ASSERT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, 404), JOYERR_NOERROR);
  EXPECT_EQ(caps.wXmin, 0u);
  EXPECT_EQ(caps.wXmax, 65535u);
  EXPECT_EQ(caps.wNumButtons, 4u);
  struct Case {
    Sint16 x, y;
    DWORD xpos, ypos;
  };
  // SDL's signed axis range is shifted by 32768 onto 0..65535. For example, -32768 gives 0, 0
  // gives 32768 and 32767 gives 65535. Y is not inverted.
  for (const Case c : {Case{-32768, 32767, 0, 65535}, Case{0, 0, 32768, 32768}, Case{32767, -32768, 65535, 0}}) {
    SDL_JoystickSetVirtualAxis(device_, 0, c.x);
    SDL_JoystickSetVirtualAxis(device_, 1, c.y);
    // SDL button index 2 is the third button, so only the JOY_BUTTON3 bit may be set.
    SDL_JoystickSetVirtualButton(device_, 2, 1);
    JOYINFOEX info{};
    info.dwSize = 52;
    info.dwFlags = JOY_RETURNALL;
    ASSERT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, c.xpos);
    EXPECT_EQ(info.dwYpos, c.ypos);
    EXPECT_EQ(info.dwButtons, JOY_BUTTON3);
  }
  JOYINFOEX info{};
  // Only one virtual device is attached, so the second id reads as unplugged. Id 16 is rejected as
  // a bad parameter instead.
  EXPECT_EQ(joyGetPosEx(JOYSTICKID2, &info), JOYERR_UNPLUGGED);
  EXPECT_EQ(joyGetPosEx(16, &info), JOYERR_PARMS);
}

TEST_F(JoystickTest, UnpluggedJoystickFailsTheReadAndComesBack) {
  JOYINFOEX info{};
  info.dwSize = 52;
  info.dwFlags = JOY_RETURNALL;
  ASSERT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_NOERROR);
  SDL_JoystickClose(device_);
  device_ = nullptr;
  SDL_JoystickDetachVirtual(index_);
  index_ = -1;
  // Every read after detaching stays unplugged, not just the first one.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
  index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
  ASSERT_GE(index_, 0);
  device_ = SDL_JoystickOpen(index_);
  // Attaching a new device makes JOYSTICKID1 readable again without another call to joyGetNumDevs.
  EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_NOERROR);
}

}  // namespace
