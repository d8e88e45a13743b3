// The subdivision tree: scripted decisions, normalised codes, forced
// neighbours under both thresholds, periodic sides, and pools that run dry
// in the middle of a split.
#include <deque>
#include <map>
#include <random>
#include <vector>

#include "facet_fixture.h"
#include "fa_quad.h"
#include "fa_qutls.h"

namespace {

struct UV {
  double u, v;
};

struct Script {
  std::deque<CtNat8> answers;                       // consumed in order; 16 once empty
  std::vector<std::pair<FaQuadCell *, bool>> asked; // cell, forced
  std::deque<UV> points;
  int midpoints_left = -1; // -1: unlimited
};
Script *g_script;

CtNat8 scripted(FaQuadCell *cell, FaQuadCell *) {
  g_script->asked.push_back({cell, fa_tree_in_forced_split() != 0});
  if (g_script->answers.empty()) return FA_SPLIT_LEAF;
  CtNat8 code = g_script->answers.front();
  g_script->answers.pop_front();
  return code;
}

CtPointer midpoint(CtPointer a, CtPointer b) {
  if (g_script->midpoints_left == 0) return nullptr;
  if (g_script->midpoints_left > 0) g_script->midpoints_left--;
  const UV *p = static_cast<UV *>(a), *q = static_cast<UV *>(b);
  g_script->points.push_back({(p->u + q->u) / 2, (p->v + q->v) / 2});
  return &g_script->points.back();
}

class QuadTree : public cvtest::SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    g_script = &script;
    for (UV c : {UV{0, 0}, UV{1, 0}, UV{1, 1}, UV{0, 1}}) script.points.push_back(c);
    CtPointer corners[4];
    for (int k = 0; k < 4; k++) corners[k] = &script.points[k];
    root = fa_tree_create(corners);
    ASSERT_NE(root, nullptr);
  }
  void TearDown() override {
    fa_tree_destroy(root, nullptr, nullptr);
    SurfaceFacetTest::TearDown();
  }
  bool run(std::initializer_list<CtNat8> answers, CtInt32 balance = -1) {
    script.answers = answers;
    return fa_tree_subdivide(root, balance, 0, scripted, midpoint, nullptr);
  }
  static std::vector<UV> side(FaQuadCell *c, int s) {
    CtPointer out[64];
    CtInt32 n = 64;
    fa_cell_side_vertices(c, s, &n, out);
    std::vector<UV> r;
    for (int k = 0; k < n; k++) r.push_back(*static_cast<UV *>(out[k]));
    return r;
  }
  Script script;
  FaQuadCell *root = nullptr;
};

TEST_F(QuadTree, RootAndAccessors) {
  EXPECT_TRUE(fa_cell_is_root(root));
  EXPECT_TRUE(fa_cell_is_leaf(root));
  EXPECT_EQ(fa_cell_open_sides(root), 15);
  for (int k = 0; k < 4; k++) EXPECT_TRUE(fa_cell_side_open(root, k));
  CtPointer c[4];
  fa_cell_corners(root, c);
  for (int k = 0; k < 4; k++) EXPECT_EQ(c[k], &script.points[k]);
  EXPECT_EQ(fa_cell_level(nullptr), -2);
  EXPECT_EQ(fa_cell_child_count(nullptr), -1);
}

TEST_F(QuadTree, LeafAtTheRoot) {
  ASSERT_TRUE(run({16}));
  EXPECT_EQ(fa_cell_child_count(root), 0);
  EXPECT_EQ(root->tree->state, 0);
  EXPECT_EQ(script.asked.size(), 1u);
}

TEST_F(QuadTree, SplitInUHandsOverTheSideSides) {
  FaQuadEdge *right = root->side[1], *left = root->side[3];
  ASSERT_TRUE(run({21, 16, 16}));
  EXPECT_EQ(root->tree->state, 2);
  ASSERT_EQ(fa_cell_child_count(root), 2);
  FaQuadCell *l = root->child[0], *r = root->child[1];
  EXPECT_EQ(root->side[1], nullptr);
  EXPECT_EQ(root->side[3], nullptr);
  EXPECT_EQ(r->side[1], right);
  EXPECT_EQ(l->side[3], left);
  EXPECT_EQ(right->a, r);
  EXPECT_EQ(left->b, l);
  EXPECT_EQ(fa_cell_side_carrier(root, 0), root->side[0]);
  EXPECT_EQ(fa_cell_side_carrier(root, 2), root->side[2]);
  EXPECT_EQ(fa_cell_side_carrier(root, 1), right);
  EXPECT_EQ(fa_cell_neighbour(l, 1), r);
  EXPECT_EQ(fa_cell_neighbour(r, 3), l);
  EXPECT_EQ(fa_cell_u_level(r), 1);
  EXPECT_EQ(fa_cell_v_level(r), 0);
  EXPECT_EQ(fa_cell_open_sides(r), 1 | 2 | 4);
  // The right child's corners.
  CtPointer c[4];
  fa_cell_corners(r, c);
  EXPECT_DOUBLE_EQ(static_cast<UV *>(c[0])->u, 0.5);
  EXPECT_DOUBLE_EQ(static_cast<UV *>(c[2])->u, 1.0);
  CtPointer mids[4];
  EXPECT_EQ(fa_cell_side_midpoints(root, mids), 2);
}

TEST_F(QuadTree, CodesAreNormalised) {
  struct Case {
    CtNat8 answer, split;
    int children;
  } cases[] = {{17, 21, 2}, {19, 23, 3}, {24, 26, 2}, {31, 31, 4}, {27, 27, 3}, {30, 30, 3}};
  for (const Case &c : cases) {
    fa_tree_destroy(root, nullptr, nullptr);
    CtPointer corners[4];
    for (int k = 0; k < 4; k++) corners[k] = &script.points[k];
    root = fa_tree_create(corners);
    ASSERT_TRUE(run({c.answer}));
    EXPECT_EQ(fa_cell_split_code(root), c.split) << int(c.answer);
    EXPECT_EQ(fa_cell_child_count(root), c.children) << int(c.answer);
  }
  // A three-way cell keeps its intermediate half in slot 3, discarded.
  EXPECT_EQ(root->child[3]->split, 0);
  EXPECT_EQ(root->child[3]->child_count, 0);
}

TEST_F(QuadTree, ForcedDecisionAnsweringZeroDiscardsTheNeighbour) {
  // Root in u; the left child in v halves the shared side; with threshold 0
  // the right child is asked, forced, and answers 0.
  ASSERT_TRUE(run({21, 26, 0}, 0));
  FaQuadCell *r = root->child[1];
  EXPECT_EQ(fa_cell_split_code(r), 0);
  ASSERT_GE(script.asked.size(), 3u);
  EXPECT_EQ(script.asked[2].first, r);
  EXPECT_TRUE(script.asked[2].second);
  EXPECT_FALSE(script.asked[1].second);
}

TEST_F(QuadTree, ThresholdOneForcesOnlyOnTheSecondSplitAlongTheSide) {
  // Root in u; the left child in both: nothing forced. Its bottom-right
  // child in both again halves the shared side a second time: the right
  // child is forced and splits across it (16 + left side -> split in v).
  ASSERT_TRUE(run({21, 31, 16, 31}, 1));
  FaQuadCell *l = root->child[0], *r = root->child[1];
  int forced = 0;
  for (auto &[cell, f] : script.asked)
    if (f) {
      forced++;
      EXPECT_EQ(cell, r);
    }
  EXPECT_EQ(forced, 1);
  EXPECT_EQ(fa_cell_split_code(r), 26);
  // The forced decision came after the grandchild's.
  size_t grandchild = 0, forced_at = 0;
  for (size_t k = 0; k < script.asked.size(); k++) {
    if (script.asked[k].first == l->child[1] && !grandchild) grandchild = k;
    if (script.asked[k].second) forced_at = k;
  }
  EXPECT_GT(forced_at, grandchild);
}

TEST_F(QuadTree, PeriodicSidesAreMatched) {
  fa_tree_set_closed(root, FA_Q_CLOSED_U);
  // Right column split in v twice, left column a leaf.
  ASSERT_TRUE(run({21, 16, 26, 26, 26}));
  std::vector<UV> left = side(root, 3), right = side(root, 1);
  ASSERT_EQ(right.size(), 5u);
  ASSERT_EQ(left.size(), right.size());
  for (size_t k = 0; k < left.size(); k++) {
    EXPECT_DOUBLE_EQ(left[k].v, right[k].v);
    EXPECT_DOUBLE_EQ(left[k].u, 0.0);
  }
  // With balancing, the left cell is split instead of its side only.
  fa_tree_destroy(root, nullptr, nullptr);
  CtPointer corners[4];
  for (int k = 0; k < 4; k++) corners[k] = &script.points[k];
  root = fa_tree_create(corners);
  fa_tree_set_closed(root, FA_Q_CLOSED_U);
  ASSERT_TRUE(run({21, 16, 26, 26, 26}, 1));
  EXPECT_GT(fa_cell_child_count(root->child[0]), 0);
  EXPECT_EQ(side(root, 3).size(), side(root, 1).size());
}

TEST_F(QuadTree, RunningDryMidSplitLeavesALeafAndReportsIt) {
  // Enough data for the root's two midpoints only: the children's splits
  // fail, they stay leaves, and the pass reports the shortage.
  script.midpoints_left = 2;
  ASSERT_TRUE(run({21, 21, 21}));
  EXPECT_EQ(fa_qsubd_status(), CV_STATUS_ERROR_MEMORY);
  ASSERT_EQ(fa_cell_child_count(root), 2);
  for (FaQuadCell *c : {root->child[0], root->child[1]}) {
    EXPECT_EQ(fa_cell_child_count(c), 0);
    for (FaQuadEdge *e : c->side) EXPECT_NE(e, nullptr);
  }
  // A split in both that cannot make its centre also leaves a leaf.
  script.midpoints_left = -1;
  fa_tree_destroy(root, nullptr, nullptr);
  CtPointer corners[4];
  for (int k = 0; k < 4; k++) corners[k] = &script.points[k];
  root = fa_tree_create(corners);
  script.midpoints_left = 4;
  ASSERT_TRUE(run({31}));
  EXPECT_EQ(fa_qsubd_status(), CV_STATUS_ERROR_MEMORY);
  EXPECT_EQ(fa_cell_child_count(root), 0);
  CtPointer mids[4];
  EXPECT_EQ(fa_cell_side_midpoints(root, mids), 4); // its sides stay halved
  script.midpoints_left = -1;
  ASSERT_TRUE(run({}));
  EXPECT_EQ(fa_qsubd_status(), 0u);
}

// A run's tree goes back with its pools at once when it is the only tree;
// beside another tree it is released record by record, its vertex data
// with it, and the other tree stays whole.
TEST_F(QuadTree, ReleaseAllKeepsOtherTrees) {
  ASSERT_TRUE(run({31, 21, 26}));
  CtPointer corners[4];
  for (int k = 0; k < 4; k++) corners[k] = &script.points[k];
  FaQuadCell *other = fa_tree_create(corners);
  ASSERT_NE(other, nullptr);
  static int releases;
  releases = 0;
  fa_tree_release_all(root, [](CtPointer) { releases++; });
  EXPECT_GT(releases, 0); // the walk: another tree was alive
  root = other;
  script.answers = {31, 16, 16, 16, 16};
  ASSERT_TRUE(fa_tree_subdivide(root, -1, 0, scripted, midpoint, nullptr));
  EXPECT_EQ(fa_cell_child_count(root), 4);
  releases = 0;
  fa_tree_release_all(root, [](CtPointer) { releases++; });
  EXPECT_EQ(releases, 0);         // alone: all at once, the data left to the caller
  root = fa_tree_create(corners); // the fresh pools serve the next tree
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(run({21}));
}

TEST_F(QuadTree, DestroyReleasesEveryVertexDataOnce) {
  ASSERT_TRUE(run({31, 21, 26, 16, 16, 16, 16, 16, 16}, 1));
  static int releases;
  releases = 0;
  fa_tree_destroy(
      root, [](CtPointer) { releases++; }, nullptr);
  root = nullptr;
  // 9 points of the 2 x 2 grid plus the two midpoints of each two-way split.
  EXPECT_EQ(releases, 9 + 2 + 2);
}

std::vector<std::vector<UV>> g_out;
void collect_polygon(CtInt32 n, CtPointer *data) {
  std::vector<UV> p;
  for (int k = 0; k < n; k++) p.push_back(*static_cast<UV *>(data[k]));
  g_out.push_back(p);
}
void collect_triangle(CtPointer a, CtPointer b, CtPointer c) {
  CtPointer v[3] = {a, b, c};
  collect_polygon(3, v);
}

std::vector<std::vector<UV>> emit(FaQuadCell *root, CtNat32 mode) {
  g_out.clear();
  if (mode == 3)
    fa_tree_emit_triangles(root, collect_triangle);
  else
    fa_tree_emit_polygons(root, mode, collect_polygon);
  EXPECT_EQ(fa_emit_current_cell(), nullptr);
  return g_out;
}

double signed_area(const std::vector<UV> &p) {
  double a = 0;
  for (size_t k = 0; k < p.size(); k++) {
    const UV &x = p[k], &y = p[(k + 1) % p.size()];
    a += x.u * y.v - y.u * x.v;
  }
  return a / 2;
}

bool same(const UV &a, double u, double v) { return a.u == u && a.v == v; }

TEST_F(QuadTree, LeafEmission) {
  struct Case {
    CtNat8 halved; // sides halved by the decision (refine-only code)
    CtNat32 mode;
    size_t polygons, vertices_each;
  } cases[] = {
      {0, 3, 2, 3}, {0, 4, 1, 4}, {0, 1, 1, 4},  {2, 3, 3, 3}, {15, 3, 6, 3},
      {5, 3, 4, 3}, {5, 4, 2, 4}, {10, 4, 2, 4}, {3, 3, 4, 3}, {7, 3, 5, 3},
      {7, 4, 4, 0}, {3, 2, 1, 6}, {15, 1, 1, 8},
  };
  for (const Case &c : cases) {
    fa_tree_destroy(root, nullptr, nullptr);
    CtPointer corners[4];
    for (int k = 0; k < 4; k++) corners[k] = &script.points[k];
    root = fa_tree_create(corners);
    ASSERT_TRUE(run({c.halved ? c.halved : CtNat8{16}}));
    auto out = emit(root, c.mode);
    EXPECT_EQ(out.size(), c.polygons) << int(c.halved) << " mode " << c.mode;
    double area = 0;
    for (auto &p : out) {
      if (c.vertices_each) {
        EXPECT_EQ(p.size(), c.vertices_each);
      }
      EXPECT_GT(signed_area(p), 0) << int(c.halved) << " mode " << c.mode; // counter-clockwise
      area += signed_area(p);
    }
    EXPECT_DOUBLE_EQ(area, 1.0) << int(c.halved) << " mode " << c.mode;
  }
  // No halved side, triangles: split along the diagonal from corner 0 to 2.
  fa_tree_destroy(root, nullptr, nullptr);
  CtPointer corners[4];
  for (int k = 0; k < 4; k++) corners[k] = &script.points[k];
  root = fa_tree_create(corners);
  ASSERT_TRUE(run({16}));
  auto out = emit(root, 3);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(same(out[0][0], 0, 0) && same(out[0][1], 1, 0) && same(out[0][2], 1, 1));
  EXPECT_TRUE(same(out[1][0], 0, 0) && same(out[1][1], 1, 1) && same(out[1][2], 0, 1));
  // Side 1 halved: (V2, V3, V0), (V3, V4, V6), (V3, V6, V0).
  fa_tree_destroy(root, nullptr, nullptr);
  root = fa_tree_create(corners);
  ASSERT_TRUE(run({2}));
  out = emit(root, 3);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(same(out[0][0], 1, 0) && same(out[0][1], 1, 0.5) && same(out[0][2], 0, 0));
  EXPECT_TRUE(same(out[1][0], 1, 0.5) && same(out[1][1], 1, 1) && same(out[1][2], 0, 1));
  EXPECT_TRUE(same(out[2][0], 1, 0.5) && same(out[2][1], 0, 1) && same(out[2][2], 0, 0));
}

TEST_F(QuadTree, SeamAndPoleSharing) {
  fa_tree_set_closed(root, FA_Q_CLOSED_U | FA_Q_CLOSED_V);
  ASSERT_TRUE(run({31, 31, 16, 16, 16}));
  // Right and top take the data of left and bottom.
  fa_tree_share_seams(root, [](CtPointer a, CtPointer) { return a; });
  std::vector<UV> left = side(root, 3), right = side(root, 1);
  ASSERT_EQ(left.size(), right.size());
  for (size_t k = 0; k < left.size(); k++) EXPECT_TRUE(same(right[k], 0, left[k].v));
  std::vector<UV> bottom = side(root, 0), top = side(root, 2);
  ASSERT_EQ(bottom.size(), top.size());
  for (size_t k = 0; k < top.size(); k++) EXPECT_EQ(top[k].v, 0.0);
  // The shared vertices are flagged, so their data is released once.
  FaQuadEdge *r = fa_cell_side_carrier(root, 1);
  EXPECT_TRUE(r->end->flags & FA_QV_SHARED);

  // A pole along side 0 of a root split once in u: every vertex takes the
  // start vertex's data.
  fa_tree_destroy(root, nullptr, nullptr);
  CtPointer corners[4];
  for (int k = 0; k < 4; k++) corners[k] = &script.points[k];
  root = fa_tree_create(corners);
  ASSERT_TRUE(run({21}));
  fa_tree_share_poles(root, 1, [](CtPointer a, CtPointer) { return a; });
  for (const UV &p : side(root, 0)) EXPECT_TRUE(same(p, 0, 0));
  EXPECT_FALSE(fa_cell_join_self(root, 1, nullptr)); // a root with itself
}

// Random decisions on a tree closed in u and in v, balanced as faceting
// balances it: after the pass the leaves, emitted as triangles, close up
// across both seams, every edge (its ends taken modulo 1) used by exactly
// two triangles. A leaf emits only the first midpoint of each side, so the
// matching of the seams must split a leaf rather than halve its side twice.
std::mt19937 *g_random;
CtNat8 random_decision(FaQuadCell *cell, FaQuadCell *) {
  static constexpr CtNat8 kCodes[] = {16, 16, 16, 21, 26, 31, 1, 2, 4, 8, 5, 10, 27, 23, 30, 29};
  // At least a quarter of a turn each way, so that no two edges wrap onto
  // each other; at most level 6.
  if (fa_cell_u_level(cell) < 2 || fa_cell_v_level(cell) < 2) return 31;
  if (fa_cell_level(cell) >= 6) return 16;
  return kCodes[(*g_random)() % (sizeof kCodes)];
}

TEST_F(QuadTree, RandomTreesClosedBothWaysCloseAcrossTheirSeams) {
  for (unsigned seed = 0; seed < 100; seed++) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    g_random = &random;
    fa_tree_destroy(root, nullptr, nullptr);
    CtPointer corners[4];
    for (int k = 0; k < 4; k++) corners[k] = &script.points[k];
    root = fa_tree_create(corners);
    fa_tree_set_closed(root, FA_Q_CLOSED_U | FA_Q_CLOSED_V);
    ASSERT_TRUE(fa_tree_subdivide(root, 1, 0, random_decision, midpoint, nullptr));
    std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, int> edges;
    auto wrapped = [](const UV &p) {
      return std::make_pair(p.u == 1 ? 0.0 : p.u, p.v == 1 ? 0.0 : p.v);
    };
    for (const auto &t : emit(root, 3))
      for (size_t k = 0; k < 3; k++) {
        auto a = wrapped(t[k]), b = wrapped(t[(k + 1) % 3]);
        edges[{std::min(a, b), std::max(a, b)}]++;
      }
    int wrong = 0;
    for (const auto &[e, n] : edges) wrong += n != 2;
    ASSERT_EQ(wrong, 0);
  }
}

} // namespace
