// The segment mask table: hand-worked entries, an exact recount of every
// entry with integer arithmetic, and the refused sizes.
#include "ar_state_fixture.h"

namespace {

using MaskTable = ArStateTest;

struct Entry {
  const char *what;
  CtInt32 p, q;
  CtNat32 mask;
};

TEST_F(MaskTable, HandWorkedEntries) {
  const Entry cases[] = {
      // Sample rows top to bottom are bytes high to low, leftmost sample the high bit.
      {"vertical through the centre", pos(4, 0), pos(4, 4), 0x0f0f0f0fu},
      {"left border", pos(0, 0), pos(0, 4), 0xffffffffu},
      {"right border", pos(8, 0), pos(8, 4), 0x00000000u},
      {"horizontal through the centre", pos(0, 2), pos(8, 2), 0u},
      {"same point", pos(3, 1), pos(3, 1), 0u},
      {"upper half of the centre line", pos(4, 0), pos(4, 2), 0x0f0f0000u},
      // x > y in the unit pixel: 7, 5, 3 and 1 samples per row.
      {"diagonal top-left to bottom-right", pos(0, 0), pos(8, 4), 0x7f1f0701u},
      // x > 1 - y: 1, 3, 5, 7 samples.
      {"diagonal top-right to bottom-left", pos(8, 0), pos(0, 4), 0x01071f7fu},
      {"left border, middle two rows", pos(0, 1), pos(0, 3), 0x00ffff00u},
  };
  for (const Entry &e : cases) {
    EXPECT_EQ(ar_mask_lookup(e.p, e.q), e.mask) << e.what;
    EXPECT_EQ(ar_mask_lookup(e.q, e.p), e.mask) << e.what << " (reversed)";
  }
}

// Every entry against a direct count: in unit coordinates scaled by 16
// across and 8 down, positions are (2 xi, 2 yi) and sample centres
// (2 i + 1, 2 j + 1); a sample is in the mask when its row centre lies in
// [top, bottom) of the segment and the sample is strictly right of it.
TEST_F(MaskTable, EveryEntryMatchesAnExactCount) {
  for (CtInt32 p = 0; p < 45; p++) {
    for (CtInt32 q = 0; q < 45; q++) {
      CtInt64 xa = 2 * (p % 9), ya = 2 * (p / 9), xb = 2 * (q % 9), yb = 2 * (q / 9);
      if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
      }
      CtNat32 want = 0;
      for (CtInt64 j = 0; j < 4; j++) {
        for (CtInt64 i = 0; i < 8; i++) {
          CtInt64 sx = 2 * i + 1, sy = 2 * j + 1;
          if (ya == yb || sy < ya || sy >= yb) continue;
          // The sample is right of the downward segment when the segment's
          // x at the sample's height is smaller: (sx - xa)(yb - ya) > (xb - xa)(sy - ya).
          if ((sx - xa) * (yb - ya) > (xb - xa) * (sy - ya))
            want |= 1u << (31 - (j * 8 + i));
        }
      }
      ASSERT_EQ(ar_mask_lookup(p, q), want) << "entry " << p << ", " << q;
    }
  }
}

TEST_F(MaskTable, QuantisesPointsToTheNearestPosition) {
  // Pixel (3, 2) starts at x 768, y 512; x steps of 32 and y steps of 64 units.
  EXPECT_EQ(ar_mask_position(3, 2, 768, 512), pos(0, 0));
  EXPECT_EQ(ar_mask_position(3, 2, 768 + 15, 512 + 31), pos(0, 0));
  EXPECT_EQ(ar_mask_position(3, 2, 768 + 16, 512 + 32), pos(1, 1));
  EXPECT_EQ(ar_mask_position(3, 2, 768 + 128, 512 + 128), pos(4, 2));
  EXPECT_EQ(ar_mask_position(3, 2, 1024, 768), pos(8, 4));
}

TEST_F(MaskTable, PointsOutsideThePixelTakeTheNearestBorderPosition) {
  // Pixel (3, 2): left of it, above it, right of and below it.
  EXPECT_EQ(ar_mask_position(3, 2, 768 - 200, 512 - 1), pos(0, 0));
  EXPECT_EQ(ar_mask_position(3, 2, 768 + 100, 512 - 300), pos(3, 0));
  EXPECT_EQ(ar_mask_position(3, 2, 1024 + 1, 768 + 500), pos(8, 4));
}

TEST_F(MaskTable, SegmentMaskIsTheEntryOfBothEndsPositions) {
  // Ends anywhere in pixel (3, 2) and a little beyond, in uneven steps.
  for (CtInt32 ax = -40; ax <= 300; ax += 37)
    for (CtInt32 ay = -20; ay <= 290; ay += 29)
      for (CtInt32 bx = -10; bx <= 280; bx += 41)
        for (CtInt32 by = -30; by <= 270; by += 31) {
          const CtInt32 x0 = 768, y0 = 512;
          ASSERT_EQ(ar_mask_segment(3, 2, x0 + ax, y0 + ay, x0 + bx, y0 + by),
                    ar_mask_lookup(ar_mask_position(3, 2, x0 + ax, y0 + ay),
                                   ar_mask_position(3, 2, x0 + bx, y0 + by)))
              << ax << ", " << ay << " to " << bx << ", " << by;
        }
}

TEST_F(MaskTable, CoverageCountsSetSamples) {
  EXPECT_FLOAT_EQ(ar_mask_coverage(0u), 0.0f);
  EXPECT_FLOAT_EQ(ar_mask_coverage(0xffffffffu), 1.0f);
  EXPECT_FLOAT_EQ(ar_mask_coverage(0x0f0f0f0fu), 0.5f);
  EXPECT_FLOAT_EQ(ar_mask_coverage(0x80000001u), 2.0f / 32.0f);
}

TEST_F(MaskTable, RefusesImpossibleSizesAndKeepsTheOldTable) {
  const CtInt32 bad[][4] = {{8, 8, 8, 4}, {0, 4, 8, 4}, {8, 0, 8, 4}, {9, 2, 8, 4},
                            {8, 4, 0, 4}, {8, 4, 8, 0}, {-1, 4, 8, 4}};
  for (const auto &b : bad) {
    EXPECT_EQ(ar_masks_build(b[0], b[1], b[2], b[3]), 0x20000012u)
        << b[0] << " " << b[1] << " " << b[2] << " " << b[3];
  }
  EXPECT_EQ(ar_mask_lookup(pos(4, 0), pos(4, 4)), 0x0f0f0f0fu);
}

TEST(MaskTableSizes, SmallerGridsUseLowBits) {
  ASSERT_NE(ar_state_alloc(), nullptr);
  // 4 x 4 samples over a 4 x 4 position grid (5 positions a row).
  ASSERT_EQ(ar_masks_build(4, 4, 4, 4), 0u);
  EXPECT_EQ(ar_mask_lookup(2, 4 * 5 + 2), 0x3333u); // centre line: right two samples
  EXPECT_EQ(ar_mask_lookup(0, 4 * 5), 0xffffu);     // left border
  EXPECT_FLOAT_EQ(ar_mask_coverage(0x3333u), 0.5f);
  ar_masks_free();
  ar_state_free();
}

} // namespace
