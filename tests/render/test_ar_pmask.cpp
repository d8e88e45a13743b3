// Polygon masks in one pixel, built edge by edge: expectations come from
// testing each sample centre against the polygon directly.
#include "ar_state_fixture.h"

#include <vector>

namespace {

using PixelMask = ArStateTest;

struct Pt {
  CtInt32 x, y, z;
};

// One polygon's edges inside pixel (px, row), each as (entry, exit) in
// absolute 1/256 pixel units; inside = the fragment's inside flag
// (0: inside at the pixel's bottom-left corner).
struct PolyInPixel {
  ArFragment frag{};
  std::vector<ArCross> edges;

  PolyInPixel(CtNat32 inside, std::vector<std::pair<Pt, Pt>> segs, CtInt32 gx = 0,
              CtInt32 gy = 0) {
    frag.inside = inside;
    frag.gx = gx;
    frag.gy = gy;
    frag.crossing_edges = (CtInt32)segs.size();
    edges.resize(segs.size());
    for (size_t i = 0; i < segs.size(); i++) {
      ArCross &e = edges[i];
      e = ArCross{};
      e.entry = {segs[i].first.x, 0, segs[i].first.y, 0, segs[i].first.z};
      e.exit = {segs[i].second.x, 0, segs[i].second.y, 0, segs[i].second.z};
      e.degenerate = e.entry.x == e.exit.x && e.entry.y == e.exit.y;
      e.frag = &frag;
    }
  }

  // Adds every edge; only the last may complete the polygon.
  CtNat32 build(CtInt32 px, CtInt32 row) {
    for (size_t i = 0; i < edges.size(); i++) {
      CtInt32 done = ar_pixel_mask_add_edge(px, row, &edges[i]);
      EXPECT_EQ(done, i + 1 == edges.size() ? 1 : 0) << "edge " << i;
    }
    return frag.mask;
  }
};

// Mask of the samples of pixel (px, row) whose centres satisfy inside(x, y),
// x and y in 1/256 pixel.
template <class F> CtNat32 sampled(CtInt32 px, CtInt32 row, F inside) {
  CtNat32 m = 0;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 8; i++) {
      double x = 256.0 * px + (i + 0.5) * 32.0, y = 256.0 * row + (j + 0.5) * 64.0;
      if (inside(x, y)) m |= 1u << (31 - (j * 8 + i));
    }
  return m;
}

TEST_F(PixelMask, VerticalEdgeThroughTheCentreCoversTheInsideHalf) {
  // Pixel (2, 1): x 512..768, y 256..512; edge at x = 640 from top to bottom.
  PolyInPixel left(0, {{{640, 256, 0}, {640, 512, 0}}});
  EXPECT_EQ(left.build(2, 1), 0xf0f0f0f0u);
  PolyInPixel right(1, {{{640, 256, 0}, {640, 512, 0}}});
  EXPECT_EQ(right.build(2, 1), 0x0f0f0f0fu);
}

TEST_F(PixelMask, TriangleInsideThePixel) {
  // Vertices on quantisation positions, so the mask is exact.
  Pt a{32, 64, 0}, b{224, 128, 0}, c{96, 256, 0};
  PolyInPixel tri(1, {{a, b}, {b, c}, {a, c}});
  auto side = [](Pt p, Pt q, double x, double y) {
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
  };
  CtNat32 want = sampled(0, 0, [&](double x, double y) {
    double s1 = side(a, b, x, y), s2 = side(b, c, x, y), s3 = side(c, a, x, y);
    return (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0);
  });
  ASSERT_NE(want, 0u);
  EXPECT_EQ(tri.build(0, 0), want);
}

TEST_F(PixelMask, BandEnteringThroughTheLeftBorder) {
  // A band y in [64, 192) coming from the left and ending at x = 160.
  PolyInPixel band(1, {{{0, 64, 0}, {160, 64, 0}},
                       {{160, 64, 0}, {160, 192, 0}},
                       {{0, 192, 0}, {160, 192, 0}}});
  CtNat32 want = sampled(0, 0, [](double x, double y) { return x < 160 && y >= 64 && y < 192; });
  EXPECT_EQ(want, 0x00f8f800u);
  EXPECT_EQ(band.build(0, 0), want);
  EXPECT_EQ(band.frag.lb_count, 2);
}

TEST_F(PixelMask, PolygonsSharingAnEdgeSplitThePixelExactly) {
  // Shared edges crossing pixel (1, 3) (x 256..512, y 768..1024), with
  // endpoints on quantisation positions. The polygon on the side of the
  // row's bottom boundary just left of the pixel starts inside there
  // (flag 0), the other outside; each must cover exactly the samples on
  // its side of the line, and together the whole pixel once.
  const std::pair<Pt, Pt> shared[] = {
      {{256, 768, 0}, {512, 1024, 0}}, // corner to corner
      {{512, 768, 0}, {256, 1024, 0}}, // the other diagonal
      {{320, 768, 0}, {480, 1024, 0}}, // steep, top to bottom
      {{256, 832, 0}, {512, 960, 0}},  // left border to right border
      {{256, 832, 0}, {384, 1024, 0}}, // left border to bottom
      {{384, 768, 0}, {256, 960, 0}},  // top to left border
  };
  for (const auto &s : shared) {
    auto side = [&](double x, double y) {
      return (s.second.x - s.first.x) * (y - s.first.y) - (s.second.y - s.first.y) * (x - s.first.x);
    };
    double ref = side(256 - 0.5, 1024 - 0.5);
    ASSERT_NE(ref, 0.0);
    CtNat32 want = sampled(1, 3, [&](double x, double y) {
      EXPECT_NE(side(x, y), 0.0);
      return (side(x, y) > 0) == (ref > 0);
    });
    PolyInPixel a(0, {s}), b(1, {s});
    CtNat32 ma = a.build(1, 3), mb = b.build(1, 3);
    EXPECT_EQ(ma, want) << s.first.x << "," << s.first.y;
    EXPECT_EQ(mb, ~want) << s.first.x << "," << s.first.y;
  }
}

TEST_F(PixelMask, DepthRangeTakesTheInsideCorners) {
  // Edge x = 128 of pixel (0, 0) at depth 5000; the depth grows by 1000
  // per pixel to the right. Left part: corners at x 0 -> 5000 - 500.
  PolyInPixel left(0, {{{128, 0, 5000}, {128, 256, 5000}}}, 1000, 0);
  left.build(0, 0);
  EXPECT_EQ(left.frag.zmin, 4500);
  EXPECT_EQ(left.frag.zmax, 5000);
  // Right part: corners at x 256 -> 5000 + 500.
  PolyInPixel right(1, {{{128, 0, 5000}, {128, 256, 5000}}}, 1000, 0);
  right.build(0, 0);
  EXPECT_EQ(right.frag.zmin, 5000);
  EXPECT_EQ(right.frag.zmax, 5500);
  // A y gradient: 400 per row, entry at the top; left corners at depth
  // 5000 - 500 (bottom adds 400 from the entry's y 0, top adds nothing).
  PolyInPixel slope(0, {{{128, 0, 5000}, {128, 256, 5400}}}, 1000, 400);
  slope.build(0, 0);
  EXPECT_EQ(slope.frag.zmin, 4500);
  EXPECT_EQ(slope.frag.zmax, 5400);
}

TEST_F(PixelMask, PixelAlignedVerticalEdgesMeetingOtherEdgesInsideTheRow) {
  // Pixel (1, 0): x 256..512. Each polygon's boundary, the pixel's samples
  // it covers, and its inside flag (along the row's bottom left of the pixel).
  struct Case {
    const char *what;
    CtNat32 inside;
    std::vector<std::pair<Pt, Pt>> segs;
    CtNat32 want;
  };
  const Case cases[] = {
      // A polygon right of x = 256 whose bottom edge (y = 192) runs right
      // from the corner on the border: the top three sample rows.
      {"bottom corner on the border",
       1,
       {{{256, 0, 0}, {256, 192, 0}}, {{256, 192, 0}, {512, 192, 0}}},
       0xffffff00u},
      // A polygon left of the pixel whose right edge lies on the border
      // between y 64 and 192: nothing of this pixel.
      {"polygon ending on the border inside the row",
       1,
       {{{256, 64, 0}, {256, 192, 0}}, {{256, 64, 0}, {256, 64, 0}}, {{256, 192, 0}, {256, 192, 0}}},
       0u},
      // A polygon right of the border between y 64 and 192, bounded by
      // horizontal edges: the middle two sample rows.
      {"polygon starting on the border inside the row",
       1,
       {{{256, 64, 0}, {256, 192, 0}}, {{256, 64, 0}, {512, 64, 0}}, {{256, 192, 0}, {512, 192, 0}}},
       0x00ffff00u},
  };
  for (const Case &c : cases) {
    PolyInPixel p(c.inside, c.segs);
    EXPECT_EQ(p.build(1, 0), c.want) << c.what;
  }
}

TEST_F(PixelMask, DegeneratePointOnTheBottomBoundaryCountsAsACrossing) {
  // An edge passing exactly through the bottom-left corner of pixel (1, 0):
  // its point there counts as one bottom touch and one left crossing, which
  // makes the top-left corner differ from the bottom-left one.
  PolyInPixel p(0, {{{256, 256, 0}, {256, 256, 0}}});
  ASSERT_EQ(p.edges[0].degenerate, 1u);
  p.build(1, 0);
  EXPECT_EQ(p.frag.lb_count, 1);
  EXPECT_EQ(p.frag.bottom_touch, 1);
  EXPECT_EQ(p.edges[0].degenerate, 0u);
  // The crossing lies at the bottom: the border piece above it is the
  // top-left state (outside), so nothing is covered.
  EXPECT_EQ(p.frag.mask, 0u);
  // A degenerate point elsewhere counts for nothing.
  PolyInPixel q(1, {{{300, 100, 0}, {300, 100, 0}}});
  q.build(1, 0);
  EXPECT_EQ(q.frag.lb_count, 0);
  EXPECT_EQ(q.frag.mask, 0u);
}

} // namespace
