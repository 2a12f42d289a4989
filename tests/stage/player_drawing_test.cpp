// What the player's drawing shows on the device: the body only while it is on the field and not
// seen through its own eyes (the air raid's camera excepted), the barrier dimming as its time runs
// out, and the shadow only under a body that is shown.
#include <gtest/gtest.h>

#include <algorithm>

#include "stage/stage_fixture.h"

namespace {


class PlayerDrawing : public PlayerOnStage {
 protected:
  void SetUp() override {
    PlayerOnStage::SetUp();
    if (HasFatalFailure()) return;
    ClearOn(0x000000);
    player_->Update();  // places the body at the start
  }
  void TearDown() override {
    CDirectX9::SetClearParam(ClearParam{});
    PlayerOnStage::TearDown();
  }

  void ClearOn(DWORD colour) {
    ClearParam clear;
    clear.Color = 0xFF000000 | colour;
    CDirectX9::SetClearParam(clear);
    clear_ = colour;
  }

  // The picture of one character drawn alone, seen from behind the player as in view mode 0
  // whatever the view mode says (so that only the character's own rules change what shows).
  Picture DrawAlone(CCharacter* character) {
    g_DirectX9.SetCamera(D3DXVECTOR3(player_->m_X, 4.0f, player_->m_Z - 5.0f),
                         D3DXVECTOR3(player_->m_X, 0.0f, player_->m_Z + 1.5f), D3DXVECTOR3(0, 1, 0));
    if (g_DirectX9.BeginRender()) {
      CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, character->m_Translucent ? TRUE : FALSE);
      character->Draw();
      g_DirectX9.EndRender();
    }
    return ReadBackBuffer();
  }

  // The share of the picture drawn over the clear colour.
  double Drawn(const Picture& p) const {
    const auto n = std::count_if(p.pixels.begin(), p.pixels.end(), [this](DWORD c) { return (c & 0xFFFFFF) != clear_; });
    return static_cast<double>(n) / static_cast<double>(p.pixels.size());
  }
  static int BrightestBlue(const Picture& p) {
    int most = 0;
    for (DWORD c : p.pixels) most = std::max(most, static_cast<int>(c & 0xFF));
    return most;
  }

  DWORD clear_ = 0;
};

TEST_F(PlayerDrawing, TheBodyShowsOnlyOnTheFieldAndNotThroughItsOwnEyesOutsideTheAirRaid) {
  struct Case {
    PlayerState state;
    int view, bombTimer;
    bool shown;
  };
  const Case cases[] = {
      {kPlayerNormal, 0, 0, true},      {kPlayerBlinking, 1, 0, true}, {kPlayerDown, 0, 0, false},
      {kPlayerOutOfLives, 0, 0, false}, {kPlayerNormal, 2, 0, false},  {kPlayerNormal, 2, 300, true},
  };
  for (const Case& c : cases) {
    player_->m_State = c.state;
    g_ViewMode = c.view;
    stage_->m_BombTimer = c.bombTimer;
    const double drawn = Drawn(DrawAlone(player_));
    if (c.shown) EXPECT_GT(drawn, 0.01) << c.state << "/" << c.view << "/" << c.bombTimer;
    else EXPECT_EQ(drawn, 0.0) << c.state << "/" << c.view << "/" << c.bombTimer;
  }
  stage_->m_BombTimer = 0;
}

TEST_F(PlayerDrawing, TheBarrierDimsWithItsTimerAndShowsWhateverTheBodyDoes) {
  player_->m_State = kPlayerDown;  // no body: the barrier's lines alone
  struct Case {
    int timer, lowest, highest;  // the brightest blue of the lead tetrahedra
  };
  for (Case c : {Case{1000, 250, 255}, Case{500, 122, 133}, Case{100, 22, 30}, Case{0, 0, 0}}) {
    player_->m_BarrierTimer = c.timer;
    const int blue = BrightestBlue(DrawAlone(player_));
    EXPECT_GE(blue, c.lowest) << c.timer;
    EXPECT_LE(blue, c.highest) << c.timer;
  }
}

TEST_F(PlayerDrawing, TheShadowLiesOnlyUnderABodyThatIsShown) {
  ASSERT_NE(player_->m_Shadow, nullptr);
  ClearOn(0xFFFFFF);  // the shadow darkens what it lies on
  for (PlayerState state : {kPlayerNormal, kPlayerDown, kPlayerBlinking, kPlayerOutOfLives}) {
    player_->m_State = state;
    const bool shown = state == kPlayerNormal || state == kPlayerBlinking;
    const double drawn = Drawn(DrawAlone(player_->m_Shadow));
    if (shown) EXPECT_GT(drawn, 0.002) << state;
    else EXPECT_EQ(drawn, 0.0) << state;
  }
}

}  // namespace
