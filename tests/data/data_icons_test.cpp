// The program's icons in the generated tree: read by the window's own icon reader, each at its
// size, with a transparent surround and the figure's navy rim, white dome, cyan visor and red
// antenna tip all present at 16 × 16 too.
#include <gtest/gtest.h>

#include <string>

#include "compat/win32/icon.h"
#include "data/data_set1_support.h"

namespace {

using set1::DataPath;
using set1::ReadBytes;

TEST(GeneratedIcons, BothSizesReadAndShowTheFigure) {
  for (auto [id, size] : {std::pair{107, 32}, std::pair{108, 16}}) {
    const auto bytes = ReadBytes(DataPath("icon/" + std::to_string(id) + ".tga"));
    compat::IconImage icon;
    ASSERT_TRUE(compat::DecodeIconTga(std::string(bytes.begin(), bytes.end()), &icon)) << id;
    ASSERT_EQ(icon.width, size) << id;
    ASSERT_EQ(icon.height, size) << id;
    const int side = size;  // older clang cannot capture a structured binding
    auto px = [&](int x, int y) { return &icon.rgba[(static_cast<size_t>(y) * side + x) * 4]; };
    EXPECT_EQ(px(0, 0)[3], 0) << id << ": the corners are transparent";
    EXPECT_EQ(px(size - 1, 0)[3], 0) << id;
    const std::uint8_t* tip = px(size / 2, size / 16);
    EXPECT_TRUE(tip[0] > 200 && tip[1] < 90 && tip[2] < 90 && tip[3] == 255)
        << id << ": the antenna's tip is red, not darkened by the rim (" << int(tip[0]) << ", " << int(tip[1]) << ", "
        << int(tip[2]) << ", " << int(tip[3]) << ")";
    int navy = 0, white = 0, cyan = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const std::uint8_t* p = px(x, y);
        if (p[3] < 250) continue;
        if (p[0] < 40 && p[1] < 40 && p[2] < 80) ++navy;
        if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++white;
        if (p[0] < 120 && p[1] > 200 && p[2] > 240) ++cyan;
      }
    const int area = size * size;
    EXPECT_GT(navy, area / 10) << id;
    EXPECT_GT(white, area / 10) << id;
    EXPECT_GT(cyan, area / 16) << id;
  }
}

}  // namespace
