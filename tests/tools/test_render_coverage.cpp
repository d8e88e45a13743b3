// Every renderer of the fully started kernel on the same small scenes,
// drawn into a memory image: what each covers is compared with what the
// scene's valid parts cover (their corners projected through the view),
// not with another renderer's picture.
//
// - A polygon, polyline or mesh face with one NaN or infinite coordinate:
//   no renderer draws outside the valid parts (the wireframe and
//   hidden-line renderers once drew lines to the picture's corner), and
//   the valid parts are drawn (their edges by the line renderers).
// - A mesh whose vertex normals equal its faces' normals but for one with
//   a NaN or infinite part: every renderer draws the very picture it draws
//   when that normal is right, since a bad normal is replaced by the
//   face's own.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "coverage_fixture.h"

namespace cvtest {
namespace {

// A triangle on the left, always valid; on the right a shape with its
// third point (the top right corner) broken.
TEST_F(CoverageTest, ANonFiniteVertexLeavesOutOnlyTheBadParts) {
  const std::vector<float> left = {-5, -2, 0, -1, -2, 0, -3, 2, 0};
  const Box left_box = box_of({{-5, -2, 0}, {-1, -2, 0}, {-3, 2, 0}});
  const CtPoint right_valid[3] = {{1, -2, 0}, {5, -2, 0}, {1, 2, 0}};
  const Box right_box = box_of({right_valid[0], right_valid[1], right_valid[2]});
  enum Kind { kPolygon, kPolyline, kMesh };
  for (float bad : {kNaN, kInf, -kInf})
    for (int axis = 0; axis < 3; axis++)
      for (Kind kind : {kPolygon, kPolyline, kMesh}) {
        // The right shape: a quad 1..5 x -2..2 whose point 2 is broken.
        std::vector<float> right = {1, -2, 0, 5, -2, 0, 5, 2, 0, 1, 2, 0};
        right[2 * 3 + axis] = bad;
        CtPrim shape = nullptr;
        if (kind == kPolygon) shape = polygon(right, CvPrimitiveCreatePolygon);
        if (kind == kPolyline) shape = polygon(right, CvPrimitiveCreatePolyLine);
        if (kind == kMesh) {
          // Two triangles: 0 1 2 (broken) and 0 2 3 ... and 0 1 3 whole.
          CtNat32 nverts[2] = {3, 3}, indices[6] = {0, 1, 2, 0, 1, 3};
          CtProp props[1] = {CV_PROP_VERT_WORLD};
          CtData values[1];
          CvDataSetGenericPtr(&values[0], (void *)right.data());
          shape = CvPrimitiveCreateMesh(2, nullptr, nverts, indices, 1, props, values);
        }
        set_scene({polygon(left, CvPrimitiveCreatePolygon), shape});
        for (const RenderExecute &e : kRenderExecutes) {
          SCOPED_TRACE(std::string(e.name) + " kind " + std::to_string(kind) + " axis " +
                       std::to_string(axis) + " bad " + std::to_string(bad));
          ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
          int left_drawn = 0, right_drawn = 0, outside = 0;
          std::string first_outside;
          for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
              if (!drawn(x, y)) continue;
              left_drawn += left_box.holds(x, y);
              right_drawn += right_box.holds(x, y);
              if (left_box.holds(x, y) || right_box.holds(x, y)) continue;
              if (!outside++) first_outside = std::to_string(x) + "," + std::to_string(y);
            }
          EXPECT_EQ(outside, 0) << "drawn outside the valid parts, first at " << first_outside;
          EXPECT_GT(left_drawn, 0);
          // The valid face of the mesh is drawn by every renderer; the
          // wireframe draws the polygon's and polyline's segments between
          // valid points, the hidden-line renderer the polyline's (a
          // polygon with a bad corner has no plane to tell which way it
          // faces, and is left out whole, as the filling renderers cull it).
          const bool polygon_lines = e.id == CV_EXECUTE_REN_WIREFRAME;
          const bool polyline_lines = line_renderer(e.id);
          if (kind == kMesh || (kind == kPolygon && polygon_lines) ||
              (kind == kPolyline && polyline_lines)) {
            EXPECT_GT(right_drawn, 0);
          }
        }
      }
}

// A square of two triangles facing the eye, each vertex normal (0, 0, 1)
// as its faces', but for the vertex both share.
TEST_F(CoverageTest, ANonFiniteVertexNormalIsTheFacesOwn) {
  const float points[12] = {-3, -3, 0, 3, -3, 0, 3, 3, 0, -3, 3, 0};
  auto square = [&](CtVector shared) {
    std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    normals[6] = shared.x, normals[7] = shared.y, normals[8] = shared.z;
    CtNat32 nverts[2] = {3, 3}, indices[6] = {0, 1, 2, 0, 2, 3};
    CtProp props[2] = {CV_PROP_VERT_WORLD, CV_PROP_VERT_NORMAL};
    CtData values[2];
    CvDataSetGenericPtr(&values[0], (void *)points);
    CvDataSetGenericPtr(&values[1], (void *)normals.data());
    return CvPrimitiveCreateMesh(2, nullptr, nverts, indices, 2, props, values);
  };
  for (const RenderExecute &e : kRenderExecutes) {
    if (line_renderer(e.id)) continue; // they read no normal
    set_scene({square(CtVector{0, 0, 1})});
    ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
    const std::vector<CtNat8> right = pixels_;
    int lit = 0;
    for (size_t i = 0; i < right.size(); i += 3) lit += right[i] > 40 && right[i] != kUntouched;
    ASSERT_GT(lit, 200) << e.name << ": the square is drawn lit";
    for (CtVector bad : {CtVector{kNaN, 0, 1}, CtVector{0, kInf, 1}, CtVector{0, 0, -kInf}}) {
      SCOPED_TRACE(std::string(e.name) + " normal " + std::to_string(bad.x) + " " +
                   std::to_string(bad.y) + " " + std::to_string(bad.z));
      set_scene({square(bad)});
      ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
      int differ = 0;
      for (size_t i = 0; i < right.size(); i++) differ += std::abs(right[i] - pixels_[i]) > 2;
      EXPECT_EQ(differ, 0);
    }
  }
}

// A flat rectangle, -3..3 by -2..2 at z = 0, as each kind of rational
// patch (points are X, Y, Z, W; the point is their first three over W),
// with the weights the constructors take: even ones, three corners of
// 1e-6, one corner of 1e6. Every weighting is the same rectangle: each
// renderer covers what it covers with even weights.
enum PatchKind { kBiLinear, kBiLinearMesh, kBiCubic, kBezier, kBSpline };
constexpr PatchKind kPatchKinds[] = {kBiLinear, kBiLinearMesh, kBiCubic, kBezier, kBSpline};

// A rectangle's x and y ranges.
struct Span {
  double x0, x1, y0, y1;
};

// The homogeneous grid of n x n points over the rectangle at height z,
// corner (i, j) weighted.
std::vector<double> weighted_grid(int n, const double corner_weights[4], double z, Span r) {
  std::vector<double> h;
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      const double x = r.x0 + (r.x1 - r.x0) * i / (n - 1), y = r.y0 + (r.y1 - r.y0) * j / (n - 1);
      double w = 1;
      if ((i == 0 || i == n - 1) && (j == 0 || j == n - 1))
        w = corner_weights[(j ? 2 : 0) + (i ? 1 : 0)];
      h.insert(h.end(), {x * w, y * w, z * w, w});
    }
  return h;
}

// The rectangle (-3..3 by -2..2 unless given) as a rational patch of the kind.
CtPrim weighted_rectangle(PatchKind kind, const double w[4], double z = 0,
                          Span r = {-3, 3, -2, 2}) {
  const double knots[4] = {0, 0, 1, 1};
  switch (kind) {
  case kBiLinear: return CvPrimitiveCreateBiLinearPatch(CV_TRUE, weighted_grid(2, w, z, r).data());
  case kBiLinearMesh:
    return CvPrimitiveCreateBiLinearMesh(CV_TRUE, 2, CV_FALSE, 2, CV_FALSE,
                                         weighted_grid(2, w, z, r).data());
  case kBiCubic: return CvPrimitiveCreateBiCubicPatch(CV_TRUE, weighted_grid(4, w, z, r).data());
  case kBezier:
    return CvPrimitiveCreateBezierPatch(CV_TRUE, 3, 3, weighted_grid(3, w, z, r).data());
  case kBSpline:
    return CvPrimitiveCreateBSplinePatch(CV_TRUE, 2, 2, knots, 0, 1, 2, 2, knots, 0, 1,
                                         weighted_grid(2, w, z, r).data());
  }
  return nullptr;
}

TEST_F(CoverageTest, RationalPatchesWithExtremeWeightsAreDrawn) {
  auto make = [](PatchKind kind, const double w[4]) { return weighted_rectangle(kind, w); };
  const double even[4] = {1, 1, 1, 1}, small[4] = {1e-6, 1e-6, 1, 1e-6}, large[4] = {1, 1, 1e6, 1};
  for (PatchKind kind : kPatchKinds)
    for (const RenderExecute &e : kRenderExecutes) {
      set_scene({make(kind, even)});
      ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
      std::vector<bool> expected(kWidth * kHeight);
      int covered = 0;
      for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) covered += expected[y * kWidth + x] = drawn(x, y);
      ASSERT_GT(covered, line_renderer(e.id) ? 10 : 150) << e.name << " kind " << kind;
      for (const double *w : {small, large}) {
        SCOPED_TRACE(std::string(e.name) + " kind " + std::to_string(kind) + " weights " +
                     std::to_string(w[0]) + " " + std::to_string(w[2]));
        set_scene({make(kind, w)});
        clear_log();
        EXPECT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
        EXPECT_EQ(numbers(), std::vector<CtInt32>{});
        int differ = 0;
        for (int y = 0; y < kHeight; y++)
          for (int x = 0; x < kWidth; x++)
            differ += line_renderer(e.id) ? drawn(x, y) && !expected[y * kWidth + x]
                                          : drawn(x, y) != expected[y * kWidth + x];
        // The filling renderers cover the same pixels but for a few on the
        // rectangle's border; the line renderers may draw other facet
        // edges, inside it.
        EXPECT_LE(differ, line_renderer(e.id) ? 0 : 4);
      }
    }
}

// The rectangle at z = 1 (its plane missing the origin, so a normal
// taken from rounding noise would tilt out of it) as each kind of rational
// patch with one corner weighted 1, 1e10 or 1e30: its inside then crowds
// into that corner's point in the numbers, its derivatives there as short
// as 1e-30. Every renderer draws the rectangle where it projects (the
// filling ones fill it, the line ones draw its outline and nothing outside
// it), posts nothing, and those that light every pixel shade it as they
// shade the evenly weighted one, lit face on.
TEST_F(CoverageTest, AFlatRationalPatchIsDrawnWhateverACornerWeighs) {
  const Box rectangle = box_of({{-3, -2, 1}, {3, 2, 1}});
  const int w = rectangle.x1 - rectangle.x0 + 1, h = rectangle.y1 - rectangle.y0 + 1;
  const double one[4] = {1, 1, 1, 1};
  for (PatchKind kind : kPatchKinds)
    for (const RenderExecute &e : kRenderExecutes) {
      set_scene({weighted_rectangle(kind, one, 1)});
      ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
      const std::vector<CtNat8> even = pixels_;
      for (double heavy : {1.0, 1e10, 1e30}) {
        SCOPED_TRACE(std::string(e.name) + " kind " + std::to_string(kind) + " corner weight " +
                     std::to_string(heavy));
        const double weights[4] = {1, 1, heavy, 1};
        set_scene({weighted_rectangle(kind, weights, 1)});
        clear_log();
        ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
        EXPECT_EQ(numbers(), std::vector<CtInt32>{});
        // The flat and Gouraud renderers light a facet at its centre or
        // corners, so facets of other shapes are lit otherwise by the lamp
        // at the eye; the others light every pixel with its own normal.
        const bool per_pixel =
            !line_renderer(e.id) && e.id != CV_EXECUTE_REN_FLAT && e.id != CV_EXECUTE_REN_GOURAUD;
        int inside = 0, outside = 0, outline = 0, shaded_apart = 0;
        for (int y = 0; y < kHeight; y++)
          for (int x = 0; x < kWidth; x++) {
            if (!drawn(x, y)) continue;
            if (!rectangle.holds(x, y)) {
              outside++;
              continue;
            }
            inside++;
            const bool edge = x <= rectangle.x0 + 2 || x >= rectangle.x1 - 2 ||
                              y <= rectangle.y0 + 2 || y >= rectangle.y1 - 2;
            outline += edge;
            const CtNat8 *now = &pixels_[(y * kWidth + x) * 3], *was = &even[(y * kWidth + x) * 3];
            if (per_pixel && !edge)
              for (int c = 0; c < 3; c++) shaded_apart += std::abs(now[c] - was[c]) > 3;
          }
        EXPECT_EQ(outside, 0);
        if (line_renderer(e.id)) {
          EXPECT_GE(outline, w + h) << "the outline is drawn";
        } else {
          EXPECT_GE(inside, (w - 4) * (h - 4)) << "the rectangle is filled";
          EXPECT_EQ(shaded_apart, 0) << "shaded as the evenly weighted rectangle";
        }
      }
    }
}

// Rectangles of seeded sizes and places, z = 1, as each kind of rational
// patch with two corners weighted 1e15 to 1e30, the others 1: two
// opposite corners (the inside then crowds onto the diagonal between
// them, its derivatives parallel there to far below rounding) or the two
// of one side (the inside crowds onto that side). The patch is the same
// rectangle whatever its weights: every renderer draws it where the
// rectangle projects, fills it or outlines it, and posts nothing.
TEST_F(CoverageTest, ARationalPatchWithTwoHeavyCornersIsDrawn) {
  std::mt19937 rng(962);
  std::uniform_real_distribution<double> low(-5.5, -1.5), high(1.5, 5.5), exponent(15, 30);
  const int pairs[6][2] = {{0, 3}, {1, 2}, {0, 1}, {2, 3}, {0, 2}, {1, 3}};
  for (int round = 0; round < 12; round++) {
    const int *pair = pairs[round % 6];
    const double x0 = low(rng), x1 = high(rng), y0 = low(rng) * 0.6, y1 = high(rng) * 0.6;
    const double heavy = std::pow(10.0, exponent(rng));
    double weights[4] = {1, 1, 1, 1};
    for (int corner : {pair[0], pair[1]}) weights[corner] = heavy;
    const PatchKind kind = kPatchKinds[std::uniform_int_distribution<int>(0, 4)(rng)];
    const Box rectangle = box_of({{(float)x0, (float)y0, 1}, {(float)x1, (float)y1, 1}});
    const int w = rectangle.x1 - rectangle.x0 + 1, h = rectangle.y1 - rectangle.y0 + 1;
    for (const RenderExecute &e : kRenderExecutes) {
      SCOPED_TRACE(std::string(e.name) + " kind " + std::to_string(kind) + " heavy corners " +
                   std::to_string(pair[0]) + std::to_string(pair[1]) + " weight " +
                   std::to_string(heavy));
      set_scene({weighted_rectangle(kind, weights, 1, {x0, x1, y0, y1})});
      clear_log();
      EXPECT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
      EXPECT_EQ(numbers(), std::vector<CtInt32>{});
      int inside = 0, outside = 0, outline = 0;
      for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
          if (!drawn(x, y)) continue;
          if (!rectangle.holds(x, y)) {
            outside++;
            continue;
          }
          inside++;
          outline += x <= rectangle.x0 + 2 || x >= rectangle.x1 - 2 || y <= rectangle.y0 + 2 ||
                     y >= rectangle.y1 - 2;
        }
      EXPECT_EQ(outside, 0);
      if (line_renderer(e.id))
        EXPECT_GE(outline, w + h) << "the outline is drawn";
      else
        EXPECT_GE(inside, (w - 4) * (h - 4)) << "the rectangle is filled";
    }
  }
}

// A patch folded onto a line has no normal anywhere: the renderers that
// facet it leave it out and say so (611), rather than draw nothing in
// silence; the others still draw the rest of the scene.
TEST_F(CoverageTest, APatchWithNoNormalIsLeftOutAndSaysSo) {
  const double line[16] = {-3, 0, 0, 1, 3, 0, 0, 1, -3, 0, 0, 1, 3, 0, 0, 1};
  const std::vector<float> left = {-5, -2, 0, -1, -2, 0, -3, 2, 0};
  for (const RenderExecute &e : kRenderExecutes) {
    if (line_renderer(e.id)) continue; // they draw its generator curves
    SCOPED_TRACE(e.name);
    set_scene(
        {CvPrimitiveCreateBiLinearPatch(CV_TRUE, line), polygon(left, CvPrimitiveCreatePolygon)});
    clear_log();
    render(e.id);
    const std::vector<CtInt32> posted = numbers();
    EXPECT_NE(std::find(posted.begin(), posted.end(), 611), posted.end());
    int drawn_pixels = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) drawn_pixels += drawn(x, y);
    EXPECT_GT(drawn_pixels, 0) << "the triangle is drawn";
  }
}

} // namespace
} // namespace cvtest
