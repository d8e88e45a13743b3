// Covering a crossed cell: regions walked from the pieces along the ring,
// points joined by double edges, pole sides collapsed, polygons emitted.
#include <cstdint>
#include <map>
#include <vector>

#include "facet_fixture.h"
#include "fa_cove.h"
#include "seg2d_support.h"

namespace {

using cvtest::chain_points;
using cvtest::Pt;
using cvtest::shoelace;

// The cell's box, as two 0 to 1 intervals. The corners set up in SetUp lie on exactly this box, so
// the two must be changed together.
constexpr CtDouble kUnit[4] = {0, 1, 0, 1};

class Cover : public cvtest::SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    // The corners run counter-clockwise from (0, 0), which numbers the sides by their first
    // corner: 0 bottom, 1 right, 2 top, 3 left. The region records below are checked against these
    // numbers.
    const Pt corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++) {
      CtDouble uv[2] = {corners[k].u, corners[k].v};
      // The user data is a small integer cast to a pointer, 100 to 103, used only as a label and
      // never dereferenced here.
      ring[k] = CvSegmentCreate(uv, reinterpret_cast<CtPointer>(std::intptr_t(100 + k)), nullptr);
    }
  }
  // The ring's segments belong to no loop, so they are destroyed one by one. Regions own copies of
  // their points, so regions and pieces are destroyed separately.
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
  // The region follows the piece to its exit at (1, 0.5), then the ring counter-clockwise through
  // three corners back to the entry. The corner (1, 0) is cut off with a square of 0.5 x 0.5,
  // leaving 1 - 0.25 = 0.75.
  EXPECT_EQ(chain_points(regions),
            (std::vector<Pt>{{0.5, 0}, {0.5, 0.5}, {1, 0.5}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_DOUBLE_EQ(shoelace(regions), 0.75);
  EXPECT_NE(regions->first, pieces->first) << "the region owns its segments";
}

TEST_F(Cover, APieceLeavingAheadOnItsEntryEdgeRunsOnceAroundTheRing) {
  pieces = cvtest::loop({{0.25, 0}, {0.5, 0.5}, {0.75, 0}}, FA_LOOP_OPEN, pieces);
  regions = fa_cover_cell(4, kUnit, ring, pieces);
  ASSERT_EQ(fa_loops_count(regions), 1);
  // The exit at u = 0.75 lies ahead of the entry at 0.25 on the same side, so the walk passes all
  // four corners before it closes. The notch is a triangle of base 0.5 and height 0.5, so 0.125 is
  // missing from the area.
  EXPECT_EQ(chain_points(regions),
            (std::vector<Pt>{{0.25, 0}, {0.5, 0.5}, {0.75, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_DOUBLE_EQ(shoelace(regions), 0.875);
}

TEST_F(Cover, TwoPiecesCuttingOffCornersGiveOneRegionBetweenThem) {
  // Two bands cut off the corners (0, 0) and (1, 1): the material lies
  // between them.
  pieces = cvtest::loop({{1, 0.5}, {0.5, 1}}, FA_LOOP_OPEN, pieces);
  pieces = cvtest::loop({{0, 0.5}, {0.5, 0}}, FA_LOOP_OPEN, pieces);
  // The walk leaves one piece at (0.5, 1), passes (0, 1) and takes up the other at (0, 0.5), then
  // returns past (1, 0). Each corner cut off has area 0.125, hence 0.75.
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
  // The hole runs clockwise, so its signed area is -0.25; added to the ring's 1 it gives 0.75.
  EXPECT_DOUBLE_EQ(shoelace(regions) + shoelace(regions->next), 0.75);
}

TEST_F(Cover, APointJoinsByADoubleEdgeToTheNearestVertex) {
  regions = cvtest::loop({{0.1, 0.2}}, FA_LOOP_POINT, regions);
  regions = cvtest::loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, FA_LOOP_OUTER_CLOSED, regions);
  EXPECT_TRUE(fa_loops_attach_points(&regions));
  ASSERT_EQ(fa_loops_count(regions), 1);
  // The nearest vertex to (0.1, 0.2) is (0, 0), which therefore appears twice, before and after
  // the point. The edge out and back encloses nothing, so the area stays 1.
  EXPECT_EQ(chain_points(regions),
            (std::vector<Pt>{{0, 0}, {0.1, 0.2}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(regions->last->next, regions->first);
  EXPECT_DOUBLE_EQ(shoelace(regions), 1);
}

TEST_F(Cover, AVMinPoleCollapsesAQuadrilateralToATriangle) {
  regions = cvtest::loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, FA_LOOP_OUTER_CLOSED, regions);
  fa_regions_collapse_pole(regions, kUnit, 1);
  // The side v = 0 shrinks to one point, so (1, 0) goes and (0, 0) stands for both ends. The chain
  // must still close on itself afterwards.
  EXPECT_EQ(chain_points(regions), (std::vector<Pt>{{0, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(regions->last->next, regions->first);
}

// The output callbacks are lambdas without captures, so they can reach a test's results only
// through this pointer. Each test that emits points it at its own vector first.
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
  // The returned list replaces the old head, so that TearDown destroys what is left of it.
  regions = fa_emit_regions(regions, CV_FALSE);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0], (std::vector<std::intptr_t>{1, 2, 3}));
}

// The records of the regions walked: what kind each is, and its emission
// as a fan about its apex covering the region.
TEST_F(Cover, RegionRecordsSayHowEachRegionWasWalked) {
  struct Case {
    const char *name;
    std::vector<std::vector<Pt>> chains;
    // For one chain starting at the bottom, kinds 1 to 3 match the side it leaves by; 4 and 5 are
    // a return to the same side, behind or ahead of the entry. Two chains give kind 8, with 5 for
    // both sides.
    CtNat8 kind, first_side, last_side;
  };
  const Case cases[] = {
      {"bottom to right", {{{0.5, 0}, {0.75, 0.25}, {1, 0.5}}}, 1, 0, 1},
      {"bottom to top", {{{0.5, 0}, {0.75, 0.5}, {0.5, 1}}}, 2, 0, 2},
      {"bottom to left", {{{0.5, 0}, {0.25, 0.25}, {0, 0.5}}}, 3, 0, 3},
      {"bottom and back ahead", {{{0.25, 0}, {0.5, 0.5}, {0.75, 0}}}, 5, 0, 0},
      {"bottom and back behind", {{{0.75, 0}, {0.5, 0.5}, {0.25, 0}}}, 4, 0, 0},
      {"two chains",
       {{{1, 0.5}, {0.75, 0.75}, {0.5, 1}}, {{0, 0.5}, {0.25, 0.25}, {0.5, 0}}},
       8,
       5,
       5},
  };
  std::vector<std::vector<std::intptr_t>> triangles;
  g_polygons = &triangles;
  fa_cove_set_output(
      [](CtInt32 n, CtPointer *data, CtInt32) {
        std::vector<std::intptr_t> p;
        for (CtInt32 i = 0; i < n; i++) p.push_back(reinterpret_cast<std::intptr_t>(data[i]));
        g_polygons->push_back(p);
      },
      nullptr, 3);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Both lists must be empty before each case, or the last case's chains would join this cell.
    fa_loops_destroy(&pieces, CV_TRUE, nullptr);
    fa_loops_destroy(&regions, CV_TRUE, nullptr);
    // Data: 10 k + i for point i of chain k; the ring's 100 + corner.
    std::map<std::intptr_t, Pt> at = {{100, {0, 0}}, {101, {1, 0}}, {102, {1, 1}}, {103, {0, 1}}};
    for (size_t k = 0; k < c.chains.size(); k++) {
      fa_seglist_begin();
      for (size_t i = 0; i < c.chains[k].size(); i++) {
        // Point 2 of the first chain gets 12, of the second 22. Labels stay distinct while a chain
        // has at most ten points.
        const std::intptr_t d =
            10 * static_cast<std::intptr_t>(k + 1) + static_cast<std::intptr_t>(i);
        cvtest::add(c.chains[k][i], d);
        at[d] = c.chains[k][i];
      }
      pieces = fa_seglist_end(FA_LOOP_OPEN, pieces);
    }
    FaRegionRecord *records = nullptr;
    regions = fa_cover_cell(4, kUnit, ring, pieces, &records);
    ASSERT_EQ(fa_loops_count(regions), 1);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->next, nullptr);
    EXPECT_EQ(records->loop, regions);
    EXPECT_EQ(records->kind, c.kind);
    EXPECT_EQ(records->first_side, c.first_side);
    EXPECT_EQ(records->last_side, c.last_side);
    EXPECT_EQ(records->first_count, static_cast<CtInt32>(c.chains.size()));
    EXPECT_EQ(records->second_count, static_cast<CtInt32>(chain_points(regions).size()));
    const Pt apex = {records->segment->u, records->segment->v};
    // The apex is the middle point of the chain added last, which is why each chain has three
    // points.
    EXPECT_EQ(apex, c.chains.back()[1]);
    // One chain: a fan about the apex covers the region exactly.
    triangles.clear();
    fa_emit_region_record(records);
    double area = 0;
    for (const auto &t : triangles) {
      ASSERT_EQ(t.size(), 3u);
      const Pt &a = at[t[0]], &b = at[t[1]], &d = at[t[2]];
      const double twice = (b.u - a.u) * (d.v - a.v) - (b.v - a.v) * (d.u - a.u);
      // Signed areas of a fan add up to the region's area about any apex, so the sum alone would
      // miss triangles that fold over. Requiring each to be non-negative catches them; zero allows
      // for points in line with the apex.
      EXPECT_GE(twice, 0);
      area += twice / 2;
    }
    EXPECT_NEAR(area, shoelace(regions), 1e-12);
    fa_region_records_free(records);
  }
  // A cell with a closed piece gets no records.
  fa_loops_destroy(&pieces, CV_TRUE, nullptr);
  fa_loops_destroy(&regions, CV_TRUE, nullptr);
  pieces = cvtest::loop({{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}},
                        FA_LOOP_HOLE_CLOSED, pieces);
  // Starts as a non-null address that is never followed, so the null found afterwards must have
  // been written by the call.
  FaRegionRecord *records = reinterpret_cast<FaRegionRecord *>(&pieces);
  regions = fa_cover_cell(4, kUnit, ring, pieces, &records);
  EXPECT_EQ(records, nullptr);
}

} // namespace
