// Covering a crossed cell: regions walked from the pieces along the ring,
// points joined by double edges, pole sides collapsed, polygons emitted.
#include <cstdint>
#include <vector>

#include "facet_fixture.h"
#include "fa_cove.h"
#include "seg2d_support.h"

namespace {

using cvtest::chain_points;
using cvtest::Pt;
using cvtest::shoelace;

constexpr CtDouble kUnit[4] = {0, 1, 0, 1};

class Cover : public cvtest::SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    const Pt corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++) {
      CtDouble uv[2] = {corners[k].u, corners[k].v};
      ring[k] = CvSegmentCreate(uv, reinterpret_cast<CtPointer>(std::intptr_t(100 + k)), nullptr);
    }
  }
  void TearDown() override {
    for (CtSegment s : ring) CvSegmentDestroy(s, nullptr);
    fa_loops_destroy(&regions, CV_TRUE, nullptr);
    fa_loops_destroy(&pieces, CV_TRUE, nullptr);
    EXPECT_FALSE(fa_2d_take_failure());
    SurfaceFacetTest::TearDown();
  }
  CtSegment ring[4];
  CtSegmentLoop pieces = nullptr, regions = nullptr;
};

TEST_F(Cover, APieceFromBottomToRightGivesOneRegion) {
  pieces = cvtest::loop({{0.5, 0}, {0.5, 0.5}, {1, 0.5}}, FA_LOOP_OPEN, pieces);
  regions = fa_cover_cell(4, kUnit, ring, pieces);
  ASSERT_EQ(fa_loops_count(regions), 1);
  EXPECT_EQ(regions->flags, FA_LOOP_OUTER_CLOSED);
  EXPECT_EQ(chain_points(regions),
            (std::vector<Pt>{{0.5, 0}, {0.5, 0.5}, {1, 0.5}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_DOUBLE_EQ(shoelace(regions), 0.75);
  EXPECT_NE(regions->first, pieces->first) << "the region owns its segments";
}

TEST_F(Cover, APieceLeavingAheadOnItsEntryEdgeRunsOnceAroundTheRing) {
  pieces = cvtest::loop({{0.25, 0}, {0.5, 0.5}, {0.75, 0}}, FA_LOOP_OPEN, pieces);
  regions = fa_cover_cell(4, kUnit, ring, pieces);
  ASSERT_EQ(fa_loops_count(regions), 1);
  EXPECT_EQ(chain_points(regions),
            (std::vector<Pt>{{0.25, 0}, {0.5, 0.5}, {0.75, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_DOUBLE_EQ(shoelace(regions), 0.875);
}

TEST_F(Cover, TwoPiecesCuttingOffCornersGiveOneRegionBetweenThem) {
  // Two bands cut off the corners (0, 0) and (1, 1): the material lies
  // between them.
  pieces = cvtest::loop({{1, 0.5}, {0.5, 1}}, FA_LOOP_OPEN, pieces);
  pieces = cvtest::loop({{0, 0.5}, {0.5, 0}}, FA_LOOP_OPEN, pieces);
  regions = fa_cover_cell(4, kUnit, ring, pieces);
  ASSERT_EQ(fa_loops_count(regions), 1);
  EXPECT_DOUBLE_EQ(shoelace(regions), 0.75);
}

TEST_F(Cover, AHoleAloneGetsTheRingAroundIt) {
  pieces = cvtest::loop({{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}},
                        FA_LOOP_HOLE_CLOSED, pieces);
  regions = fa_cover_cell(4, kUnit, ring, pieces);
  ASSERT_EQ(fa_loops_count(regions), 2);
  EXPECT_EQ(regions->flags, FA_LOOP_OUTER_CLOSED);
  EXPECT_DOUBLE_EQ(shoelace(regions) + shoelace(regions->next), 0.75);
}

TEST_F(Cover, APointJoinsByADoubleEdgeToTheNearestVertex) {
  regions = cvtest::loop({{0.1, 0.2}}, FA_LOOP_POINT, regions);
  regions = cvtest::loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, FA_LOOP_OUTER_CLOSED, regions);
  EXPECT_TRUE(fa_loops_attach_points(&regions));
  ASSERT_EQ(fa_loops_count(regions), 1);
  EXPECT_EQ(chain_points(regions),
            (std::vector<Pt>{{0, 0}, {0.1, 0.2}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(regions->last->next, regions->first);
  EXPECT_DOUBLE_EQ(shoelace(regions), 1);
}

TEST_F(Cover, AVMinPoleCollapsesAQuadrilateralToATriangle) {
  regions = cvtest::loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, FA_LOOP_OUTER_CLOSED, regions);
  fa_regions_collapse_pole(regions, kUnit, 1);
  EXPECT_EQ(chain_points(regions), (std::vector<Pt>{{0, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(regions->last->next, regions->first);
}

std::vector<std::vector<std::intptr_t>> *g_polygons;

TEST_F(Cover, RegionsAreEmittedAsPolygonsOfUserData) {
  std::vector<std::vector<std::intptr_t>> polygons;
  g_polygons = &polygons;
  fa_cove_set_output(
      [](CtInt32 n, CtPointer *data, CtInt32 flag) {
        EXPECT_EQ(flag, 1);
        std::vector<std::intptr_t> p;
        for (CtInt32 i = 0; i < n; i++) p.push_back(reinterpret_cast<std::intptr_t>(data[i]));
        g_polygons->push_back(p);
      },
      [](CtSegment, CtSegment, CtDouble, CtInt32) {
        return reinterpret_cast<CtPointer>(std::intptr_t(77));
      },
      1);
  regions = cvtest::loop({{0, 0}, {1, 0}, {1, 1}}, FA_LOOP_OUTER_CLOSED, regions);
  regions = fa_emit_regions(regions, CV_FALSE);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0], (std::vector<std::intptr_t>{1, 2, 3}));
}

} // namespace
