// Monotone decomposition along v: convex loops stay, holes are joined to
// their outer loop by rays along v, outer loops never join each other; the
// ray hits themselves: vertices met, joins at the ray's origin, ties, and
// the nearest visible vertex taken when no new point may be made.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "facet_fixture.h"
#include "fa_s2dmo.h"
#include "seg2d_support.h"

namespace {

using cvtest::chain_points;
using cvtest::Pt;
using cvtest::shoelace;

CtPointer make_data(CtSegment, CtSegment, CtDouble, CtInt32) {
  return reinterpret_cast<CtPointer>(std::intptr_t(99));
}

// Monotone in v: walking the ring, v changes direction at most twice.
bool monotone_in_v(CtSegmentLoop loop) {
  std::vector<Pt> p = chain_points(loop);
  int turns = 0, last = 0;
  for (size_t i = 0; i < p.size(); i++) {
    double dv = p[(i + 1) % p.size()].v - p[i].v;
    int dir = dv > 0 ? 1 : dv < 0 ? -1 : 0;
    if (dir && last && dir != last) turns++;
    if (dir) last = dir;
  }
  double dv = 0;
  for (size_t i = 0; i < p.size() && !dv; i++) dv = p[(i + 1) % p.size()].v - p[i].v;
  if (last && dv && (dv > 0 ? 1 : -1) != last) turns++;
  return turns <= 2;
}

class Monotone : public cvtest::SurfaceFacetTest {
 protected:
  void TearDown() override {
    fa_loops_destroy(&list, CV_TRUE, nullptr);
    EXPECT_FALSE(fa_2d_take_failure());
    SurfaceFacetTest::TearDown();
  }
  CtSegmentLoop list = nullptr;
};

TEST_F(Monotone, AConvexLoopComesBackUnchanged) {
  list = cvtest::loop({{0, 0}, {2, 0.5}, {3, 2}, {1, 3}, {-0.5, 1}}, FA_LOOP_OUTER_CLOSED, list);
  std::vector<Pt> before = chain_points(list);
  list = fa_loops_monotone(list, 1, 0, make_data);
  ASSERT_EQ(fa_loops_count(list), 1);
  EXPECT_EQ(chain_points(list), before);
  EXPECT_EQ(list->last->next, list->first);
}

TEST_F(Monotone, ASquareWithASquareHoleSplitsIntoMonotoneLoops) {
  list = cvtest::loop({{1, 1}, {1, 2}, {2, 2}, {2, 1}}, FA_LOOP_HOLE_CLOSED, list);
  list = cvtest::loop({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, FA_LOOP_OUTER_CLOSED, list);
  list = fa_loops_monotone(list, 1, 0, make_data);
  ASSERT_GE(fa_loops_count(list), 2);
  double area = 0;
  for (CtSegmentLoop l = list; l; l = l->next) {
    EXPECT_TRUE(monotone_in_v(l)) << ::testing::PrintToString(chain_points(l));
    EXPECT_EQ(l->last->next, l->first);
    EXPECT_FALSE(l->flags & FA_LOOP_HOLE);
    area += shoelace(l);
  }
  EXPECT_NEAR(area, 9 - 1, 1e-12);
}

TEST_F(Monotone, TwoOuterLoopsNeverJoin) {
  // A U-shape above a separate square: the U's reflex bottom of the notch
  // would see the square along v, but outer loops stay apart.
  list = cvtest::loop({{0, -3}, {3, -3}, {3, -1}, {0, -1}}, FA_LOOP_OUTER_CLOSED, list);
  CtSegmentLoop square = list;
  list = cvtest::loop({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {1.5, 1}, {1, 3}, {0, 3}},
                      FA_LOOP_OUTER_CLOSED, list);
  list = fa_loops_monotone(list, 1, 0, make_data);
  double area = 0;
  for (CtSegmentLoop l = list; l; l = l->next) {
    EXPECT_TRUE(monotone_in_v(l)) << ::testing::PrintToString(chain_points(l));
    area += shoelace(l);
  }
  EXPECT_NEAR(area, 6 + 9 - 1, 1e-12);
  EXPECT_EQ(fa_loops_count(list), 3) << "the U splits at its notch";
  EXPECT_EQ(chain_points(square), (std::vector<Pt>{{0, -3}, {3, -3}, {3, -1}, {0, -1}}));
}

// A loop of the points with data first_data, first_data + 1, ...
CtSegmentLoop loop_from(const std::vector<Pt> &points, CtSegmentFlag flags, CtSegmentLoop list,
                        std::intptr_t first_data) {
  fa_seglist_begin();
  std::intptr_t k = first_data;
  for (Pt p : points) {
    CtDouble uv[2] = {p.u, p.v};
    CnNewSegment(uv, reinterpret_cast<CtPointer>(k++), nullptr);
  }
  return fa_seglist_end(flags, list);
}

// The segment of the list at point p of the loop holding data `data`.
CtSegment segment_at(CtSegmentLoop list, Pt p, std::intptr_t data) {
  for (CtSegmentLoop l = list; l; l = l->next) {
    CtSegment s = l->first;
    do {
      if (s->u == p.u && s->v == p.v && reinterpret_cast<std::intptr_t>(s->data) == data) return s;
      s = s->next;
    } while (s != l->first);
  }
  return nullptr;
}

// Whether two edges cross properly (not at a shared end).
bool cross(Pt a, Pt b, Pt c, Pt d) {
  auto side = [](Pt p, Pt q, Pt r) {
    return (q.u - p.u) * (r.v - p.v) - (q.v - p.v) * (r.u - p.u);
  };
  const double d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
  return ((d1 > 1e-12 && d2 < -1e-12) || (d1 < -1e-12 && d2 > 1e-12)) &&
         ((d3 > 1e-12 && d4 < -1e-12) || (d3 < -1e-12 && d4 > 1e-12));
}

// Every edge of every loop against every other: none cross.
bool no_edges_cross(CtSegmentLoop list) {
  std::vector<std::pair<Pt, Pt>> edges;
  for (CtSegmentLoop l = list; l; l = l->next) {
    std::vector<Pt> p = chain_points(l);
    for (size_t i = 0; i < p.size(); i++) edges.push_back({p[i], p[(i + 1) % p.size()]});
  }
  for (size_t i = 0; i < edges.size(); i++)
    for (size_t k = i + 1; k < edges.size(); k++)
      if (cross(edges[i].first, edges[i].second, edges[k].first, edges[k].second)) return false;
  return true;
}

TEST_F(Monotone, ARayMeetingAVertexHitsIt) {
  // From the hole's top corner (1, 2) straight up to the outer loop's
  // corner (1, 4).
  list = loop_from({{1, 2}, {1.5, 1.5}, {0.5, 1.5}}, FA_LOOP_HOLE_CLOSED, list, 100);
  CtSegmentLoop hole = list;
  list = loop_from({{0, 0}, {3, 0}, {3, 3}, {1, 4}, {0, 3}}, FA_LOOP_OUTER_CLOSED, list, 1);
  CtSegment p = segment_at(list, {1, 2}, 100);
  const FaRayHit h = fa_ray_hit(p, hole, list, 1, 0, 1, nullptr);
  ASSERT_NE(h.loop, nullptr);
  EXPECT_TRUE(h.vertex);
  EXPECT_FALSE(h.at_origin);
  EXPECT_EQ(h.hit, segment_at(list, {1, 4}, 4));
  EXPECT_EQ(h.before, segment_at(list, {3, 3}, 3));
}

TEST_F(Monotone, AVertexAtTheRaysOriginIsJoinedThere) {
  // The hole touches the outer loop's notch at (1, 2): the ray up from
  // the hole's corner meets the notch's vertex at its own origin.
  list = loop_from({{1, 2}, {1.5, 1}, {0.5, 1}}, FA_LOOP_HOLE_CLOSED, list, 100);
  CtSegmentLoop hole = list;
  list = loop_from({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {1, 2}, {0.5, 3}, {0, 3}}, FA_LOOP_OUTER_CLOSED,
                   list, 1);
  CtSegment p = segment_at(list, {1, 2}, 100);
  const FaRayHit h = fa_ray_hit(p, hole, list, 1, 0, 1, nullptr);
  ASSERT_NE(h.loop, nullptr);
  EXPECT_TRUE(h.vertex);
  EXPECT_TRUE(h.at_origin);
  EXPECT_EQ(h.hit, segment_at(list, {1, 2}, 5));
  // Decomposed, the hole joins there and every piece is monotone.
  list = fa_loops_monotone(list, 1, 0, nullptr);
  double area = 0;
  for (CtSegmentLoop l = list; l; l = l->next) {
    EXPECT_TRUE(monotone_in_v(l)) << ::testing::PrintToString(chain_points(l));
    EXPECT_FALSE(l->flags & FA_LOOP_HOLE);
    area += shoelace(l);
  }
  // 9, less the notch (1.5 x 1 / 2) and the hole (1 x 1 / 2).
  EXPECT_NEAR(area, 9 - 0.75 - 0.5, 1e-12);
  EXPECT_TRUE(no_edges_cross(list));
}

TEST_F(Monotone, OfTwoVerticesAtOnePlaceTheOneWhoseCornerHoldsTheRayWins) {
  // Two triangles meet the ray from (1, 1) at their corners (1, 3): the
  // first opens towards the ray's origin from inside its material side
  // (ring (2, 4), (1, 3), (0, 4)), the second is its mirror. Whatever
  // their order in the list, the first wins.
  for (int order = 0; order < 2; order++) {
    SCOPED_TRACE(order);
    CtSegmentLoop l = nullptr;
    auto facing = [&](CtSegmentLoop to) {
      return loop_from({{2, 4}, {1, 3}, {0, 4}}, FA_LOOP_HOLE_CLOSED, to, 10);
    };
    auto away = [&](CtSegmentLoop to) {
      return loop_from({{0, 4}, {1, 3}, {2, 4}}, FA_LOOP_HOLE_CLOSED, to, 20);
    };
    l = order ? away(facing(l)) : facing(away(l));
    l = loop_from({{1, 1}, {1.5, 0.5}, {0.5, 0.5}}, FA_LOOP_HOLE_CLOSED, l, 100);
    CtSegment p = segment_at(l, {1, 1}, 100);
    const FaRayHit h = fa_ray_hit(p, l, l, 1, 0, 1, nullptr);
    ASSERT_NE(h.loop, nullptr);
    EXPECT_TRUE(h.vertex);
    EXPECT_EQ(h.hit, segment_at(l, {1, 3}, 11));
    fa_loops_destroy(&l, CV_TRUE, nullptr);
  }
}

TEST_F(Monotone, WithoutNewPointsTheRayTakesTheNearestVertexItSees) {
  // The ray up from the hole's corner (2, 2) meets the top edge
  // (4, 4) -> (0, 4) at (2, 4); of its ends (0, 4) is taken, equally
  // near, but the spike from the left wall hides it: its tip (1.5, 3.5)
  // is the vertex seen.
  list = loop_from({{2, 2}, {2.5, 1.5}, {1.5, 1.5}}, FA_LOOP_HOLE_CLOSED, list, 100);
  CtSegmentLoop hole = list;
  list = loop_from({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 3.5}, {1.5, 3.5}, {0, 3}},
                   FA_LOOP_OUTER_CLOSED, list, 1);
  CtSegment p = segment_at(list, {2, 2}, 100);
  const FaRayHit h = fa_ray_hit(p, hole, list, 1, 0, 1, nullptr);
  ASSERT_NE(h.loop, nullptr);
  EXPECT_TRUE(h.vertex);
  EXPECT_FALSE(h.at_origin);
  EXPECT_EQ(h.hit, segment_at(list, {1.5, 3.5}, 6));
  EXPECT_EQ(h.before, segment_at(list, {0, 3.5}, 5));
  // Without the spike (0, 4) itself is seen.
  fa_loops_destroy(&list, CV_TRUE, nullptr);
  list = loop_from({{2, 2}, {2.5, 1.5}, {1.5, 1.5}}, FA_LOOP_HOLE_CLOSED, nullptr, 100);
  hole = list;
  list = loop_from({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, FA_LOOP_OUTER_CLOSED, list, 1);
  const FaRayHit plain = fa_ray_hit(segment_at(list, {2, 2}, 100), hole, list, 1, 0, 1, nullptr);
  ASSERT_NE(plain.loop, nullptr);
  EXPECT_TRUE(plain.vertex);
  EXPECT_EQ(plain.hit, segment_at(list, {0, 4}, 4));
  EXPECT_EQ(plain.before, segment_at(list, {4, 4}, 3));
}

TEST_F(Monotone, AHoleIsSplitIntoItsOuterLoopThroughExistingVertices) {
  // The square hole's corners see the outer square's corners; the joins
  // make no new point, and the pieces, monotone in v and crossing nowhere,
  // cover the square less the hole. The same with the spike, whose tip is
  // the only vertex the hole's upper corners see past it.
  const std::vector<std::vector<Pt>> outers = {
      {{0, 0}, {3, 0}, {3, 3}, {0, 3}},
      {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 2.8}, {0.9, 2.5}, {0, 2.6}}};
  const double areas[] = {9 - 1, 9 - 1 - 0.5 * 0.2 * 0.9};
  for (size_t c = 0; c < outers.size(); c++) {
    SCOPED_TRACE(c);
    fa_loops_destroy(&list, CV_TRUE, nullptr);
    list = loop_from({{1, 1}, {1, 2}, {2, 2}, {2, 1}}, FA_LOOP_HOLE_CLOSED, nullptr, 100);
    list = loop_from(outers[c], FA_LOOP_OUTER_CLOSED, list, 1);
    std::vector<Pt> given = outers[c];
    given.insert(given.end(), {{1, 1}, {1, 2}, {2, 2}, {2, 1}});
    list = fa_loops_monotone(list, 1, 0, nullptr);
    ASSERT_GE(fa_loops_count(list), 2);
    double area = 0;
    for (CtSegmentLoop l = list; l; l = l->next) {
      EXPECT_TRUE(monotone_in_v(l)) << ::testing::PrintToString(chain_points(l));
      EXPECT_FALSE(l->flags & FA_LOOP_HOLE);
      EXPECT_EQ(l->last->next, l->first);
      for (Pt q : chain_points(l))
        EXPECT_NE(std::find(given.begin(), given.end(), q), given.end()) << q;
      area += shoelace(l);
    }
    EXPECT_NEAR(area, areas[c], 1e-12);
    EXPECT_TRUE(no_edges_cross(list));
  }
}


// Clockwise holes in the unit square, as point lists.
using Holes = std::vector<std::vector<Pt>>;

// A jagged star about (0.5, 0.5): every other vertex at radius 0.45, the
// others at seeded radii from `inner` up; on a grid of `snap` when set
// (many vertices then share a level along v).
Holes jagged_star(int n, double inner, double snap, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> radius(inner, 0.45);
  std::vector<Pt> p;
  for (int i = 0; i < n; i++) {
    const double t = -2 * M_PI * i / n, r = i % 2 ? 0.45 : radius(rng);
    Pt q{0.5 + r * std::cos(t), 0.5 + r * std::sin(t)};
    if (snap > 0) q = {std::round(q.u / snap) * snap, std::round(q.v / snap) * snap};
    if (p.empty() || !(p.back() == q)) p.push_back(q);
  }
  return {p};
}

// Squares turned by a seeded angle on a side x side grid, rows sharing
// their levels along v.
Holes turned_squares(int side, unsigned seed) {
  std::mt19937 rng(seed);
  const double turn = std::uniform_real_distribution<double>(0.1, 1.4)(rng);
  Holes holes;
  for (int h = 0; h < side * side; h++) {
    const double cu = (h % side + 0.5) / side, cv = (h / side + 0.5) / side, r = 0.3 / side;
    std::vector<Pt> p;
    for (int k = 0; k < 4; k++)
      p.push_back({cu + r * std::cos(turn - k * M_PI / 2), cv + r * std::sin(turn - k * M_PI / 2)});
    holes.push_back(p);
  }
  return holes;
}

// Many holes, and holes with long spikes, split into monotone loops along
// v whose joins cross no edge and which together keep the sheet's area
// less the holes' (reckoned from the points given).
TEST_F(Monotone, ManyAndLongSpikedHolesSplitIntoMonotoneLoopsOfTheirArea) {
  struct Row {
    const char *name;
    Holes holes;
  };
  const Row rows[] = {
      {"star of 1000 vertices", jagged_star(1000, 0.1, 0, 113)},
      {"star of 600 vertices on a grid of 1/1024", jagged_star(600, 0.25, 1.0 / 1024, 7)},
      {"star of 300 vertices on a grid of 1/64", jagged_star(300, 0.3, 1.0 / 64, 21)},
      {"12 x 12 turned squares", turned_squares(12, 5)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    double holes = 0;
    for (const std::vector<Pt> &h : row.holes) {
      for (size_t i = 0; i < h.size(); i++)
        holes -= (h[i].u * h[(i + 1) % h.size()].v - h[(i + 1) % h.size()].u * h[i].v) / 2;
      list = cvtest::loop(h, FA_LOOP_HOLE_CLOSED, list);
    }
    list = cvtest::loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, FA_LOOP_OUTER_CLOSED, list);
    list = fa_loops_monotone(list, 1, 0, make_data);
    double area = 0;
    for (CtSegmentLoop l = list; l; l = l->next) {
      EXPECT_TRUE(monotone_in_v(l));
      EXPECT_FALSE(l->flags & FA_LOOP_HOLE);
      area += shoelace(l);
    }
    EXPECT_NEAR(area, 1 - holes, 1e-12);
    EXPECT_TRUE(no_edges_cross(list));
    fa_loops_destroy(&list, CV_TRUE, nullptr);
  }
}

} // namespace
