// Flat-shaded coverage: every pixel whose centre lies inside a triangle
// takes its colour and no other pixel does. Expectations come from a
// point-in-triangle test on the pixel centres in image coordinates (the
// vertices placed there by the view's own projection); the shapes keep
// every centre well away from every edge, so the fixed-point rules and
// the exact test must agree.
#include <cmath>

#include "render_fixture.h"

namespace {

using rtest::RenderTest;
using rtest::V3;

struct Tri {
  V3 p[3];
  CtColour c;
};

// Signed distance of image point (x, y) from the line a->b, in pixels.
static double side(double ax, double ay, double bx, double by, double x, double y) {
  double ex = bx - ax, ey = by - ay;
  return (ex * (y - ay) - ey * (x - ax)) / std::sqrt(ex * ex + ey * ey);
}

static CtNat8 byte_of(float c) { return (CtNat8)(int)(c * 255.0f + 0.5f); }

class Coverage : public RenderTest {
 protected:
  static constexpr int W = 32, H = 24;
  // Image position (pixels) of a world point under the current view.
  static void image_of(const V3 &p, double *x, double *y) {
    CtPoint w{p.x, p.y, p.z};
    CtHPoint h;
    ASSERT_EQ(CvViewProjectWorldToScreen(&w, &h), 0u);
    *x = (double)h.x / h.w * W, *y = (double)h.y / h.w * H;
  }
  // Which triangle (index) covers the centre of pixel (i, j), -1 none,
  // -2 when the centre lies within 1/100 pixel of an edge, where the
  // 1/256-pixel rounding of the vertices decides.
  static int owner(const std::vector<Tri> &tris, int i, int j) {
    double x = i + 0.5, y = j + 0.5;
    int found = -1;
    for (size_t t = 0; t < tris.size(); t++) {
      double d[3], ix[3], iy[3];
      for (int k = 0; k < 3; k++) image_of(tris[t].p[k], &ix[k], &iy[k]);
      for (int k = 0; k < 3; k++) {
        int n = (k + 1) % 3;
        d[k] = side(ix[k], iy[k], ix[n], iy[n], x, y);
        if (std::fabs(d[k]) < 0.01) return -2;
      }
      bool in = (d[0] > 0 && d[1] > 0 && d[2] > 0) || (d[0] < 0 && d[1] < 0 && d[2] < 0);
      if (in) {
        EXPECT_EQ(found, -1) << "shapes overlap at " << i << "," << j;
        found = (int)t;
      }
    }
    return found;
  }
};

// Each scene is rendered on its own; the triangles of one scene do not
// overlap, and the pair of the second scene shares its diagonal.
void PrintTo(const Tri &t, std::ostream *os) {
  *os << "(" << t.p[0].x << "," << t.p[0].y << ")-(" << t.p[1].x << "," << t.p[1].y << ")-("
      << t.p[2].x << "," << t.p[2].y << ")";
}

std::string covered_scene_name(const ::testing::TestParamInfo<std::vector<Tri>> &info) {
  const char *names[] = {"OneTriangle", "PairSharingADiagonal", "TwoAtTheBorders"};
  return names[info.index];
}

class CoveredScene : public Coverage, public ::testing::WithParamInterface<std::vector<Tri>> {};

TEST_P(CoveredScene, FlatTrianglesCoverExactlyTheCentresTheyContain) {
  const std::vector<Tri> &scene = GetParam();
  set_view(W, H);
  std::vector<CtPrim> prims;
  for (const Tri &t : scene) prims.push_back(triangle(t.p, t.c));
  set_scene(prims);
  ASSERT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
  ASSERT_EQ(rtest::recorded().rows8.size(), (size_t)H);
  int covered = 0;
  for (int j = 0; j < H; j++)
    for (int i = 0; i < W; i++) {
      int t = owner(scene, i, j);
      if (t == -2) continue;
      std::vector<CtNat8> want = {0, 0, 0};
      if (t >= 0) {
        const CtColour &c = scene[t].c;
        want = {byte_of(c.red), byte_of(c.green), byte_of(c.blue)};
        covered++;
      }
      EXPECT_EQ(pixel8(i, j), want) << "pixel " << i << "," << j;
    }
  EXPECT_GT(covered, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, CoveredScene,
    ::testing::Values(
        std::vector<Tri>{
            {{{3.3f, 2.2f, 0}, {28.7f, 6.1f, 0}, {11.9f, 21.35f, 0}}, {0.8f, 0.4f, 0.2f}}},
        std::vector<Tri>{
            {{{4.21f, 3.13f, 0}, {27.77f, 3.13f, 0}, {27.77f, 19.61f, 0}}, {0.2f, 0.9f, 0.3f}},
            {{{4.21f, 3.13f, 0}, {27.77f, 19.61f, 0}, {4.21f, 19.61f, 0}}, {0.1f, 0.3f, 0.7f}}},
        std::vector<Tri>{
            {{{0.6f, 0.7f, 0}, {6.3f, 0.9f, 0}, {1.2f, 23.3f, 0}}, {1.0f, 1.0f, 1.0f}},
            {{{30.1f, 1.35f, 0}, {31.4f, 22.8f, 0}, {19.7f, 12.2f, 0}}, {0.5f, 0.5f, 0.5f}}}),
    covered_scene_name);

// Ties, in a 32 x 32 view where world units are pixels exactly: a
// rectangle from x = 4.5 to 10.5 and y = 2.5 to 8.5 (image) has pixel
// centres on all four sides. Left and right centres are inside (the span
// is [left x, right x]); the top row's centres are outside and the bottom
// row's inside (an edge covers the row centres strictly below its upper
// end down to its lower end).
TEST_F(Coverage, CentresOnEdgesFollowTheTieRules) {
  set_view(32, 32);
  const CtColour c{0.6f, 0.6f, 0.6f};
  // Image (x, y) is world (x, 32 - y).
  const V3 a{4.5f, 29.5f, 0}, b{4.5f, 23.5f, 0}, d{10.5f, 23.5f, 0}, e{10.5f, 29.5f, 0};
  const V3 t1[3] = {a, b, d}, t2[3] = {a, d, e};
  set_scene({triangle(t1, c), triangle(t2, c)});
  ASSERT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
  for (int j = 0; j < 32; j++)
    for (int i = 0; i < 32; i++) {
      bool in = i >= 4 && i <= 10 && j >= 3 && j <= 8;
      std::vector<CtNat8> want = in ? std::vector<CtNat8>{153, 153, 153} : std::vector<CtNat8>{0, 0, 0};
      EXPECT_EQ(pixel8(i, j), want) << i << "," << j;
    }
}

}  // namespace

namespace {

// Scenes that show nothing still write every row, all background: no
// primitive, a triangle wholly beside the view, and a triangle turned
// away from the eye.
std::string empty_scene_name(const ::testing::TestParamInfo<std::vector<Tri>> &info) {
  const char *names[] = {"NoPrimitive", "TriangleBesideTheView", "TriangleTurnedAway"};
  return names[info.index];
}

class EmptyScene : public Coverage, public ::testing::WithParamInterface<std::vector<Tri>> {};

TEST_P(EmptyScene, WritesBackgroundRows) {
  set_view(W, H);
  std::vector<CtPrim> prims;
  for (const Tri &t : GetParam()) prims.push_back(triangle(t.p, t.c));
  set_scene(prims);
  ASSERT_EQ(render(CV_EXECUTE_REN_GOURAUD), 0u);
  ASSERT_EQ(rtest::recorded().rows8.size(), (size_t)H);
  for (auto &row : rtest::recorded().rows8)
    for (CtNat8 b : row.second) ASSERT_EQ(b, 0) << "row " << row.first;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, EmptyScene,
    ::testing::Values(
        std::vector<Tri>{},
        std::vector<Tri>{{{{40.2f, 3.1f, 0}, {60.7f, 4.4f, 0}, {50.3f, 20.9f, 0}}, {1, 1, 1}}},
        std::vector<Tri>{{{{3.3f, 2.2f, 0}, {11.9f, 21.35f, 0}, {28.7f, 6.1f, 0}}, {1, 1, 1}}}),
    empty_scene_name);

// Two coincident triangles: at equal depth the polygon later in the active
// list wins. Polygons of one row are pushed onto that row's bucket and
// appended to the active list from it, so the first primitive of the scene
// ends up last and covers the second.
TEST_F(Coverage, AtEqualDepthTheLaterActivePolygonWins) {
  set_view(W, H);
  const V3 p[3] = {{3.3f, 2.2f, 0}, {28.7f, 6.1f, 0}, {11.9f, 21.35f, 0}};
  set_scene({triangle(p, CtColour{1, 0, 0}), triangle(p, CtColour{0, 1, 0})});
  ASSERT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
  EXPECT_EQ(pixel8(14, 12), (std::vector<CtNat8>{255, 0, 0}));
  EXPECT_EQ(pixel8(20, 10), (std::vector<CtNat8>{255, 0, 0}));
}

}  // namespace
