// The ending's timelines: the darkening veil, the maker logo coming to rest, the staff roll.
#include <gtest/gtest.h>

#include "game/screens/ending.h"

// The veil is clear through age 3601 and then darkens by about half a step per update: 3700 is 99
// updates in and gives 50, and 4108 gives 254. From 4110 on it stays fully opaque.
TEST(Ending, VeilAlpha) {
  struct Case {
    int age, alpha;
  };
  for (const Case& c : {Case{3601, 0}, Case{3602, 1}, Case{3700, 50}, Case{4108, 254}, Case{4110, 255},
                        Case{4700, 255}}) {
    EXPECT_EQ(EndingVeilAlpha(c.age), c.alpha) << "age " << c.age;
  }
}

// The top drops 1 pixel every 3 updates from 1570. For example, 1570 - 4170 / 3 = 180, and the
// logo rests at 180 from then on.
TEST(Ending, LogoRisesAndRests) {
  struct Case {
    int age;
    float top;
  };
  for (const Case& c : {Case{0, 1570.0f}, Case{3, 1569.0f}, Case{4170, 180.0f}, Case{4171, 180.0f},
                        Case{4700, 180.0f}}) {
    EXPECT_NEAR(EndingLogoTop(c.age), c.top, 1e-3) << "age " << c.age;
  }
}

// The bottom of the last staff line (its y + 32) meets the scroll at age 3432, before the veil
// starts at 3601.
TEST(Ending, StaffRollLeavesTheTopBeforeTheVeil) {
  const EndingTelopEntry& last = kEndingTelop[kEndingTelopEntries - 1];
  EXPECT_NEAR(static_cast<float>(last.y + 32) - EndingTelopScroll(3432), 0.0f, 1e-2);
  for (const EndingTelopEntry& e : kEndingTelop) {
    EXPECT_TRUE(e.x == 30 || e.x == 70);
    EXPECT_GE(e.line, 0);
    EXPECT_LE(e.line, 6);  // line 7 of the picture is not used
  }
}

TEST(Ending, ShadowTextureSize) {
  EXPECT_EQ(EndingShadowSize(640), 256u);
  EXPECT_EQ(EndingShadowSize(320), 128u);
}
