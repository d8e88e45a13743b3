// Patch facets checked against what must hold whatever the faceting does:
// trimmed areas add up, and every facet lies within the flatness asked.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <clipper.hpp>

#include "cv_geops.h"
#include "patch_facets.h"

namespace {

using cvtest::PatchFacets;

struct Pt {
  double u, v;
};
using Ring = std::vector<Pt>;

// The front- and back-facing areas of a facet primitive lying in z = 0.
struct Sides {
  double front = 0, back = 0;
};
Sides facing_areas(CtPrim facets) {
  Sides s;
  for (const auto &ring : cvtest::polygons_of(facets)) {
    double a = 0;
    for (size_t k = 0; k < ring.size(); k++) {
      const CtFloat *p = cvtest::field<CtFloat>(facets, ring[k], CV_PROP_VERT_WORLD);
      const CtFloat *q =
          cvtest::field<CtFloat>(facets, ring[(k + 1) % ring.size()], CV_PROP_VERT_WORLD);
      a += double(p[0]) * q[1] - double(q[0]) * p[1];
    }
    (a > 0 ? s.front : s.back) += std::fabs(a) / 2;
  }
  return s;
}

class TrimmedSheet : public PatchFacets {
 protected:
  // The unit sheet in z = 0 (x = u, y = v) trimmed by the rings given.
  CtPrim sheet(const std::vector<Ring> &rings, CtStatus *trim_status = nullptr) {
    const CtDouble corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    CtPrim p = keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, corners));
    std::vector<CtNat32> counts;
    std::vector<CtDouble> points;
    for (const Ring &r : rings) {
      counts.push_back(static_cast<CtNat32>(r.size() + 1));
      for (size_t k = 0; k <= r.size(); k++)
        points.insert(points.end(), {r[k % r.size()].u, r[k % r.size()].v});
    }
    const CtStatus s = CvPrimitiveLinearTrimming(p, static_cast<CtNat32>(rings.size()),
                                                 counts.data(), points.data());
    if (trim_status) *trim_status = s;
    refine(p, 0.01);
    return p;
  }
};

CtPrim facets_of_sheet(CtPrim p) {
  return static_cast<CtPrim>(cvtest::prim_ptr(p, CV_PROP_PRIM_FACETS));
}

Ring square(double lo, double hi, bool ccw) {
  Ring r = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
  if (!ccw) std::reverse(r.begin(), r.end());
  return r;
}

// Loops given in every combination of directions: the outermost loop
// keeps its sense (counter-clockwise bounds material, clockwise cuts a
// hole into the sheet), every loop inside turns by its depth. No facet
// faces back. A hole or an island given twice the same way counts once
// (each copy took the other for a loop inside it, which flipped the
// material).
TEST_F(TrimmedSheet, LoopsTurnByTheirNestingWhateverTheirDirections) {
  enum Twice { kNone, kHole, kIsland };
  struct Case {
    bool outer_ccw, with_outer;
    double area;
    Twice twice = kNone;
  } cases[] = {{true, true, 0.68},          {false, false, 0.68},
               {false, true, 0.32},         {true, true, 0.68, kHole},
               {true, true, 0.68, kIsland}, {false, false, 0.68, kIsland}};
  for (const Case &c : cases)
    for (int way = 0; way < 4; way++) {
      std::vector<Ring> rings;
      if (c.with_outer) rings.push_back(square(0, 1, c.outer_ccw));
      // Without an outer loop the hole is the outermost loop: clockwise.
      rings.push_back(square(0.2, 0.8, c.with_outer ? (way & 1) != 0 : false));
      rings.push_back(square(0.4, 0.6, (way & 2) != 0));
      if (c.twice) { // the copy from another start point
        Ring copy = rings[rings.size() - (c.twice == kHole ? 2 : 1)];
        std::rotate(copy.begin(), copy.begin() + 1 + way % 3, copy.end());
        rings.push_back(copy);
      }
      if (!c.with_outer && (way & 1)) std::swap(rings[0], rings[1]); // list order
      CtPrim p = sheet(rings);
      ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
      const Sides a = facing_areas(facets_of(p));
      EXPECT_NEAR(a.front, c.area, 1e-6)
          << c.with_outer << c.outer_ccw << c.twice << " way " << way;
      EXPECT_EQ(a.back, 0) << c.with_outer << c.outer_ccw << c.twice << " way " << way;
    }
}

// Random rectangles that nest without crossing, in random directions but
// for the widest outermost one (clockwise: the sheet is material): the
// front-facing area is that of the points inside an even number of them.
TEST_F(TrimmedSheet, RandomNestedRectanglesKeepTheirArea) {
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> at(0.02, 0.98);
  struct Rect {
    double u0, u1, v0, v1;
    bool holds(double u, double v) const { return u > u0 && u < u1 && v > v0 && v < v1; }
  };
  auto apart_or_nested = [](const Rect &a, const Rect &b) {
    const double g = 0.01; // clear of each other by a margin
    const bool apart = a.u1 + g < b.u0 || b.u1 + g < a.u0 || a.v1 + g < b.v0 || b.v1 + g < a.v0;
    auto within = [&](const Rect &x, const Rect &y) {
      return x.u0 > y.u0 + g && x.u1 < y.u1 - g && x.v0 > y.v0 + g && x.v1 < y.v1 - g;
    };
    return apart || within(a, b) || within(b, a);
  };
  int nested = 0; // trials where some rectangle lies inside another
  for (int trial = 0; trial < 40; trial++) {
    std::vector<Rect> rects;
    const int want = 1 + trial % 8;
    for (int tries = 0; tries < 200 && static_cast<int>(rects.size()) < want; tries++) {
      double u0 = at(rng), u1 = at(rng), v0 = at(rng), v1 = at(rng);
      if (u1 < u0) std::swap(u0, u1);
      if (v1 < v0) std::swap(v0, v1);
      const Rect r{u0, u1, v0, v1};
      if (u1 - u0 < 0.05 || v1 - v0 < 0.05) continue;
      bool fits = true;
      for (const Rect &q : rects) fits = fits && apart_or_nested(r, q);
      if (fits) rects.push_back(r);
    }
    // The analytic area: the grid the rectangles' sides make, cell by cell.
    std::vector<double> us = {0, 1}, vs = {0, 1};
    for (const Rect &r : rects)
      us.insert(us.end(), {r.u0, r.u1}), vs.insert(vs.end(), {r.v0, r.v1});
    std::sort(us.begin(), us.end());
    std::sort(vs.begin(), vs.end());
    double area = 0;
    int deepest = 0;
    for (size_t i = 0; i + 1 < us.size(); i++)
      for (size_t j = 0; j + 1 < vs.size(); j++) {
        const double u = (us[i] + us[i + 1]) / 2, v = (vs[j] + vs[j + 1]) / 2;
        int depth = 0;
        for (const Rect &r : rects) depth += r.holds(u, v);
        deepest = std::max(deepest, depth);
        if (depth % 2 == 0) area += (us[i + 1] - us[i]) * (vs[j + 1] - vs[j]);
      }
    size_t widest = 0;
    auto size = [](const Rect &r) { return (r.u1 - r.u0) * (r.v1 - r.v0); };
    for (size_t k = 0; k < rects.size(); k++)
      if (size(rects[k]) > size(rects[widest])) widest = k;
    std::vector<Ring> rings;
    for (size_t k = 0; k < rects.size(); k++) {
      const Rect &r = rects[k];
      Ring ring = {{r.u0, r.v0}, {r.u1, r.v0}, {r.u1, r.v1}, {r.u0, r.v1}};
      if (k == widest || rng() % 2) std::reverse(ring.begin(), ring.end());
      rings.push_back(ring);
    }
    CtPrim p = sheet(rings);
    ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u) << "trial " << trial;
    const Sides a = facing_areas(facets_of(p));
    EXPECT_NEAR(a.front, area, 1e-5) << "trial " << trial << ", " << rects.size() << " loops";
    EXPECT_EQ(a.back, 0) << "trial " << trial;
    nested += deepest > 1;
  }
  EXPECT_GT(nested, 5);
}

// Holes that overlap cut their union, in any directions; islands inside
// the union stay. Random rectangles, some crossing each other: the area
// is that of the points whose depth (counting a group of crossing
// rectangles once) is even.
TEST_F(TrimmedSheet, OverlappingHolesCutTheirUnion) {
  // Two holes of about 0.16 overlapping by 0.04 leave about 0.72 of the
  // unit sheet, given in either order and direction.
  for (int way = 0; way < 4; way++) {
    // The wider of the two is the larger outermost loop: clockwise.
    CtPrim p = sheet({square(0.2, 0.6, (way & 1) != 0), square(0.4, 0.8001, false)});
    if (way & 2) p = sheet({square(0.4, 0.8001, false), square(0.2, 0.6, (way & 1) != 0)});
    ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
    const Sides a = facing_areas(facets_of(p));
    EXPECT_NEAR(a.front, 1 - 0.16 - 0.4001 * 0.4001 + 0.04, 1e-6) << way;
    EXPECT_EQ(a.back, 0) << way;
  }
  std::mt19937 rng(1612);
  std::uniform_real_distribution<double> at(0.05, 0.95);
  int crossed = 0;
  for (int trial = 0; trial < 30; trial++) {
    struct Rect {
      double u0, u1, v0, v1;
      bool holds(double u, double v) const { return u > u0 && u < u1 && v > v0 && v < v1; }
    };
    std::vector<Rect> holes;
    for (int k = 0; k < 2 + trial % 4; k++) {
      double u0 = at(rng), u1 = at(rng), v0 = at(rng), v1 = at(rng);
      if (u1 < u0) std::swap(u0, u1);
      if (v1 < v0) std::swap(v0, v1);
      if (u1 - u0 > 0.05 && v1 - v0 > 0.05) holes.push_back({u0, u1, v0, v1});
    }
    // An island in the middle of the first hole, clear of every side.
    const Rect &h = holes[0];
    Rect island{h.u0 + 0.4 * (h.u1 - h.u0), h.u1 - 0.4 * (h.u1 - h.u0), h.v0 + 0.4 * (h.v1 - h.v0),
                h.v1 - 0.4 * (h.v1 - h.v0)};
    for (const Rect &q : holes) {
      const bool clear = island.u1 < q.u0 || island.u0 > q.u1 || island.v1 < q.v0 ||
                         island.v0 > q.v1 ||
                         (q.holds(island.u0, island.v0) && q.holds(island.u1, island.v1));
      if (!clear) island.u1 = island.u0; // no island this time
    }
    const bool with_island = island.u1 > island.u0;
    // The material: outside the union of the holes, or inside the island.
    std::vector<double> us = {0, 1}, vs = {0, 1};
    for (const Rect &r : holes)
      us.insert(us.end(), {r.u0, r.u1}), vs.insert(vs.end(), {r.v0, r.v1});
    if (with_island)
      us.insert(us.end(), {island.u0, island.u1}), vs.insert(vs.end(), {island.v0, island.v1});
    std::sort(us.begin(), us.end());
    std::sort(vs.begin(), vs.end());
    double area = 0;
    for (size_t i = 0; i + 1 < us.size(); i++)
      for (size_t j = 0; j + 1 < vs.size(); j++) {
        const double u = (us[i] + us[i + 1]) / 2, v = (vs[j] + vs[j + 1]) / 2;
        bool in_hole = false;
        for (const Rect &r : holes) in_hole = in_hole || r.holds(u, v);
        if (!in_hole || (with_island && island.holds(u, v)))
          area += (us[i + 1] - us[i]) * (vs[j + 1] - vs[j]);
      }
    bool any_cross = false;
    for (size_t a = 0; a < holes.size(); a++)
      for (size_t b = a + 1; b < holes.size(); b++) {
        const Rect &p = holes[a], &q = holes[b];
        const bool meet = p.u0 < q.u1 && q.u0 < p.u1 && p.v0 < q.v1 && q.v0 < p.v1;
        const bool nested = (p.holds(q.u0, q.v0) && p.holds(q.u1, q.v1)) ||
                            (q.holds(p.u0, p.v0) && q.holds(p.u1, p.v1));
        any_cross = any_cross || (meet && !nested);
      }
    // Nested holes would make islands: such trials are left out.
    bool nested_any = false;
    for (size_t a = 0; a < holes.size(); a++)
      for (size_t b = 0; b < holes.size(); b++)
        nested_any = nested_any || (a != b && holes[a].holds(holes[b].u0, holes[b].v0) &&
                                    holes[a].holds(holes[b].u1, holes[b].v1));
    if (nested_any) continue;
    crossed += any_cross;
    std::vector<Ring> rings;
    for (const Rect &r : holes) {
      Ring ring = {{r.u0, r.v0}, {r.u0, r.v1}, {r.u1, r.v1}, {r.u1, r.v0}};
      if (rng() % 2) std::reverse(ring.begin(), ring.end());
      rings.push_back(ring);
    }
    // The widest outermost loop runs clockwise: the sheet is material.
    size_t widest = 0;
    auto size = [](const Rect &r) { return (r.u1 - r.u0) * (r.v1 - r.v0); };
    for (size_t k = 0; k < holes.size(); k++)
      if (size(holes[k]) > size(holes[widest])) widest = k;
    rings[widest] = {{holes[widest].u0, holes[widest].v0},
                     {holes[widest].u0, holes[widest].v1},
                     {holes[widest].u1, holes[widest].v1},
                     {holes[widest].u1, holes[widest].v0}};
    if (with_island)
      rings.push_back({{island.u0, island.v0},
                       {island.u0, island.v1},
                       {island.u1, island.v1},
                       {island.u1, island.v0}});
    CtPrim p = sheet(rings);
    ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u) << "trial " << trial;
    const Sides a = facing_areas(facets_of(p));
    EXPECT_NEAR(a.front, area, 1e-5) << "trial " << trial << ", " << holes.size() << " holes";
    EXPECT_EQ(a.back, 0) << "trial " << trial;
  }
  EXPECT_GT(crossed, 5);
}

// A loop that crosses itself (a bow-tie) has no inside to cut: the faceting
// refuses it with diagnostic 615 and its status, where a square passes.
TEST_F(TrimmedSheet, ALoopThatCrossesItselfIsRefused) {
  cvtest::install_recorder();
  CtPrim square_hole = sheet({square(0.2, 0.8, false)});
  EXPECT_EQ(CvPrimitiveCreateFacets(square_hole, nullptr), 0u);
  CtPrim bow_tie = sheet({{{0.2, 0.2}, {0.8, 0.8}, {0.8, 0.2}, {0.2, 0.8}}});
  EXPECT_EQ(CvPrimitiveCreateFacets(bow_tie, nullptr), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(facets_of(bow_tie), nullptr);
  const std::vector<CtInt32> n = cvtest::numbers();
  EXPECT_NE(std::find(n.begin(), n.end(), 615), n.end());
}

// The ring started at its k-th point, and run backwards when asked.
Ring turned(Ring r, size_t k, bool backwards) {
  std::rotate(r.begin(), r.begin() + static_cast<long>(k % r.size()), r.end());
  if (backwards) std::reverse(r.begin() + 1, r.end());
  return r;
}

// Whether the run was refused for trim loops that meet at a point: an
// error, no facets, and diagnostic 617.
bool refused_for_a_touch(CtStatus status, CtPrim p) {
  const std::vector<CtInt32> n = cvtest::numbers();
  return status == CV_STATUS_ERROR_ARGUMENT && !facets_of_sheet(p) &&
         std::find(n.begin(), n.end(), 617) != n.end();
}

// Loops that share an edge, part of an edge or a point, a hole on the
// outline or crossing it, loops with a vertex in the middle of a straight
// side, given from every start point of each loop (the holes in both
// directions): the front-facing area is the trimmed area, loops meeting
// only at a point included (a hole's vertex on the outline, an island
// touching its hole, two holes sharing a corner: these were refused), or
// (a loop passing twice through a point) the face is refused and says so.
TEST_F(TrimmedSheet, LoopsThatTouchKeepTheirAreaFromEveryStartPoint) {
  cvtest::install_recorder();
  // A square with a vertex halfway along each side, and one with a vertex
  // a third of the way along its lower side.
  auto straight = [](double lo, double hi, bool ccw) {
    const double mid = (lo + hi) / 2;
    Ring r = {{lo, lo}, {mid, lo}, {hi, lo}, {hi, mid}, {hi, hi}, {mid, hi}, {lo, hi}, {lo, mid}};
    if (!ccw) std::reverse(r.begin(), r.end());
    return r;
  };
  // A clockwise rectangle [u0, u1] x [v0, v1], in eighths of the sheet.
  auto rect8 = [](int u0, int u1, int v0, int v1) {
    return Ring{
        {u0 / 8.0, v0 / 8.0}, {u0 / 8.0, v1 / 8.0}, {u1 / 8.0, v1 / 8.0}, {u1 / 8.0, v0 / 8.0}};
  };
  auto third = [](double lo, double hi, bool ccw) {
    Ring r = {{lo, lo}, {lo + (hi - lo) / 3, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
    if (!ccw) std::reverse(r.begin(), r.end());
    return r;
  };
  const struct Case {
    const char *name;
    std::vector<Ring> holes;
    double area;       // negative: refused
    Ring outline = {}; // none: the unit square, counter-clockwise
    // The area when the holes run the outline's way: a hole equal to the
    // outline is then the outline given twice, which counts once.
    double same_way = -2;
  } cases[] = {
      {"two holes sharing an edge",
       {{{0.2, 0.2}, {0.5, 0.2}, {0.5, 0.8}, {0.2, 0.8}},
        {{0.5, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.5, 0.8}}},
       0.64},
      {"a square hole in the outline's corner", {square(0.6, 1, false)}, 0.84},
      {"a hole on part of the outline's side", {{{0.2, 0}, {0.6, 0}, {0.6, 0.5}, {0.2, 0.5}}}, 0.8},
      {"a hole equal to the outline", {square(0, 1, false)}, 0, {}, 1},
      {"a hole crossing the outline", {{{0.7, -0.2}, {1.3, -0.2}, {1.3, 1.2}, {0.7, 1.2}}}, 0.7},
      {"a hole crossing two others",
       {square(0.2, 0.4, false), square(0.5, 0.7, false), square(0.3, 0.6, false)},
       1 - 0.04 - 0.04 - 0.09 + 0.01 + 0.01},
      {"a diamond hole with a vertex on the outline",
       {{{0.5, 0}, {0.8, 0.3}, {0.5, 0.6}, {0.2, 0.3}}},
       1 - 0.18},
      {"a diamond island touching its hole at a point",
       {{{0.5, 0.1}, {0.8, 0.4}, {0.5, 0.7}, {0.2, 0.4}}, square(0.1, 0.9, false)},
       1 - 0.64 + 0.18},
      {"two holes sharing a corner", {square(0.2, 0.5, false), square(0.5, 0.8, false)}, 0.82},
      {"a hole passing twice through a point",
       {{{0.3, 0.3}, {0.5, 0.5}, {0.7, 0.3}, {0.7, 0.7}, {0.5, 0.5}, {0.3, 0.7}}},
       -1},
      {"a hole with vertices in its straight sides", {straight(0.2, 0.8, false)}, 0.64},
      {"a hole with a vertex a third along a side", {third(0.3, 0.6, false)}, 0.91},
      {"a hole with vertices in its sides on the outline's side",
       {{{0.2, 0}, {0.4, 0}, {0.6, 0}, {0.6, 0.5}, {0.4, 0.5}, {0.2, 0.5}}},
       0.8},
      {"an outline with vertices in its straight sides", {}, 0.64, straight(0.1, 0.9, true)},
      {"a clockwise outline with vertices in its straight sides",
       {},
       1 - 0.8 * 0.8,
       straight(0.1, 0.9, false)},
      {"an outline with a vertex a third along a side", {}, 0.09, third(0.3, 0.6, true)},
      {"an outline and hole with vertices in their sides",
       {straight(0.3, 0.7, true)},
       0.8 * 0.8 - 0.4 * 0.4,
       straight(0.1, 0.9, true)},
      // Between a hole's side and another's running the other way along
      // part of it lies no material: the sides end at different points,
      // and a third hole crosses one of them.
      {"crossing holes meeting a third along part of a side, on the outline",
       {rect8(4, 8, 7, 8), rect8(3, 6, 0, 7), rect8(0, 5, 5, 7)},
       1 - (4 + 21 + 10 - 4) / 64.0},
      {"crossing holes meeting a third along part of a side",
       {rect8(4, 7, 7, 8), rect8(3, 6, 1, 7), rect8(1, 5, 5, 7)},
       1 - (3 + 18 + 8 - 4) / 64.0},
      // An island running along its hole's sides but for a notch, the hole
      // given after it: every corner and the middle of every side of the
      // hole lie on the island (the whole sheet was drawn).
      {"an island along its hole's sides but for a notch",
       {{{1 / 8.0, 1 / 8.0},
         {7 / 8.0, 1 / 8.0},
         {7 / 8.0, 7 / 8.0},
         {6 / 8.0, 7 / 8.0},
         {6 / 8.0, 5 / 8.0},
         {4 / 8.0, 5 / 8.0},
         {4 / 8.0, 7 / 8.0},
         {1 / 8.0, 7 / 8.0}},
        rect8(1, 7, 1, 7)},
       1 - 4 / 64.0},
      // Holes with vertices on opposite corners of a cell, another loop
      // touching that cell's corner from outside: the cell was drawn both
      // ways.
      {"three holes chained corner to corner",
       {rect8(1, 3, 3, 4), rect8(3, 4, 4, 5), rect8(4, 5, 5, 7)},
       1 - (2 + 1 + 2) / 64.0},
      {"a hole with vertices near a cell's corners beside a hole's corner",
       {{{3.001 / 8, 4.001 / 8}, {3 / 8.0, 5 / 8.0}, {3.999 / 8, 4.999 / 8}, {4 / 8.0, 4 / 8.0}},
        rect8(1, 3, 3, 4)},
       1 - 2 / 64.0 - 0.998 / 64},
      // Islands filling a clockwise outline's hole: the whole sheet (where
      // nothing was left).
      {"islands filling a clockwise outline's hole",
       {rect8(2, 4, 2, 6), rect8(4, 6, 2, 6)},
       1,
       rect8(2, 6, 2, 6)},
  };
  for (const Case &c : cases) {
    const Ring &outline = c.outline.empty() ? square(0, 1, true) : c.outline;
    std::vector<const Ring *> loops = {&outline};
    size_t turns = outline.size();
    for (const Ring &h : c.holes) {
      loops.push_back(&h);
      turns *= h.size();
    }
    for (size_t t = 0; t < turns; t++) {
      std::vector<Ring> rings;
      for (size_t k = 0, q = t; k < loops.size(); q /= loops[k]->size(), k++)
        rings.push_back(turned(*loops[k], q % loops[k]->size(), k > 0 && (t + k) % 2 == 1));
      CtPrim p = sheet(rings);
      const CtStatus status = CvPrimitiveCreateFacets(p, nullptr);
      const bool same_way = (t + 1) % 2 == 1; // the holes reversed: counter-clockwise
      const double area = same_way && c.same_way > -2 ? c.same_way : c.area;
      if (area < 0) {
        EXPECT_TRUE(refused_for_a_touch(status, p)) << c.name << ", start points " << t;
        continue;
      }
      if (area == 0) { // nothing is left: no facets, and no error
        EXPECT_EQ(facets_of(p), nullptr) << c.name << ", start points " << t;
        EXPECT_EQ(status & CV_SEVERITY_MASK, CV_SEVERITY_WARNING) << c.name << " " << t;
        continue;
      }
      ASSERT_EQ(status, 0u) << c.name << ", start points " << t;
      const Sides a = facets_of(p) ? facing_areas(facets_of(p)) : Sides{};
      EXPECT_NEAR(a.front, area, 1e-6) << c.name << ", start points " << t;
      EXPECT_EQ(a.back, 0) << c.name << ", start points " << t;
    }
  }
}

// A hole passing twice through a point, among other holes, is refused,
// and the text a program reads names the hole by its place in the trim as
// given (the loop meeting itself: twice) and the point it passes twice
// through, in the sheet's parameters. Seeded: the point, the hole's place
// among the loops and its start point.
TEST_F(TrimmedSheet, ALoopPassingTwiceThroughAPointIsNamedWithThePoint) {
  const char *dir = std::getenv("CV_DIR");
  ASSERT_NE(dir, nullptr);
  FILE *messages = std::fopen((std::string(dir) + "/messages/english/diagnos").c_str(), "r");
  ASSERT_NE(messages, nullptr);
  FILE *out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  CtData d;
  CvDataSetGenericPtr(&d, messages);
  ASSERT_EQ(CvControlSet(CV_CONTROL_MESSAGES_FILE, &d), 0u);
  CvDataSetGenericPtr(&d, out);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &d), 0u);
  CvDataSetNat32(&d, CV_SEVERITY_MASK);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILTER, &d), 0u);
  std::mt19937 rng(617);
  std::vector<std::string> expected;
  for (int trial = 0; trial < 6; trial++) {
    // The point, in 64ths of the sheet, and a figure of eight through it.
    const double cu = (24 + rng() % 16) / 64.0, cv = (24 + rng() % 16) / 64.0, w = 0.15;
    const Ring eight = {{cu - w, cv - w}, {cu, cv}, {cu + w, cv - w},
                        {cu + w, cv + w}, {cu, cv}, {cu - w, cv + w}};
    // Small holes in the sheet's corners, clear of it; the eight among them.
    std::vector<Ring> rings = {square(0, 1, true)};
    for (double at : {0.02, 0.9})
      for (double bt : {0.02, 0.9})
        rings.push_back({{at, bt}, {at, bt + 0.05}, {at + 0.05, bt + 0.05}, {at + 0.05, bt}});
    const size_t place = 1 + rng() % 5;
    rings.insert(rings.begin() + static_cast<long>(place), turned(eight, rng() % 6, false));
    CtPrim p = sheet(rings);
    EXPECT_EQ(CvPrimitiveCreateFacets(p, nullptr), CV_STATUS_ERROR_ARGUMENT) << trial;
    EXPECT_EQ(facets_of(p), nullptr) << trial;
    char words[128];
    std::snprintf(words, sizeof words, "Trim loops %zu and %zu of face", place, place);
    std::string said = words;
    std::snprintf(words, sizeof words, ") meet at the single point (%g, %g):", cu, cv);
    expected.push_back(said + "|" + words);
  }
  std::fflush(out);
  std::rewind(out);
  std::vector<std::string> lines;
  char buf[512];
  while (std::fgets(buf, sizeof buf, out))
    if (std::strstr(buf, "Trim loops")) lines.push_back(buf);
  CvDataSetGenericPtr(&d, nullptr);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &d);
  CvControlSet(CV_CONTROL_MESSAGES_FILE, &d);
  std::fclose(out);
  std::fclose(messages);
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t k = 0; k < lines.size(); k++) {
    const size_t bar = expected[k].find('|');
    EXPECT_NE(lines[k].find(expected[k].substr(0, bar)), std::string::npos) << lines[k];
    EXPECT_NE(lines[k].find(expected[k].substr(bar + 1)), std::string::npos) << lines[k];
  }
}

// Whether a point of the sheet lies in a front-facing facet.
bool in_facets(const std::vector<Ring> &facets, Pt x) {
  for (const Ring &p : facets) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
      if ((p[i].v > x.v) != (p[j].v > x.v) &&
          x.u < (p[j].u - p[i].u) * (x.v - p[i].v) / (p[j].v - p[i].v) + p[i].u)
        in = !in;
    if (in) return true;
  }
  return false;
}

std::vector<Ring> facet_rings(CtPrim facets) {
  std::vector<Ring> out;
  for (const auto &ring : cvtest::polygons_of(facets)) {
    Ring r;
    for (CtVert v : ring) {
      const CtFloat *w = cvtest::field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
      r.push_back({w[0], w[1]});
    }
    out.push_back(r);
  }
  return out;
}

// Random rectangles on a grid of eighths, so that they often share sides,
// parts of sides and corners, some crossing each other or the outline,
// each from a random start point and in a random direction (but for the
// widest): the front-facing area is the area, sampled cell by cell, that
// the loops bound once cut to the sheet, each set of crossing loops (or of
// loops cut to the same rectangle) counting as one, alternately material
// and hole by how many sets hold it, a clockwise loop taking away from the
// counter-clockwise ones it crosses in a set that bounds material; and
// the middle of every cell lies in a front-facing facet just when the
// cell is material. Every other trial, a later rectangle's sides often lie
// along the first's, so that sets nest running along each other's sides
// (a set inside another along all its sides but for a notch, islands
// filling their hole whole). Sets that meet only at points (an island's
// corner on its hole's corner, a hole's corner where two crossing loops'
// sides cross), run side by side along a stretch, or one inside another
// along its sides are drawn as what they bound, never refused.
TEST_F(TrimmedSheet, RandomTouchingRectanglesKeepTheirArea) {
  cvtest::install_recorder();
  std::mt19937 rng(9601);
  std::uniform_int_distribution<int> at(-2, 10); // eighths
  struct Rect {
    int u0, u1, v0, v1;                // eighths, cut to the sheet
    bool holds(int u2, int v2) const { // a point in sixteenths
      return 2 * u0 < u2 && u2 < 2 * u1 && 2 * v0 < v2 && v2 < 2 * v1;
    }
  };
  int faceted = 0, shared = 0, along_drawn = 0;
  for (int trial = 0; trial < 1000; trial++) {
    const bool with_outline = trial % 3 != 0;
    std::vector<Rect> given, cut;
    for (int k = 0; k < 2 + trial % 5; k++) {
      int u0 = at(rng), u1 = at(rng), v0 = at(rng), v1 = at(rng);
      if (trial % 2 && !given.empty()) { // sides along the first rectangle's
        const Rect &f = given.front();
        if (rng() % 2) u0 = f.u0;
        if (rng() % 2) u1 = f.u1;
        if (rng() % 2) v0 = f.v0;
        if (rng() % 2) v1 = f.v1;
      }
      if (u1 < u0) std::swap(u0, u1);
      if (v1 < v0) std::swap(v0, v1);
      const Rect c{std::max(u0, 0), std::min(u1, 8), std::max(v0, 0), std::min(v1, 8)};
      if (c.u1 <= c.u0 || c.v1 <= c.v0 || (u1 - u0) * (v1 - v0) >= 64) continue;
      given.push_back({u0, u1, v0, v1});
      cut.push_back(c);
    }
    if (given.empty()) continue;
    // Without an outline, the widest loop runs clockwise.
    const size_t n = cut.size();
    size_t widest = 0;
    auto size = [](const Rect &r) { return (r.u1 - r.u0) * (r.v1 - r.v0); };
    for (size_t k = 0; k < n; k++)
      if (size(given[k]) > size(given[widest])) widest = k;
    std::vector<Ring> rings;
    if (with_outline) rings.push_back(turned(square(0, 1, true), rng() % 4, false));
    std::vector<bool> ccw(n);
    for (size_t k = 0; k < n; k++) {
      const Rect &r = given[k];
      const Ring ring = {{r.u0 / 8.0, r.v0 / 8.0},
                         {r.u0 / 8.0, r.v1 / 8.0},
                         {r.u1 / 8.0, r.v1 / 8.0},
                         {r.u1 / 8.0, r.v0 / 8.0}};
      // Of loops as wide, the counter-clockwise one would count: all run clockwise.
      const bool widest_too = !with_outline && size(given[k]) == size(given[widest]);
      rings.push_back(turned(ring, rng() % 4, widest_too ? false : rng() % 2));
      double twice_area = 0;
      for (size_t i = 0; i < 4; i++) {
        const Pt &a = rings.back()[i], &b = rings.back()[(i + 1) % 4];
        twice_area += a.u * b.v - b.u * a.v;
      }
      ccw[k] = twice_area > 0;
    }
    // Loops that cross (each holds part of the other and neither all of
    // it) make one set, and so do loops that bound the same cells once cut
    // to the sheet: a loop given twice counts once.
    std::vector<size_t> group(n);
    for (size_t k = 0; k < n; k++) group[k] = k;
    auto root = [&](size_t k) {
      while (group[k] != k) k = group[k];
      return k;
    };
    auto within = [](const Rect &a, const Rect &b) {
      return a.u0 >= b.u0 && a.u1 <= b.u1 && a.v0 >= b.v0 && a.v1 <= b.v1;
    };
    for (size_t a = 0; a < n; a++)
      for (size_t b = a + 1; b < n; b++) {
        const Rect &p = cut[a], &q = cut[b];
        const bool overlap = p.u0 < q.u1 && q.u0 < p.u1 && p.v0 < q.v1 && q.v0 < p.v1;
        const bool same = within(p, q) && within(q, p);
        if (root(a) != root(b) && (same || (overlap && !within(p, q) && !within(q, p))))
          group[root(a)] = root(b);
        shared += (p.u0 == q.u1 || p.u1 == q.u0 || p.v0 == q.v1 || p.v1 == q.v0 ||
                   (with_outline && (p.u0 == 0 || p.v0 == 0 || p.u1 == 8 || p.v1 == 8)));
      }
    // Each set's cells of the grid of eighths: all its loops cover, and
    // the region it bounds when it bounds material, where the loops given
    // clockwise take away from the counter-clockwise ones (when it has
    // both).
    struct Set {
      std::array<bool, 64> cells{}, region{};
      size_t first = 0;
      int depth = 0;
    };
    std::vector<Set> sets;
    for (size_t r = 0; r < n; r++) {
      if (root(r) != r) continue;
      Set set;
      std::array<bool, 64> adds{}, takes{};
      bool any_cw = false, any_ccw = false;
      set.first = n;
      for (size_t k = 0; k < n; k++) {
        if (root(k) != r) continue;
        set.first = std::min(set.first, k);
        (ccw[k] ? any_ccw : any_cw) = true;
        for (int c = 0; c < 64; c++) {
          const bool held = cut[k].holds(2 * (c % 8) + 1, 2 * (c / 8) + 1);
          set.cells[c] = set.cells[c] || held;
          (ccw[k] ? adds : takes)[c] = (ccw[k] ? adds : takes)[c] || held;
        }
      }
      for (int c = 0; c < 64; c++)
        set.region[c] = any_cw && any_ccw ? adds[c] && !takes[c] : set.cells[c];
      sets.push_back(set);
    }
    auto border = [&](const std::array<bool, 64> &in, int x, int y, bool across) {
      auto at = [&](int cx, int cy) {
        return cx >= 0 && cx < 8 && cy >= 0 && cy < 8 && in[cy * 8 + cx];
      };
      return across ? at(x - 1, y) != at(x, y) : at(y, x - 1) != at(y, x);
    };
    auto inside = [](const std::array<bool, 64> &a, const std::array<bool, 64> &b) {
      for (int c = 0; c < 64; c++)
        if (a[c] && !b[c]) return false;
      return true;
    };
    // Whether a set lies inside another and their borders share a stretch
    // of side: a side of a cell with the one set's cells on just one side
    // of it, and the other's too (beyond the sheet is no set's).
    bool along = false;
    for (size_t a = 0; a < sets.size(); a++)
      for (size_t b = a + 1; b < sets.size(); b++)
        for (int x = 0; x <= 8 && (inside(sets[a].cells, sets[b].cells) ||
                                   inside(sets[b].cells, sets[a].cells));
             x++)
          for (int y = 0; y < 8; y++)
            for (bool across : {true, false})
              along = along ||
                      (border(sets[a].cells, x, y, across) && border(sets[b].cells, x, y, across));
    // A set inside as many others as makes it bound material (an odd
    // number: the outline, or the clockwise widest loop, bounds the sheet)
    // adds its region, any other takes away all it covers; of two sets
    // covering the same cells, the later one lies inside. The material is
    // where more sets add than take away, the sheet counting as one that
    // adds.
    for (Set &a : sets)
      for (const Set &b : sets)
        a.depth += &a != &b && inside(a.cells, b.cells) &&
                   (!inside(b.cells, a.cells) || a.first > b.first);
    double area = 0;
    std::array<bool, 64> material{};
    for (int c = 0; c < 64; c++) {
      int count = 1;
      for (const Set &s : sets) count += s.depth % 2 == 1 ? s.region[c] : -int(s.cells[c]);
      material[c] = count > 0;
      if (material[c]) area += 1.0 / 64;
    }
    // The loops given, in eighths, to say which layout failed.
    std::string layout =
        "trial " + std::to_string(trial) + (along ? ", sets along each other:" : ":");
    for (const Ring &r : rings) {
      layout += " [";
      for (const Pt &q : r)
        layout += "(" + std::to_string(std::lround(q.u * 8)) + "," +
                  std::to_string(std::lround(q.v * 8)) + ")";
      layout += "]";
    }
    CtPrim p = sheet(rings);
    const CtStatus status = CvPrimitiveCreateFacets(p, nullptr);
    if (area == 0) { // nothing is left: no facets, and no error
      EXPECT_EQ(facets_of(p), nullptr) << layout;
      EXPECT_EQ(status & CV_SEVERITY_MASK, CV_SEVERITY_WARNING) << layout;
      continue;
    }
    ASSERT_EQ(status, 0u) << layout;
    ASSERT_NE(facets_of(p), nullptr) << layout;
    faceted++;
    along_drawn += along;
    const Sides a = facing_areas(facets_of(p));
    EXPECT_NEAR(a.front, area, 1e-6) << layout;
    EXPECT_EQ(a.back, 0) << layout;
    const std::vector<Ring> facets = facet_rings(facets_of(p));
    for (int c = 0; c < 64; c++)
      EXPECT_EQ(in_facets(facets, {(c % 8 + 0.5) / 8, (c / 8 + 0.5) / 8}), material[c])
          << layout << ", cell " << c % 8 << ", " << c / 8;
  }
  EXPECT_GT(faceted, 25);
  EXPECT_GT(shared, 20);
  EXPECT_GT(along_drawn, 20);
}

// Loops whose points settle a hair apart (the jitter of points given on a
// lattice, on other loops' sides, or around a centre): a region of a cell
// may then hold two points at one place, one after the other, on the line
// along which it is split into monotone pieces. The faceting gives back
// each segment it made once, so the segments made after it are distinct:
// each keeps the point it was given.
TEST_F(TrimmedSheet, PointsSettledAHairApartLeaveTheSegmentPoolSound) {
  const std::vector<Ring> rings = {
      {{0.5624999971944864, 0.56249999733184364}, {0, 0.5625}, {0, 0.1875}, {0.5625, 0.1875}},
      {{0.40625000167563002, 0.025120238853152441},
       {0.21874999825907432, 0.025120235225990106},
       {0.12500000174412867, 0.18749999985001509},
       {0.21875000000000006, 0.34987976320958225},
       {0.40625000060759203, 0.34987976167768042},
       {0.5, 0.1875}},
      {{0, 0.5625}, {0, 0.5625}, {5.6703618342349291e-10, 0.18750000274847634}},
      {{0.37499999984019433, 0.50000000193880523},
       {0.2808724504646834, 0.69545787061700748},
       {0.069369766510921416, 0.74373197804545588},
       {-0.10024221697560476, 0.60847093477938952},
       {-0.10024221697560479, 0.39152906522061048},
       {0.069369768714735811, 0.25626801998793958},
       {0.28087245150756085, 0.3045421322558548}},
      {{0.31249999841058046, 0.87499999797689065},
       {0.15625000000000003, 1.1456329386826369},
       {-0.15624999959925343, 1.1456329373687766},
       {-0.31249999900686093, 0.87499999915214888},
       {-0.15624999707687359, 0.60436706278024155},
       {0.15625000138022896, 0.60436706430810372}}};
  CtPrim p = sheet(rings);
  ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
  ASSERT_NE(facets_of(p), nullptr);
  // Enough segments to go round every block the pool ever held.
  constexpr int kMade = 20000;
  std::vector<CtSegment> made;
  for (int i = 0; i < kMade; i++) {
    const CtDouble uv[2] = {i * 0.5, -i * 0.25};
    made.push_back(CvSegmentCreate(uv, nullptr, nullptr));
    ASSERT_NE(made.back(), nullptr);
  }
  int moved = 0;
  for (int i = 0; i < kMade; i++) moved += made[i]->u != i * 0.5 || made[i]->v != -i * 0.25;
  for (CtSegment s : made) CvSegmentDestroy(s, nullptr);
  EXPECT_EQ(moved, 0) << "segments handed out twice";
}

// ---- outlines inside the sheet, slanted or turned, with holes across them

// A closed quadratic B-spline through the rectangle [0, 1] of its
// parameter, its control points (the last the first again) and knots.
struct Spline {
  std::vector<Pt> control; // the last equals the first
  std::vector<double> knots;
  // The curve at t by de Boor's scheme.
  Pt at(double t) const {
    const int k = 3, n = static_cast<int>(control.size());
    int span = k - 1;
    while (span < n - 1 && knots[span + 1] <= t) span++;
    Pt d[3];
    for (int j = 0; j < k; j++) d[j] = control[span - k + 1 + j];
    for (int r = 1; r < k; r++)
      for (int j = k - 1; j >= r; j--) {
        const int i = span - k + 1 + j;
        const double a = (t - knots[i]) / (knots[i + k - r] - knots[i]);
        d[j] = {(1 - a) * d[j - 1].u + a * d[j].u, (1 - a) * d[j - 1].v + a * d[j].v};
      }
    return d[k - 1];
  }
};

// A closed quadratic B-spline about the ring given (its control polygon):
// the curve rounds the ring's corners. The closing control point given
// three times ends it with a side of no length.
Spline spline_about(const Ring &ring, bool closing_thrice = false) {
  Spline s;
  s.control = ring;
  s.control.insert(s.control.end(), closing_thrice ? 3 : 1, ring[0]);
  const int n = static_cast<int>(s.control.size());
  s.knots = {0, 0, 0};
  for (int i = 1; i <= n - 3; i++) s.knots.push_back(double(i) / (n - 2));
  s.knots.insert(s.knots.end(), {1, 1, 1});
  return s;
}

// A trim of the sheet: straight rings, and B-spline loops.
struct Layout {
  std::vector<Ring> rings;
  std::vector<Spline> splines;
  std::vector<bool> hole; // per ring, then per spline: taken away
};

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
constexpr double kClipScale = 1e9;

// The ring counter-clockwise, whichever way it was given.
Path clip_path(const Ring &r) {
  Path p;
  for (const Pt &q : r)
    p.push_back(IntPoint(std::llround(q.u * kClipScale), std::llround(q.v * kClipScale)));
  if (!ClipperLib::Orientation(p)) ClipperLib::ReversePath(p);
  return p;
}

// The material of a layout by the polygon clipper: the outlines' union
// less the holes' union; B-splines flattened to 1 024 points.
Paths reference_material(const Layout &l) {
  Paths outlines, holes;
  size_t k = 0;
  for (const Ring &r : l.rings) (l.hole[k++] ? holes : outlines).push_back(clip_path(r));
  for (const Spline &s : l.splines) {
    Ring flat;
    for (int i = 0; i < 1024; i++) flat.push_back(s.at(i / 1024.0));
    (l.hole[k++] ? holes : outlines).push_back(clip_path(flat));
  }
  Paths joined, out;
  ClipperLib::Clipper c;
  c.AddPaths(outlines, ClipperLib::ptSubject, true);
  c.Execute(ClipperLib::ctUnion, joined, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::Clipper d;
  d.AddPaths(joined, ClipperLib::ptSubject, true);
  d.AddPaths(holes, ClipperLib::ptClip, true);
  d.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

double clip_area(const Paths &p) {
  double a = 0;
  for (const Path &q : p) a += ClipperLib::Area(q);
  return a / (kClipScale * kClipScale);
}

bool clip_inside(const Paths &region, Pt x) {
  const IntPoint q(std::llround(x.u * kClipScale), std::llround(x.v * kClipScale));
  int winding = 0;
  for (const Path &p : region)
    if (ClipperLib::PointInPolygon(q, p) != 0) winding += ClipperLib::Orientation(p) ? 1 : -1;
  return winding > 0;
}

double distance_to(const Paths &region, Pt x) {
  double best = HUGE_VAL;
  for (const Path &p : region)
    for (size_t k = 0; k < p.size(); k++) {
      const Pt a = {p[k].X / kClipScale, p[k].Y / kClipScale};
      const Pt b = {p[(k + 1) % p.size()].X / kClipScale, p[(k + 1) % p.size()].Y / kClipScale};
      const double dx = b.u - a.u, dy = b.v - a.v, len2 = dx * dx + dy * dy;
      const double t =
          len2 > 0 ? std::clamp(((x.u - a.u) * dx + (x.v - a.v) * dy) / len2, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(x.u - a.u - t * dx, x.v - a.v - t * dy));
    }
  return best;
}

Pt along(Pt a, Pt b, double t) { return {a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)}; }

// The ring given, run the other way from its k-th point.
Ring reversed_from(Ring r, size_t k) {
  std::reverse(r.begin(), r.end());
  std::rotate(r.begin(), r.begin() + static_cast<long>(k % r.size()), r.end());
  return r;
}

// A square of side s about c turned by a, counter-clockwise or not.
Ring turned_square(Pt c, double s, double a, bool ccw) {
  Ring r;
  for (int k = 0; k < 4; k++) {
    const double b = a + std::numbers::pi / 2 * k + std::numbers::pi / 4;
    r.push_back({c.u + s / std::sqrt(2.0) * std::cos(b), c.v + s / std::sqrt(2.0) * std::sin(b)});
  }
  if (!ccw) std::reverse(r.begin(), r.end());
  return r;
}

// A jagged circle of n points about the middle of the sheet (radius 0.3
// to 0.45), counter-clockwise, with five small diamond holes in
// [0.4, 0.6]^2 that may cross each other: many pieces of the outline cross
// each cell about them.
Layout jagged_outline_with_diamonds(std::mt19937 &rng, int n) {
  std::uniform_real_distribution<double> unit(0, 1);
  Layout l;
  Ring outline;
  for (int i = 0; i < n; i++) {
    const double t = 2 * std::numbers::pi * i / n, r = 0.3 + 0.15 * unit(rng);
    outline.push_back({0.5 + r * std::cos(t), 0.5 + r * std::sin(t)});
  }
  l.rings.push_back(outline);
  l.hole.push_back(false);
  for (int h = 0; h < 5; h++) {
    const double cu = 0.4 + 0.2 * unit(rng), cv = 0.4 + 0.2 * unit(rng), q = 0.02;
    l.rings.push_back({{cu, cv - q}, {cu - q, cv}, {cu, cv + q}, {cu + q, cv}});
    l.hole.push_back(true);
  }
  return l;
}

enum class Outline { kInner, kSlanted, kTurned };
enum class Hole {
  kAcross,
  kAlongSide,
  kCornerOnSide,
  kReversed,
  kSharingASide,
  kAcrossTwo,
  kInsideTwice,    // a hole inside given twice, the same way or not
  kOutlineTwice,   // the outline given twice, with a hole inside
  kRepeatedPoints, // a hole inside with its closing and a middle point repeated
  kSliverBeside,   // a thin triangle under the tolerance beside the outline
  kUnderTolerance, // no outline but a thin triangle or a small square
  kCount
};

// Outlines of three kinds (a rectangle inside the sheet, a quadrilateral
// with slanted sides, a square turned by any angle), each with holes of
// six kinds (across a side, along part of a side inside, a corner on a
// side, the outline itself reversed, two holes sharing a slanted side, a
// hole across a side and across another hole), seeded, given clockwise
// from random start points: the front-facing area is that of the polygon
// clipper's outline less holes, points well inside or outside it are in
// the facets or not (a hole with a corner on the outline's side, meeting
// it at a point, included: it was refused), or (the outline reversed)
// nothing is left and the run says so. The same
// with B-spline loops across or about the outline. Trim data as files
// hold it: a hole inside given twice (the same way or not: it counts
// once, where each copy took the other for an island), the outline given
// twice (it counts once, where nothing was left), a hole whose closing
// point and a middle point come twice (where the face was refused), a
// thin triangle 1e-9 to 5e-6 wide along the outline's side, outside it,
// which settles under the point tolerance to a line (it leaves nothing,
// where it took half the sheet), and such a triangle or a square 1e-6 on
// a side as the only loop: no material, and the run says the loops lie
// under the tolerance (612), where the whole sheet was drawn. A B-spline
// hole whose closing control point comes three times (a side of no
// length) is taken as the curve. Jagged outlines of 1 000 to 1 400 points
// about small holes crossing each other (cells crossed by many pieces of
// the loops) keep their area too.
TEST_F(TrimmedSheet, HolesAcrossInnerSlantedAndTurnedOutlinesTakeAwayFromThem) {
  cvtest::install_recorder();
  std::mt19937 rng(106);
  std::uniform_real_distribution<double> unit(0, 1);
  int checked = 0, touching = 0, emptied = 0, splined = 0, settled = 0, crossed = 0;
  const int kinds = static_cast<int>(Hole::kCount), straight = 3 * kinds * 7;
  std::uniform_real_distribution<double> exponent(-9, std::log10(5e-6));
  for (int trial = 0; trial < straight + 24 + 5; trial++) {
    const bool jagged = trial >= straight + 24;
    const bool spline = trial >= straight && !jagged;
    const auto shape = static_cast<Outline>(trial % 3);
    const auto kind = spline   ? (trial % 2 ? Hole::kAcross : Hole::kAcrossTwo)
                      : jagged ? Hole::kAcross
                               : static_cast<Hole>((trial / 3) % kinds);
    // The outline, counter-clockwise.
    Ring outline;
    const Pt c = {0.5 + 0.06 * (unit(rng) - 0.5), 0.5 + 0.06 * (unit(rng) - 0.5)};
    const double s = 0.45 + 0.15 * unit(rng);
    if (shape == Outline::kInner) {
      outline = {{c.u - s / 2, c.v - s / 2},
                 {c.u + s / 2, c.v - s / 2},
                 {c.u + s / 2, c.v + s / 2},
                 {c.u - s / 2, c.v + s / 2}};
    } else if (shape == Outline::kSlanted) {
      const double lean = 0.1 + 0.2 * unit(rng), top = 0.05 * (unit(rng) - 0.5);
      outline = {{c.u - s / 2, c.v - s / 2},
                 {c.u + s / 2 - lean / 2, c.v - s / 2},
                 {c.u + s / 2 + lean / 2, c.v + s / 2 + top},
                 {c.u - s / 2 + lean, c.v + s / 2}};
    } else {
      outline = turned_square(c, s, 2 * std::numbers::pi * unit(rng), true);
    }
    // A side of the outline, and the point t along it.
    const size_t side = rng() % 4;
    const Pt a = outline[side], b = outline[(side + 1) % 4];
    const double len = std::hypot(b.u - a.u, b.v - a.v);
    const Pt in = {-(b.v - a.v) / len, (b.u - a.u) / len}; // inward: the outline runs ccw
    auto off = [&](Pt p, double d) { return Pt{p.u + d * in.u, p.v + d * in.v}; };
    const double t = 0.3 + 0.4 * unit(rng), w = 0.1 + 0.1 * unit(rng);
    const double angle = std::atan2(b.v - a.v, b.u - a.u);
    Layout l;
    l.rings.push_back(turned(outline, rng() % 4, false));
    l.hole.push_back(false);
    auto add_hole = [&](Ring r) {
      l.rings.push_back(turned(r, rng() % r.size(), false));
      l.hole.push_back(true);
    };
    bool nothing = false, under = false;
    // A hole inside the outline, clear of its sides; a thin triangle
    // outside along the side, its third corner within the point tolerance
    // of the second.
    const Ring inside = turned_square(c, s / 3, 2 * std::numbers::pi * unit(rng), false);
    const double thin = std::pow(10.0, exponent(rng));
    const Pt p0 = off(along(a, b, 0.2), -0.03), p1 = off(along(a, b, 0.8), -0.03);
    const Ring sliver = {p0, p1, off(p1, thin)};
    const Ring across = turned_square(off(along(a, b, t), 0.02 * (unit(rng) - 0.5)), w,
                                      angle + 0.6 * (unit(rng) - 0.5), false);
    switch (kind) {
    case Hole::kAcross: add_hole(across); break;
    case Hole::kAlongSide: {
      const Pt p = along(a, b, t - 0.15), q = along(a, b, t + 0.1);
      add_hole({p, off(p, w), off(q, w), q});
      break;
    }
    case Hole::kCornerOnSide: { // meets the outline at a point: drawn, where it was refused
      const Pt p = along(a, b, t);
      add_hole({p, off(along(a, b, t - 0.1), w / 2), off(p, w), off(along(a, b, t + 0.1), w / 2)});
      touching++;
      break;
    }
    case Hole::kReversed:
      add_hole(reversed_from(outline, rng() % 4));
      nothing = true;
      break;
    case Hole::kSharingASide: {
      const Pt p = off(along(a, b, t - 0.2), 0.05), q = off(along(a, b, t + 0.15), 0.05);
      const Pt p2 = off(p, w), q2 = off(q, w);
      // The shared side p2 - q2 runs as the first hole's and the second's.
      add_hole({p, p2, q2, q});
      add_hole({p2, off(p2, w), off(q2, w), q2});
      break;
    }
    case Hole::kAcrossTwo:
      if (!spline) {
        add_hole(across);
        add_hole(turned_square(off(along(a, b, t), w / 2 + 0.03), w, unit(rng), false));
      }
      break;
    case Hole::kInsideTwice:
      add_hole(inside);
      add_hole(trial % 2 ? reversed_from(inside, rng() % 4) : inside);
      break;
    case Hole::kOutlineTwice:
      l.rings.push_back(turned(outline, rng() % 4, false));
      l.hole.push_back(false);
      add_hole(inside);
      break;
    case Hole::kRepeatedPoints: {
      Ring r = turned(inside, rng() % 4, false);
      r.insert(r.begin() + 2, r[2]);
      r.push_back(r[0]); // with the closing point the sheet adds: three times
      l.rings.push_back(r);
      l.hole.push_back(true);
      break;
    }
    case Hole::kSliverBeside: // settles to nothing: the reference leaves it out
      break;
    case Hole::kUnderTolerance:
      l.rings.clear();
      l.hole.clear();
      under = true;
      break;
    case Hole::kCount: break;
    }
    if (spline) {
      // A rounded hole across the side, or the outline itself rounded
      // with a straight hole across it.
      if (kind == Hole::kAcross) {
        l.splines.push_back(spline_about(across, trial % 4 == 1));
        l.hole.push_back(true);
      } else {
        l.splines.push_back(spline_about(l.rings[0]));
        l.hole.push_back(false);
        l.rings[0] = across; // flags: the rings' first, then the splines'
        l.hole[0] = true;
      }
    }
    if (jagged) {
      l = jagged_outline_with_diamonds(rng, 1000 + 100 * (trial - straight - 24));
      nothing = under = false;
      // Diamonds cross when their middles are nearer than their width.
      bool cross = false;
      for (size_t i = 1; i < l.rings.size(); i++)
        for (size_t k = i + 1; k < l.rings.size(); k++)
          cross = cross || std::fabs(l.rings[i][0].u - l.rings[k][0].u) +
                                   std::fabs(l.rings[i][0].v - l.rings[k][0].v) <
                               0.04;
      crossed += cross;
    }
    // The sheet, trimmed by straight rings and then B-spline loops.
    const CtDouble corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    CtPrim p = keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, corners));
    std::vector<CtNat32> counts;
    std::vector<CtDouble> points;
    std::vector<Ring> given = l.rings;
    if (kind == Hole::kSliverBeside || (under && trial % 2))
      given.push_back(turned(sliver, rng() % 3, false));
    else if (under)
      given.push_back(turned_square(c, 1e-6, unit(rng), true));
    for (const Ring &r : given) {
      counts.push_back(static_cast<CtNat32>(r.size() + 1));
      for (size_t k = 0; k <= r.size(); k++)
        points.insert(points.end(), {r[k % r.size()].u, r[k % r.size()].v});
    }
    ASSERT_EQ(CvPrimitiveLinearTrimming(p, static_cast<CtNat32>(given.size()), counts.data(),
                                        points.data()),
              0u);
    for (const Spline &sp : l.splines) {
      const CtNat32 one = 1, n = static_cast<CtNat32>(sp.control.size()), k = 3;
      const CtDouble t0 = 0, t1 = 1;
      std::vector<CtDouble> cp;
      for (const Pt &q : sp.control) cp.insert(cp.end(), {q.u, q.v});
      ASSERT_EQ(CvPrimitiveBSplineTrimming(p, CV_FALSE, 1, &one, &n, &k, sp.knots.data(), &t0, &t1,
                                           cp.data()),
                0u);
    }
    // B-spline loops are cut finely, so that their chords keep the area.
    if (spline) {
      CtFacetRefinement fine = CvFacetRefinementCreate();
      CtData d;
      CvDataSetDouble(&d, 0.0);
      CvFacetRefinementSetCriterion(fine, CV_FACET_CRIT_IMAGE_FLATNESS, &d);
      CvDataSetDouble(&d, 1e-5);
      CvFacetRefinementSetCriterion(fine, CV_FACET_CRIT_WORLD_FLATNESS, &d);
      ASSERT_EQ(CvPrimitiveSetFacetRefinement(p, fine), 0u);
      CvFacetRefinementDestroy(fine);
    } else {
      refine(p, 0.01);
    }
    cvtest::clear_log();
    const CtStatus status = CvPrimitiveCreateFacets(p, nullptr);
    const std::vector<CtInt32> said = cvtest::numbers();
    auto posted = [&](CtInt32 m) { return std::find(said.begin(), said.end(), m) != said.end(); };
    const std::string what = "trial " + std::to_string(trial) + ", outline " +
                             std::to_string(static_cast<int>(shape)) + ", holes " +
                             std::to_string(static_cast<int>(kind));
    if (nothing) {
      EXPECT_EQ(facets_of(p), nullptr) << what;
      EXPECT_EQ(status & CV_SEVERITY_MASK, CV_SEVERITY_WARNING) << what;
      EXPECT_TRUE(posted(613)) << what;
      emptied++;
      continue;
    }
    if (under) {
      EXPECT_EQ(facets_of(p), nullptr) << what;
      EXPECT_NE(status & CV_STATUS_FAILED, 0u) << what;
      EXPECT_TRUE(posted(612)) << what;
      settled++;
      continue;
    }
    ASSERT_EQ(status, 0u) << what;
    ASSERT_NE(facets_of(p), nullptr) << what;
    const Paths material = reference_material(l);
    const double area = clip_area(material);
    const Sides got = facing_areas(facets_of(p));
    // The facets' corners are floats: a jagged outline's long perimeter
    // moves the area by a few in a million.
    EXPECT_NEAR(got.front, area, spline ? 5e-5 : jagged ? 5e-6 : 1e-6) << what;
    EXPECT_EQ(got.back, 0) << what;
    // Points well inside or outside the material.
    const std::vector<Ring> facets = facet_rings(facets_of(p));
    int wrong = 0;
    for (int k = 0; k < 200; k++) {
      const Pt x = {unit(rng), unit(rng)};
      if (distance_to(material, x) < 2e-3) continue;
      wrong += in_facets(facets, x) != clip_inside(material, x);
    }
    EXPECT_EQ(wrong, 0) << what;
    checked++;
    splined += spline;
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(splined, 20);
  EXPECT_GT(crossed, 0);
  EXPECT_GT(touching, 15);
  EXPECT_GT(emptied, 15);
  EXPECT_GT(settled, 15);
}

// A net whose points are all one point has no facet with any area: the
// run fails and says why (diagnostic 619), for bi-linear and bi-cubic
// nets, rational or not, wherever the point lies; a net spread apart
// beside it is faceted.
TEST_F(PatchFacets, ANetOfOnePointFailsAndSaysWhy) {
  cvtest::install_recorder();
  std::mt19937 rng(9604);
  std::uniform_real_distribution<double> at(-100, 100), weight(0.5, 2);
  for (int trial = 0; trial < 8; trial++) {
    const bool rational = trial % 2 == 1;
    const double q[3] = {at(rng), at(rng), at(rng)};
    std::vector<CtDouble> same, spread;
    for (int i = 0; i < 16; i++) {
      const double w = rational ? weight(rng) : 1;
      for (int k = 0; k < 3; k++) same.push_back(q[k] * w);
      const double apart[3] = {q[0] + i % 4, q[1] + i / 4, q[2]};
      for (int k = 0; k < 3; k++) spread.push_back(apart[k] * w);
      if (rational) same.push_back(w), spread.push_back(w);
    }
    for (bool cubic : {false, true}) {
      // A bi-linear net takes the corners of the 4 x 4 grid (its first
      // four points lie on a line, whose facets have no area).
      auto make = [&](const std::vector<CtDouble> &pts) {
        const size_t d = rational ? 4 : 3;
        std::vector<CtDouble> corners;
        for (size_t i : {0, 3, 12, 15})
          corners.insert(corners.end(), pts.begin() + static_cast<long>(i * d),
                         pts.begin() + static_cast<long>((i + 1) * d));
        return keep(cubic ? CvPrimitiveCreateBiCubicPatch(rational, pts.data())
                          : CvPrimitiveCreateBiLinearPatch(rational, corners.data()));
      };
      CtPrim point = make(same), sheet = make(spread);
      ASSERT_NE(point, nullptr);
      ASSERT_NE(sheet, nullptr);
      refine(point, 0.01);
      refine(sheet, 0.01);
      const size_t before = cvtest::numbers().size();
      const CtStatus status = CvPrimitiveCreateFacets(point, nullptr);
      EXPECT_NE(status & CV_STATUS_FAILED, 0u) << trial << " " << cubic;
      EXPECT_EQ(status & CV_SEVERITY_MASK, CV_SEVERITY_ERROR) << trial << " " << cubic;
      EXPECT_EQ(facets_of(point), nullptr);
      const std::vector<CtInt32> n = cvtest::numbers();
      EXPECT_EQ(std::vector<CtInt32>(n.begin() + static_cast<long>(before), n.end()),
                std::vector<CtInt32>{619})
          << trial << " " << cubic;
      EXPECT_EQ(CvPrimitiveCreateFacets(sheet, nullptr), 0u) << trial << " " << cubic;
      EXPECT_NE(facets_of(sheet), nullptr);
    }
  }
}

// A net with area whose facets' corners the point tolerance takes for one
// point (a strip thinner than the tolerance, a unit square far from the
// origin) fails as well, but says that its facets lie under the tolerance
// (612), not that they have no area; the same net wider, or nearer the
// origin, is faceted. Seeded widths and distances, each along a seeded
// direction.
TEST_F(PatchFacets, ANetUnderThePointToleranceFailsAndSaysSo) {
  cvtest::install_recorder();
  std::mt19937 rng(9612);
  std::uniform_real_distribution<double> exponent(0, 1), unit(-1, 1);
  for (int trial = 0; trial < 12; trial++) {
    const bool strip = trial % 2 == 0;
    // Under the tolerance: a width of 1e-8 .. 1e-6, or a distance of
    // 1e6 .. 1e7 along every axis; the same net above it: a width of
    // 1e-2, a distance of 10.
    const double small = std::pow(10.0, -8 + 2 * exponent(rng));
    const double far = std::pow(10.0, 6 + exponent(rng));
    const double sign[3] = {unit(rng) < 0 ? -1.0 : 1.0, unit(rng) < 0 ? -1.0 : 1.0,
                            unit(rng) < 0 ? -1.0 : 1.0};
    auto net = [&](bool under) {
      const double width = strip ? (under ? small : 1e-2) : 1;
      const double at = strip ? 0 : (under ? far : 10);
      std::vector<CtDouble> pts;
      for (int i = 0; i < 4; i++) {
        const double p[3] = {at * sign[0] + (i % 2), at * sign[1] + (i / 2) * width, at * sign[2]};
        pts.insert(pts.end(), p, p + 3);
      }
      CtPrim prim = keep(CvPrimitiveCreateBiLinearPatch(false, pts.data()));
      if (prim) refine(prim, 0.01);
      return prim;
    };
    CtPrim under = net(true), above = net(false);
    ASSERT_NE(under, nullptr);
    ASSERT_NE(above, nullptr);
    const size_t before = cvtest::numbers().size();
    const CtStatus status = CvPrimitiveCreateFacets(under, nullptr);
    EXPECT_NE(status & CV_STATUS_FAILED, 0u) << trial;
    EXPECT_EQ(facets_of(under), nullptr) << trial;
    const std::vector<CtInt32> n = cvtest::numbers();
    EXPECT_EQ(std::vector<CtInt32>(n.begin() + static_cast<long>(before), n.end()),
              std::vector<CtInt32>{612})
        << trial << (strip ? ": a strip " : ": a square at ") << (strip ? small : far);
    EXPECT_EQ(CvPrimitiveCreateFacets(above, nullptr), 0u) << trial;
    EXPECT_NE(facets_of(above), nullptr) << trial;
  }
}

// A bi-cubic Bezier mesh of n x n sub-patches over the unit square (x = u,
// y = v), random heights of amplitude a at its control points.
struct BumpyMesh {
  int n;
  std::vector<double> z; // (3n + 1)^2 heights, u fastest
  double height(double u, double v) const {
    const int m = 3 * n + 1;
    auto bern = [](double t, double b[4]) {
      const double s = 1 - t;
      b[0] = s * s * s;
      b[1] = 3 * t * s * s;
      b[2] = 3 * t * t * s;
      b[3] = t * t * t;
    };
    const int i = std::min(static_cast<int>(u * n), n - 1),
              j = std::min(static_cast<int>(v * n), n - 1);
    double bu[4], bv[4];
    bern(u * n - i, bu);
    bern(v * n - j, bv);
    double h = 0;
    for (int b = 0; b < 4; b++)
      for (int a = 0; a < 4; a++) h += bu[a] * bv[b] * z[(3 * j + b) * m + 3 * i + a];
    return h;
  }
};

BumpyMesh bumpy(int n, double a, std::mt19937 &rng) {
  std::uniform_real_distribution<double> d(-a, a);
  BumpyMesh m{n, {}};
  const int k = 3 * n + 1;
  for (int i = 0; i < k * k; i++) m.z.push_back(d(rng));
  return m;
}

// How far the facets of a bumpy mesh stray from it, measured at the same
// (x, y) against the mesh evaluated here: at the middle of every facet and
// of every facet side.
cvtest::Farthest strays(CtPrim f, const BumpyMesh &mesh) {
  return cvtest::farthest(
      f, [&](const double p[3]) { return std::fabs(p[2] - mesh.height(p[0], p[1])); });
}

class BumpyMeshFacets : public PatchFacets {
 protected:
  // The mesh as a bi-cubic mesh primitive over the unit square (x = u, y = v).
  CtPrim primitive(const BumpyMesh &mesh) {
    const int k = 3 * mesh.n + 1;
    std::vector<CtDouble> pts;
    for (int j = 0; j < k; j++)
      for (int i = 0; i < k; i++)
        pts.insert(pts.end(), {i / (k - 1.0), j / (k - 1.0), mesh.z[j * k + i]});
    return keep(CvPrimitiveCreateBiCubicMesh(CV_FALSE, k, 3, CV_FALSE, k, 3, CV_FALSE, pts.data()));
  }
  void set_max_level(CtNat32 level) {
    CtData d;
    CvDataSetNat32(&d, level);
    ASSERT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_MAX_LEVEL, &d), 0u);
  }
};

// Facet points are floats: what they round by.
constexpr double kFloatRounding = 1e-6;

// A curved patch whose surface is known apart from its parameters: a
// Bezier net of order ku x kv (u fastest) with its weights, and the
// distance of a point from the surface the net makes.
struct CurvedNet {
  const char *what;
  int ku, kv;
  std::vector<std::array<double, 4>> points; // x, y, z and the weight
  std::function<double(const double *)> distance;
};

// The saddle z = xy as a skew bi-linear patch; a bi-cubic height field over
// the unit square (x = u, y = v) of seeded random heights; a quarter
// cylinder of radius 1 as a rational Bezier patch of order 3 x 2.
std::vector<CurvedNet> curved_nets(std::mt19937 &rng) {
  std::vector<CurvedNet> nets;
  CurvedNet saddle{"saddle", 2, 2, {}, nullptr};
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 2; i++) saddle.points.push_back({double(i), double(j), double(i * j), 1});
  saddle.distance = [](const double *p) {
    return std::fabs(p[2] - p[0] * p[1]) / std::sqrt(1 + p[0] * p[0] + p[1] * p[1]);
  };
  nets.push_back(saddle);
  std::uniform_real_distribution<double> d(-0.4, 0.4);
  auto z = std::make_shared<std::array<double, 16>>();
  for (double &h : *z) h = d(rng);
  CurvedNet field{"bi-cubic field", 4, 4, {}, nullptr};
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) field.points.push_back({i / 3.0, j / 3.0, (*z)[4 * j + i], 1});
  auto height = [z](double x, double y) {
    double bu[4], bv[4];
    for (int k = 0; k < 4; k++) {
      static const double c[4] = {1, 3, 3, 1};
      bu[k] = c[k] * std::pow(x, k) * std::pow(1 - x, 3 - k);
      bv[k] = c[k] * std::pow(y, k) * std::pow(1 - y, 3 - k);
    }
    double h = 0;
    for (int j = 0; j < 4; j++)
      for (int i = 0; i < 4; i++) h += bu[i] * bv[j] * (*z)[4 * j + i];
    return h;
  };
  field.distance = [height](const double *p) {
    const double e = 1e-6, hx = (height(p[0] + e, p[1]) - height(p[0] - e, p[1])) / (2 * e),
                 hy = (height(p[0], p[1] + e) - height(p[0], p[1] - e)) / (2 * e);
    return std::fabs(p[2] - height(p[0], p[1])) / std::sqrt(1 + hx * hx + hy * hy);
  };
  nets.push_back(field);
  CurvedNet cylinder{"quarter cylinder", 3, 2, {}, nullptr};
  const double s = std::sqrt(0.5), w[3] = {1, s, 1}, xy[3][2] = {{1, 0}, {1, 1}, {0, 1}};
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 3; i++) cylinder.points.push_back({xy[i][0], xy[i][1], double(j), w[i]});
  cylinder.distance = [](const double *p) { return std::fabs(std::hypot(p[0], p[1]) - 1); };
  nets.push_back(cylinder);
  return nets;
}

// Weights of product form, a^(i / (ku - 1)) b^(j / (kv - 1)) at point (i,
// j), only reparametrise a Bezier patch: with a side, or a corner, weighing
// 1e3 to 1e10 times the opposite one, the surface is faceted as the
// unweighted one is (before its cells were halved in the even parameter,
// they were halved down to the maximum level beside the heavy side: 12 437
// facets for the saddle's 128 at 1e3, over the vertex budget at 1e5):
// without a warning, no facet without area, a similar number of facets,
// every vertex on the surface and every facet within the flatness of it.
TEST_F(PatchFacets, HeavySidesOfACurvedPatchOnlyReparametriseIt) {
  const double flatness = 0.01;
  // The sides of a cubic's facets (its cells' diagonals, checked across
  // the cell) stray a few percent past the flatness, weighted or not.
  const double kSideSlack = 1.05;
  std::mt19937 rng(1063);
  struct Heavy {
    const char *what;
    double u, v; // the exponents of a and b, of the ratio asked
  };
  const Heavy sides[] = {{"u = 1", 1, 0},  {"u = 0", -1, 0},      {"v = 1", 0, 1},
                         {"v = 0", 0, -1}, {"corner 1, 1", 1, 1}, {"corner 0, 1", -1, 1}};
  for (const CurvedNet &net : curved_nets(rng)) {
    // The net weighted ratio^(fu + fv) at the point (i, j) a fraction fu of
    // the way along u from the light side (when side u is 1; from the
    // other side when -1; 0 for an even u) and fv along v likewise.
    auto make = [&](double ratio, const Heavy &side) {
      auto f = [](double e, int i, int k) {
        return e > 0 ? i / (k - 1.0) : e < 0 ? 1 - i / (k - 1.0) : 0;
      };
      std::vector<CtDouble> h;
      for (int j = 0; j < net.kv; j++)
        for (int i = 0; i < net.ku; i++) {
          const auto &q = net.points[static_cast<size_t>(net.ku * j + i)];
          const double w = q[3] * std::pow(ratio, f(side.u, i, net.ku) + f(side.v, j, net.kv));
          h.insert(h.end(), {w * q[0], w * q[1], w * q[2], w});
        }
      CtPrim p = keep(net.ku == 2 && net.kv == 2 ? CvPrimitiveCreateBiLinearPatch(CV_TRUE, h.data())
                      : net.ku == 4 && net.kv == 4
                          ? CvPrimitiveCreateBiCubicPatch(CV_TRUE, h.data())
                          : CvPrimitiveCreateBezierPatch(CV_TRUE, static_cast<CtNat32>(net.ku),
                                                         static_cast<CtNat32>(net.kv), h.data()));
      if (p) refine(p, flatness);
      return p;
    };
    CtPrim even = make(1, {"even", 0, 0});
    ASSERT_NE(even, nullptr) << net.what;
    ASSERT_EQ(CvPrimitiveCreateFacets(even, nullptr), 0u) << net.what;
    const size_t plain = cvtest::polygons_of(facets_of(even)).size();
    ASSERT_GT(plain, 8u) << net.what << ": curved enough to be refined";
    EXPECT_LT(cvtest::farthest(facets_of(even), net.distance).side, kSideSlack * flatness);
    for (const Heavy &side : sides)
      for (double ratio : {1e3, 1e5, 1e10}) {
        SCOPED_TRACE(::testing::Message()
                     << net.what << ", " << side.what << " weighing " << ratio);
        CtPrim p = make(ratio, side);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
        const CtPrim f = facets_of(p);
        const cvtest::Farthest far = cvtest::farthest(f, net.distance);
        EXPECT_LE(far.facets, 3 * plain);
        EXPECT_GE(3 * far.facets, plain);
        EXPECT_LT(far.middle, flatness + kFloatRounding);
        EXPECT_LT(far.side, kSideSlack * flatness);
        for (const auto &q : points(f)) {
          const double at[3] = {q[0], q[1], q[2]};
          ASSERT_LT(net.distance(at), kFloatRounding) << q[0] << ", " << q[1] << ", " << q[2];
        }
        size_t flat = 0;
        for (const auto &ring : cvtest::polygons_of(f)) {
          const CtFloat *a = cvtest::field<CtFloat>(f, ring[0], CV_PROP_VERT_WORLD);
          double area = 0;
          for (size_t k = 1; k + 1 < ring.size(); k++) {
            const CtFloat *b = cvtest::field<CtFloat>(f, ring[k], CV_PROP_VERT_WORLD);
            const CtFloat *c = cvtest::field<CtFloat>(f, ring[k + 1], CV_PROP_VERT_WORLD);
            const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double g[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            area += 0.5 * std::hypot(e[1] * g[2] - e[2] * g[1], e[2] * g[0] - e[0] * g[2],
                                     e[0] * g[1] - e[1] * g[0]);
          }
          if (area < 1e-9) flat++;
        }
        EXPECT_EQ(flat, 0u) << "of " << far.facets;
      }
  }
}

// The saddle's skew bi-linear patch with weights w at its corners (0, 0),
// (1, 0), (0, 1), (1, 1). Heavy corners do not only reparametrise it: its
// points are those of the tetrahedron of its corners whose barycentric
// coordinates l satisfy l00 l11 = r l10 l01, r = w00 w11 / (w10 w01), and
// the weights move them (towards the two triangles either side of the
// diagonal P00 P11 as r grows, of P10 P01 as it shrinks).
struct SkewPatch {
  std::array<double, 4> w;
  static constexpr double kCorner[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  double ratio() const { return w[0] * w[3] / (w[1] * w[2]); }
  // The point at the log-odds x = ln(u / (1 - u)), y = ln(v / (1 - v)),
  // and its area element |dS/dx x dS/dy|: the log-odds keep the digits of
  // a parameter however near its ends.
  double element(double x, double y, double s[3]) const {
    const double bu[2] = {1 / (1 + std::exp(x)), 1 / (1 + std::exp(-x))};
    const double bv[2] = {1 / (1 + std::exp(y)), 1 / (1 + std::exp(-y))};
    double d = 0, n[3] = {0, 0, 0};
    for (int k = 0; k < 4; k++) {
      const double c = w[k] * bu[k & 1] * bv[k >> 1];
      d += c;
      for (int a = 0; a < 3; a++) n[a] += c * kCorner[k][a];
    }
    for (int a = 0; a < 3; a++) s[a] = n[a] / d;
    // dS/du = sum w (P - S) b'(u) b(v) / D; du/dx = u (1 - u).
    double sx[3] = {0, 0, 0}, sy[3] = {0, 0, 0};
    for (int k = 0; k < 4; k++)
      for (int a = 0; a < 3; a++) {
        const double q = w[k] * (kCorner[k][a] - s[a]) / d;
        sx[a] += q * ((k & 1) ? 1 : -1) * bv[k >> 1] * bu[0] * bu[1];
        sy[a] += q * ((k >> 1) ? 1 : -1) * bu[k & 1] * bv[0] * bv[1];
      }
    return std::hypot(sx[1] * sy[2] - sx[2] * sy[1], sx[2] * sy[0] - sx[0] * sy[2],
                      sx[0] * sy[1] - sx[1] * sy[0]);
  }
  // The area of the part over the log-odds square [lo, hi]^2: Gauss-Legendre
  // on panels of width two or less.
  double area(double lo, double hi) const {
    static const double node[5] = {-0.9061798459386640, -0.5384693101056831, 0, 0.5384693101056831,
                                   0.9061798459386640};
    static const double weight[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                     0.4786286704993665, 0.2369268850561891};
    const int panels = std::max(1, static_cast<int>(std::ceil((hi - lo) / 2)));
    const double h = (hi - lo) / panels;
    double sum = 0, s[3];
    for (int i = 0; i < panels; i++)
      for (int j = 0; j < panels; j++)
        for (int a = 0; a < 5; a++)
          for (int b = 0; b < 5; b++)
            sum +=
                weight[a] * weight[b] *
                element(lo + h * (i + 0.5 + 0.5 * node[a]), lo + h * (j + 0.5 + 0.5 * node[b]), s);
    return sum * h * h / 4;
  }
  // The area of the part over the triangle t of the parameters: the
  // log-odds x across the triangle's u range, broken at its corners, and y
  // across its v interval at each x.
  double area(const double t[3][2]) const {
    static const double node[3] = {-0.7745966692414834, 0, 0.7745966692414834};
    static const double weight[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    auto logit = [](double f) { return std::log(f / (1 - f)); };
    double u[3] = {t[0][0], t[1][0], t[2][0]}, sum = 0, s[3];
    std::sort(u, u + 3);
    for (int part = 0; part < 2; part++) {
      const double x0 = logit(u[part]), x1 = logit(u[part + 1]);
      const int nx = std::max(1, static_cast<int>(std::ceil((x1 - x0) / 0.5)));
      const double hx = (x1 - x0) / nx;
      for (int i = 0; i < nx; i++)
        for (int a = 0; a < 3; a++) {
          const double x = x0 + hx * (i + 0.5 + 0.5 * node[a]), at = 1 / (1 + std::exp(-x));
          double lo = 1, hi = 0;
          for (int e = 0; e < 3; e++) {
            const double *p = t[e], *q = t[(e + 1) % 3];
            if (p[0] == q[0] || (at - p[0]) * (at - q[0]) > 0) continue;
            const double v = p[1] + (at - p[0]) / (q[0] - p[0]) * (q[1] - p[1]);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
          if (!(hi > lo)) continue;
          const double y0 = logit(lo), y1 = logit(hi);
          const int ny = std::max(1, static_cast<int>(std::ceil((y1 - y0) / 0.5)));
          const double hy = (y1 - y0) / ny;
          double inner = 0;
          for (int j = 0; j < ny; j++)
            for (int b = 0; b < 3; b++)
              inner += weight[b] * element(x, y0 + hy * (j + 0.5 + 0.5 * node[b]), s);
          sum += weight[a] * inner * hy / 2 * hx / 2;
        }
    }
    return sum;
  }
  // How far p lies from the surface, at most: the nearest root of the
  // surface's equation l00 l11 - r l10 l01 = 0 (a quadratic in p) along
  // the residual's gradient, the axes and their diagonals (along the
  // gradient alone, a point between the two sheets near P00 P11 that a
  // large r makes would seem far); infinite outside the tetrahedron.
  double distance(const double p[3]) const {
    const double l00 = 1 - p[0] - p[1] + p[2], l10 = p[0] - p[2], l01 = p[1] - p[2], l11 = p[2];
    if (std::min({l00, l10, l01, l11}) < -1e-6) return INFINITY;
    const double r = ratio(), f = l00 * l11 - r * l10 * l01;
    // The gradients of l00, l10, l01 and l11 are (-1, -1, 1), (1, 0, -1),
    // (0, 1, -1) and (0, 0, 1).
    const double g[3] = {-l11 - r * l01, -l11 - r * l10, l11 + l00 + r * (l01 + l10)};
    std::vector<std::array<double, 3>> ways = {{g[0], g[1], g[2]}};
    for (int x = -1; x <= 1; x++)
      for (int y = -1; y <= 1; y++)
        for (int z = 0; z <= 1; z++)
          if (z || y > 0 || (y == 0 && x > 0)) ways.push_back({double(x), double(y), double(z)});
    double best = INFINITY;
    for (auto d : ways) {
      const double l = std::hypot(d[0], d[1], d[2]);
      if (!(l > 0)) continue;
      for (double &c : d) c /= l;
      const double d00 = -d[0] - d[1] + d[2], d10 = d[0] - d[2], d01 = d[1] - d[2], d11 = d[2];
      // f + b s + a s^2 = 0.
      const double a = d00 * d11 - r * d10 * d01,
                   b = l00 * d11 + l11 * d00 - r * (l10 * d01 + l01 * d10);
      if (std::fabs(a) <= 1e-12 * std::fabs(b)) {
        if (b != 0) best = std::min(best, std::fabs(f / b));
        continue;
      }
      const double disc = b * b - 4 * a * f;
      if (disc < 0) continue;
      const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
      if (q != 0) best = std::min({best, std::fabs(q / a), std::fabs(f / q)});
    }
    return best;
  }
};

// Corners of a skew patch weighing 1e5 to 1e20 times the others, in every
// layout (opposite corners, one, each of the four sides, three, seeded
// weights log-uniform up to as much at every corner, and a seeded side
// whose corners weigh from 1e5 to as much), the patch whole, with a hole
// in the middle of its parameters, with a seeded thin slanted triangle
// for a hole, or with a hole beside corner 3 reaching 1e-12 from its
// sides: the facets are made without a warning, far under the vertex
// budget, their area within 0.2% of the surface's (integrated here from
// its rational map, less the hole's), every vertex on the surface, every
// facet within the flatness of it and facing as the surface does (up,
// as u and v turn), and few without area. Before a direction whose
// parameter crowds towards its far end was faceted from that end, the
// sides through corner 0 (crowding the surface towards u or v = 1, where
// the doubles are 1.1e-16 apart) weighing 1e15 and 1e20 stopped at the
// maximum level (616) with 13 000 facets, where the sides through corner
// 3 (crowding towards 0) took the unweighted surface's. Before cells whose sides crowd unlike each
// other were split where the surface halves them, opposite corners of 1e5
// to 1e20 took 2 000 facets and more, the maximum level stopped the
// refinement (616) and from 1e10 most facets had no area (2 096 of 2 098
// at 1e15); with a hole, one side of 1e5 took 7 154 facets folding over
// each other, 4% more area than the surface's. Before the trim cover
// worked in the log-odds of a parameter crowding that far, a hole beside
// one heavy side of 1e10 to 1e20 took 2 000 to 8 400 facets folding over
// each other (2.4% to 4.3% more area), and one heavy corner of 1e10 and up
// (seeded corners of 1e15) stopped at the maximum level (616): the cells
// the crowded part needs were narrower than the cover tells apart. Before
// slanted trim chords were made to follow their image in the log-odds, a
// thin triangle could turn inside out there and the face was left out
// (612, seeded corners of 1e20); before a leaf whose trim points stray from
// its corners' blend was split, such a triangle beside one side of 1e20
// (a slit along that side's edge) took 1% more area. Before a crossed
// leaf's region on such a face was triangulated across its surface points
// where the cover's parameters fold it, three corners of 1e10 and 1e20
// with a slanted hole left two facets of 2e-8 to 1e-6 facing down: fans
// between points of one trim chord, which bends one way in the log-odds
// and the other on the surface.
TEST_F(PatchFacets, HeavyCornersOfASkewPatchKeepItsArea) {
  const double flatness = 0.01, hole = 0.3, kBeside[2] = {0.9, 1 - 1e-12};
  const double odds = std::log(hole / (1 - hole));
  cvtest::install_recorder();
  std::mt19937 rng(1064), holes(1065);
  std::uniform_real_distribution<double> exponent(0, 1), corner(0.05, 0.95);
  CtProp wanted[] = {CV_PROP_VERT_PARAMETRICCOORDS, CV_PROP_VERT_PARAMETRICDERIVS,
                     CV_PROP_VERT_NORMAL};
  const CtContents with = CvContentsMatch(3, wanted);
  for (double heavy : {1e5, 1e10, 1e15, 1e20}) {
    const double seeded[4] = {std::pow(heavy, exponent(rng)), std::pow(heavy, exponent(rng)),
                              std::pow(heavy, exponent(rng)), std::pow(heavy, exponent(rng))};
    // A seeded side (its corners k and k ^ 1 or k ^ 2) weighing 1e5 to heavy.
    std::array<double, 4> side = {1, 1, 1, 1};
    {
      const int k = static_cast<int>(4 * exponent(rng)) & 3,
                other = k ^ (exponent(rng) < 0.5 ? 1 : 2);
      for (int c : {k, other}) side[c] = 1e5 * std::pow(heavy / 1e5, exponent(rng));
    }
    const struct Layout {
      const char *what;
      SkewPatch patch;
    } layouts[] = {{"opposite corners", {{heavy, 1, 1, heavy}}},
                   {"one corner", {{1, 1, 1, heavy}}},
                   {"side 1-3", {{1, heavy, 1, heavy}}},
                   {"side 0-1", {{heavy, heavy, 1, 1}}},
                   {"side 0-2", {{heavy, 1, heavy, 1}}},
                   {"side 2-3", {{1, 1, heavy, heavy}}},
                   {"seeded side", {side}},
                   {"three corners", {{heavy, heavy, heavy, 1}}},
                   {"seeded corners", {{seeded[0], seeded[1], seeded[2], seeded[3]}}}};
    for (const Layout &l : layouts) {
      const SkewPatch &s = l.patch;
      const double whole = s.area(-80, 80), cut = s.area(odds, -odds);
      // A hole [0.9, 1 - 1e-12]^2 beside corner 3, reaching into where the
      // sides through corner 0 crowd the surface.
      const double beside =
          s.area(std::log(kBeside[0] / (1 - kBeside[0])), std::log(kBeside[1] / (1 - kBeside[1])));
      // A seeded thin triangle, clockwise: its third corner a few
      // hundredths off the side between the others (where a straight side
      // in another parameter would turn it inside out).
      double tri[3][2];
      for (int k = 0; k < 2; k++)
        for (double &c : tri[k]) c = corner(holes);
      {
        const double d[2] = {tri[1][0] - tri[0][0], tri[1][1] - tri[0][1]};
        const double f = 0.3 + 0.4 * exponent(holes), off = 0.03 / std::hypot(d[0], d[1]);
        tri[2][0] = tri[0][0] + f * d[0] - off * d[1];
        tri[2][1] = tri[0][1] + f * d[1] + off * d[0];
      }
      if ((tri[1][0] - tri[0][0]) * (tri[2][1] - tri[0][1]) >
          (tri[1][1] - tri[0][1]) * (tri[2][0] - tri[0][0]))
        std::swap(tri[1], tri[2]);
      for (int trimmed = 0; trimmed < 4; trimmed++) {
        SCOPED_TRACE(::testing::Message() << l.what << " weighing " << heavy
                                          << (trimmed == 1   ? ", a hole in the middle"
                                              : trimmed == 2 ? ", a slanted hole"
                                              : trimmed == 3 ? ", a hole beside corner 3"
                                                             : ""));
        std::vector<CtDouble> h;
        for (int k = 0; k < 4; k++)
          for (int a = 0; a < 4; a++) h.push_back(s.w[k] * (a < 3 ? SkewPatch::kCorner[k][a] : 1));
        CtPrim p = keep(CvPrimitiveCreateBiLinearPatch(CV_TRUE, h.data()));
        ASSERT_NE(p, nullptr);
        if (trimmed == 1) {
          const CtNat32 count = 5;
          const CtDouble ring[] = {hole,     hole,     hole, 1 - hole, 1 - hole,
                                   1 - hole, 1 - hole, hole, hole,     hole};
          ASSERT_EQ(CvPrimitiveLinearTrimming(p, 1, &count, ring), 0u);
        } else if (trimmed == 2) {
          const CtNat32 count = 4;
          const CtDouble ring[] = {tri[0][0], tri[0][1], tri[1][0], tri[1][1],
                                   tri[2][0], tri[2][1], tri[0][0], tri[0][1]};
          ASSERT_EQ(CvPrimitiveLinearTrimming(p, 1, &count, ring), 0u);
        } else if (trimmed == 3) {
          const CtNat32 count = 5;
          const CtDouble a = kBeside[0], b = kBeside[1];
          const CtDouble ring[] = {a, a, a, b, b, b, b, a, a, a};
          ASSERT_EQ(CvPrimitiveLinearTrimming(p, 1, &count, ring), 0u);
        }
        refine(p, flatness);
        const size_t before = cvtest::numbers().size();
        const CtStatus status = CvPrimitiveCreateFacets(p, nullptr);
        const std::vector<CtInt32> n = cvtest::numbers();
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(std::vector<CtInt32>(n.begin() + static_cast<long>(before), n.end()),
                  std::vector<CtInt32>{});
        const CtPrim f = facets_of(p);
        ASSERT_NE(f, nullptr);
        const cvtest::Farthest far =
            cvtest::farthest(f, [&](const double *q) { return s.distance(q); });
        EXPECT_LT(far.middle, flatness + kFloatRounding);
        EXPECT_LT(far.side, flatness + kFloatRounding);
        EXPECT_LT(far.facets, 2500u);
        double worst = 0;
        for (const auto &q : points(f)) {
          const double at[3] = {q[0], q[1], q[2]};
          worst = std::max(worst, s.distance(at));
        }
        EXPECT_LT(worst, kFloatRounding);
        size_t flat = 0, back = 0;
        double area = 0;
        for (const auto &ring : cvtest::polygons_of(f)) {
          const CtFloat *a = cvtest::field<CtFloat>(f, ring[0], CV_PROP_VERT_WORLD);
          double facet = 0, up = 0;
          for (size_t k = 1; k + 1 < ring.size(); k++) {
            const CtFloat *b = cvtest::field<CtFloat>(f, ring[k], CV_PROP_VERT_WORLD);
            const CtFloat *c = cvtest::field<CtFloat>(f, ring[k + 1], CV_PROP_VERT_WORLD);
            const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double g[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            facet += 0.5 * std::hypot(e[1] * g[2] - e[2] * g[1], e[2] * g[0] - e[0] * g[2],
                                      e[0] * g[1] - e[1] * g[0]);
            up += e[0] * g[1] - e[1] * g[0];
          }
          flat += facet < 1e-9;
          // The surface z = x y faces up (its normal (-y, -x, 1)), every
          // facet with it however small.
          back += up < 0;
          area += facet;
        }
        const double want = trimmed == 1   ? whole - cut
                            : trimmed == 2 ? whole - s.area(tri)
                            : trimmed == 3 ? whole - beside
                                           : whole;
        // What area under 1e-9 is left lies in small facets (1e-4 long,
        // ten to two hundred times as long as wide) of the fan of cells
        // that halving the crowding makes round a heavy corner (a fifth of
        // them at 1e20, beside opposite corners).
        EXPECT_LE((heavy < 1e20 ? 20 : 5) * flat, far.facets) << flat << " facets without area";
        EXPECT_EQ(back, 0u) << "of " << far.facets << " facets";
        // With their normals and parameters asked for, every vertex's
        // normal faces up and its derivative directions run with x and y,
        // as u and v do. Weights of product form (equal along a side) make
        // x a function of u alone, and y of v: along every facet side the
        // parameters the vertices carry change as x and y do.
        ASSERT_EQ(CvPrimitiveCreateFacets(p, with) & CV_STATUS_FAILED, 0u);
        const CtPrim g = facets_of(p);
        ASSERT_NE(g, nullptr);
        size_t astray = 0, unordered = 0;
        for (const auto &ring : cvtest::polygons_of(g))
          for (size_t k = 0; k < ring.size(); k++) {
            const CtVert a = ring[k], b = ring[(k + 1) % ring.size()];
            const CtFloat *nrm = cvtest::field<CtFloat>(g, a, CV_PROP_VERT_NORMAL);
            const CtFloat *dirs = cvtest::field<CtFloat>(g, a, CV_PROP_VERT_PARAMETRICDERIVS);
            // (A derivative too short to tell, beside a heavy side, is 0.)
            astray += !(nrm[2] > 0) || dirs[0] < 0 || dirs[4] < 0;
            if (s.ratio() != 1) continue;
            const CtFloat *pa = cvtest::field<CtFloat>(g, a, CV_PROP_VERT_WORLD);
            const CtFloat *pb = cvtest::field<CtFloat>(g, b, CV_PROP_VERT_WORLD);
            const CtFloat *ua = cvtest::field<CtFloat>(g, a, CV_PROP_VERT_PARAMETRICCOORDS);
            const CtFloat *ub = cvtest::field<CtFloat>(g, b, CV_PROP_VERT_PARAMETRICCOORDS);
            for (int c = 0; c < 2; c++)
              unordered += std::fabs(pb[c] - pa[c]) > 1e-6 && ub[c] != ua[c] &&
                           (pb[c] > pa[c]) != (ub[c] > ua[c]);
          }
        EXPECT_EQ(astray, 0u) << "vertices facing down or derivatives astray";
        EXPECT_EQ(unordered, 0u) << "facet sides whose parameters run against x or y";
        EXPECT_NEAR(area, want, 2e-3 * want) << far.facets << " facets";
      }
    }
  }
}

// Bi-cubic meshes of 8 x 8 to 64 x 64 sub-patches, random heights a few
// times the flatness asked: every facet lies within the flatness of the
// surface at its middle and at the middles of its sides, whatever the
// number of sub-patches (before the facets were checked as cut, their
// middles strayed to 1.2 and their sides to 1.7 times the flatness; before
// sub-patches were refined as pieces of their own, to three to six times).
TEST_F(BumpyMeshFacets, MeshFacetsLieWithinTheFlatnessAsked) {
  const double flatness = 0.001;
  std::mt19937 rng(86);
  for (int n : {8, 16, 32, 64}) {
    const BumpyMesh mesh = bumpy(n, 4 * flatness, rng);
    CtPrim p = primitive(mesh);
    ASSERT_NE(p, nullptr);
    refine(p, flatness);
    ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
    const cvtest::Farthest s = strays(facets_of(p), mesh);
    EXPECT_GT(s.facets, static_cast<size_t>(n * n)) << n;
    EXPECT_LT(s.middle, flatness + kFloatRounding) << n << " x " << n;
    EXPECT_LT(s.side, flatness + kFloatRounding) << n << " x " << n;
  }
}

// A maximum level too low for the flatness asked stops the refinement: the
// facets are kept, and the run says they are coarser than asked (a
// warning status and diagnostic 616). With the level raised, the same mesh
// is faceted within the flatness and nothing is said.
TEST_F(BumpyMeshFacets, AMaximumLevelThatStopsRefinementSaysSo) {
  const double flatness = 0.001;
  std::mt19937 rng(616);
  cvtest::install_recorder();
  const BumpyMesh mesh = bumpy(16, 4 * flatness, rng);
  CtPrim p = primitive(mesh);
  ASSERT_NE(p, nullptr);
  refine(p, flatness);
  // 16 x 16 sub-patches take four levels; the fifth halves them once.
  set_max_level(5);
  const CtStatus stopped = CvPrimitiveCreateFacets(p, nullptr);
  EXPECT_EQ(stopped & CV_STATUS_FAILED, 0u);
  EXPECT_EQ(stopped & CV_SEVERITY_MASK, CV_SEVERITY_WARNING);
  ASSERT_NE(facets_of(p), nullptr) << "the facets are kept";
  const cvtest::Farthest coarse = strays(facets_of(p), mesh);
  EXPECT_GT(std::max(coarse.middle, coarse.side), flatness) << "the status tells the truth";
  std::vector<CtInt32> n = cvtest::numbers();
  EXPECT_EQ(std::count(n.begin(), n.end(), 616), 1);

  set_max_level(30);
  ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
  const cvtest::Farthest fine = strays(facets_of(p), mesh);
  EXPECT_LT(fine.middle, flatness + kFloatRounding);
  EXPECT_LT(fine.side, flatness + kFloatRounding);
  n = cvtest::numbers();
  EXPECT_EQ(std::count(n.begin(), n.end(), 616), 1) << "nothing more is said";
}

} // namespace
