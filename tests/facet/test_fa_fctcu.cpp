// Face-curve faceting: straight spans give their ends, discontinuities cut
// spans whose shared point comes once, levels bound the halving, spans
// behind the eye are clipped away, and a faceting cannot nest.
#include <vector>

#include "facet_fixture.h"
#include "fa_fctcu.h"
#include "fa_view.h"
#include "surface/sf_curve.h"
#include "trim_curves.h"

namespace {

using cvtest::UV;

struct Emitted {
  char kind; // 's'tart, 'a'dd, 'e'nd
  double t;
};

std::vector<Emitted> *g_out;

void on_start(FaCurveContext *, const FaCurveSample *s) { g_out->push_back({'s', s->t}); }
void on_add(FaCurveContext *, const FaCurveSample *s) { g_out->push_back({'a', s->t}); }
void on_end(FaCurveContext *, const FaCurveSample *s) { g_out->push_back({'e', s->t}); }

CtStatus nested_status;
void nesting_start(FaCurveContext *c, const FaCurveSample *s) {
  FaRefinement r = {};
  nested_status = fa_face_curve_facet(nullptr, nullptr, &r, 0, nullptr, 0, 1, 0, nullptr, c,
                                      on_start, on_add, on_end);
  on_start(c, s);
}

CtStatus interrupt_now() { return CV_STATUS_INTERRUPTED; }

class FaceCurve : public cvtest::SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    g_out = &out;
    classes.make();
  }
  void TearDown() override {
    for (SfSurfaceCurve *c : curves) c->cls->destroy(c);
    SurfaceFacetTest::TearDown();
    if (plane_class) CvSurfaceClassDestroy(plane_class);
  }
  // The plane z = depth over the unit square, linear in u and v.
  SfEvaluatedSurface *plane(double depth = 0) {
    if (!plane_class) {
      plane_class = CvSurfaceClassCreate();
      CvSurfaceClassSetCallBack(plane_class, CV_SURF_CLASS_FUNC_POINT, (CtPointer)plane_point);
    }
    g_depth = depth;
    const double rect[4] = {0, 1, 0, 1};
    CtPrim p =
        surface(IM_DISK, {0.0, 1.0}, rect,
                CV_SURF_FLAG_PLANAR | CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR, plane_class);
    prims.push_back(p);
    return evaluated(p);
  }
  static CtStatus plane_point(CtPointer, const CtDouble uv[2], CtDouble p[3]) {
    p[0] = uv[0];
    p[1] = uv[1];
    p[2] = g_depth;
    return 0;
  }
  SfSurfaceCurve *line(SfEvaluatedSurface *s, UV a, UV b, std::vector<double> disc = {}) {
    auto *c = sf_curve_create(classes.line, new cvtest::TrimCurveClasses::Line{a, b}, s, 0, 1,
                              CV_FALSE, CV_TRUE, static_cast<CtNat32>(disc.size()), disc.data());
    curves.push_back(c);
    return c;
  }
  SfSurfaceCurve *circle(SfEvaluatedSurface *s) {
    auto *c =
        sf_curve_create(classes.circle, new cvtest::TrimCurveClasses::Circle{{0.5, 0.5}, 0.3, 1}, s,
                        0, 1, CV_TRUE, CV_FALSE, 0, nullptr);
    curves.push_back(c);
    return c;
  }
  CtStatus facet(SfSurfaceCurve *c, const FaRefinement &r, CtNat32 flags = 0,
                 FaInterruptTest interrupt = nullptr, FaCurveOut start = on_start) {
    out.clear();
    CtDouble *disc = nullptr;
    const CtNat32 n = c->cls->discontinuities(c, &disc);
    FaCurveContext context = {FA_CURVE_UV, nullptr};
    return fa_face_curve_facet(c, nullptr, &r, flags, interrupt, 0, 1, n, disc, &context, start,
                               on_add, on_end);
  }
  std::string kinds() const {
    std::string k;
    for (const Emitted &e : out) k += e.kind;
    return k;
  }
  static inline double g_depth = 0;
  cvtest::TrimCurveClasses classes;
  CtSurfClass plane_class = nullptr;
  std::vector<CtPrim> prims;
  std::vector<SfSurfaceCurve *> curves;
  std::vector<Emitted> out;
};

FaRefinement world(double flatness, CtNat16 max_level = 16) {
  FaRefinement r = {};
  r.flags = FA_HAS_WORLD_FLATNESS | FA_HAS_MAX_LEVEL | FA_WORLD_SPACE;
  r.values[CV_FACET_CRIT_WORLD_FLATNESS] = flatness * flatness;
  r.max_level = max_level;
  return r;
}

TEST_F(FaceCurve, StraightSpansGiveTheirEndsAndSharedPointsComeOnce) {
  SfEvaluatedSurface *s = plane();
  ASSERT_EQ(facet(line(s, {0.1, 0.2}, {0.9, 0.7}), world(1e-6)), 0u);
  EXPECT_EQ(kinds(), "se");
  EXPECT_EQ(out[0].t, 0);
  EXPECT_EQ(out[1].t, 1);
  // A discontinuity in the middle: two spans, the middle point once, and
  // discontinuities at the ends or outside cut nothing.
  ASSERT_EQ(facet(line(s, {0.1, 0.2}, {0.9, 0.7}, {-1, 0, 0.5, 1, 2}), world(1e-6)), 0u);
  EXPECT_EQ(kinds(), "sae");
  EXPECT_EQ(out[1].t, 0.5);
  // A parametric tolerance makes the straight span one to be judged:
  // a straight line halves no further.
  FaRefinement r = world(1e-6);
  r.flags |= FA_HAS_SPARE;
  r.values[FA_SPARE] = 1e-12;
  ASSERT_EQ(facet(line(s, {0.1, 0.2}, {0.9, 0.7}), r), 0u);
  EXPECT_EQ(kinds(), "se");
}

TEST_F(FaceCurve, LevelsBoundTheHalving) {
  SfEvaluatedSurface *s = plane();
  // Minimum and maximum level 3: every span halves to depth 3.
  FaRefinement r = {};
  r.flags = FA_HAS_MIN_LEVEL | FA_HAS_MAX_LEVEL;
  r.min_level = r.max_level = 3;
  ASSERT_EQ(facet(circle(s), r), 0u);
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(kinds(), "saaaaaaae");
  for (size_t k = 0; k < out.size(); k++) EXPECT_DOUBLE_EQ(out[k].t, k / 8.0);
  // Maximum level 0 does not stop the first halving.
  ASSERT_EQ(facet(circle(s), world(1e-9, 0)), 0u);
  EXPECT_EQ(kinds(), "sae");
  // The world flatness refines a circle until its chords are flat enough.
  ASSERT_EQ(facet(circle(s), world(1e-3)), 0u);
  const size_t n = out.size();
  EXPECT_GE(n, 9u);
  EXPECT_EQ(out.front().kind, 's');
  EXPECT_EQ(out.back().kind, 'e');
  ASSERT_EQ(facet(circle(s), world(1e-5)), 0u);
  EXPECT_GT(out.size(), n);
}

TEST_F(FaceCurve, SpansBehindTheEyeAreClippedAway) {
  CtPoint from{0.5, 0.5, 5}, to{0.5, 0.5, 0};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 0.8), 0u);
  ASSERT_EQ(fa_view_setup(), 0u);
  FaRefinement r = {};
  r.flags = FA_HAS_IMAGE_FLATNESS | FA_HAS_MAX_LEVEL;
  r.values[CV_FACET_CRIT_IMAGE_FLATNESS] = 0.25;
  r.max_level = 8;
  SfEvaluatedSurface *behind = plane(20);
  ASSERT_EQ(facet(circle(behind), r, FA_CURVE_CLIP), 0u);
  EXPECT_TRUE(out.empty()) << kinds();
  // Without clipping the same span is emitted.
  ASSERT_EQ(facet(circle(behind), r), 0u);
  EXPECT_EQ(out.front().kind, 's');
  EXPECT_EQ(out.back().kind, 'e');
  // In front of the eye, clipping changes nothing.
  SfEvaluatedSurface *front = plane(0);
  ASSERT_EQ(facet(circle(front), r, FA_CURVE_CLIP), 0u);
  const std::string clipped = kinds();
  ASSERT_EQ(facet(circle(front), r), 0u);
  EXPECT_EQ(kinds(), clipped);
  EXPECT_GT(out.size(), 4u);
}

TEST_F(FaceCurve, InterruptsAndNestingAreRefused) {
  SfEvaluatedSurface *s = plane();
  EXPECT_EQ(facet(circle(s), world(1e-4), 0, interrupt_now),
            CV_SEVERITY_WARNING | CV_STATUS_INTERRUPTED | CV_STATUS_FAILED);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(facet(circle(s), world(1e-4), 0, nullptr, nesting_start), 0u);
  EXPECT_EQ(nested_status, CV_STATUS_ERROR_ARGUMENT);
  // The refused call left the running one intact.
  EXPECT_EQ(out.front().kind, 's');
  EXPECT_EQ(out.back().kind, 'e');
}

} // namespace
