// The base figure on the device: it stands on the base cell, culls its back faces, writes depth
// and moves with its animation.
#include <gtest/gtest.h>

#include "stage/effects/base_figure.h"
#include "stage/stage_fixture.h"

namespace {

class BaseFigure : public StageTablesOnDevice {};

// The share of pixels that differ between two pictures, and those that differ from the clear.
double Differing(const Picture& a, const Picture& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF) ? 1 : 0;
  return static_cast<double>(n) / static_cast<double>(a.pixels.size());
}

TEST_F(BaseFigure, StandsOnTheBaseAndAnimates) {
  ClearParam clear;
  clear.Color = 0xFF204060;
  CDirectX9::SetClearParam(clear);
  const Picture empty = DrawFrame();
  auto* figure = new CHiyoko();
  // Looking at the centre of the base cell, (0, 0.7, -16), from in front of it.
  g_DirectX9.SetCamera(D3DXVECTOR3(0, 2.5f, -20), D3DXVECTOR3(0, 0.7f, -16), D3DXVECTOR3(0, 1, 0));
  const Picture first = DrawFrame();
  EXPECT_NE(first.At(first.width / 2, first.height / 2), empty.At(empty.width / 2, empty.height / 2))
      << "the figure stands where the camera looks";
  EXPECT_EQ(first.At(2, 2), 0x204060u) << "and nowhere near the corner";
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
  for (int frame = 0; frame < 40; ++frame) Tick();
  ASSERT_EQ(figure->m_Age, 40);
  const Picture later = DrawFrame();
  EXPECT_GT(Differing(first, later), 0.001) << "the animation moves it";
  CDirectX9::SetClearParam(ClearParam{});
}

}  // namespace
