// A faceted sphere through the A-buffer renderer: the renderer expands the
// surface primitive into facets through the surface module, and the picture
// matches the analytic one of a unit-albedo sphere lit from the eye.
#include <cmath>

#include "../render/render_fixture.h"
#include "surface/im_vars.h"

namespace {

using rtest::recorded;
using rtest::RenderTest;

constexpr int kSize = 64;
constexpr double kRadius = 20, kCentre = 32;

class FacetRender : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    for (CtEntryQuery q : {ar_module_query, fa_module_query, sf_module_query, im_module_query})
      ASSERT_EQ(ss_module_register(q), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    CtData d;
    CvDataSetEnum(&d, CV_OUTPUT_RGBA_FLOAT_CLAMP);
    ASSERT_EQ(CvControlSet(CV_CONTROL_SCAN_OUTPUT, &d), 0u);
    recorded().channels = 4;
  }
  void TearDown() override {
    CvPrimitiveListSet(nullptr);
    if (sphere) CvPrimitiveDestroy(sphere);
    if (material) CvMaterialDestroy(material);
    if (refinement) CvFacetRefinementDestroy(refinement);
    RenderTest::TearDown();
  }

  // A sphere of the implicit class with the properties its constructor
  // would set, in white matte, with a refinement of its own.
  void make_sphere() {
    const CtDouble o[3] = {kCentre, kCentre, 0}, w[3] = {0, 0, 1}, p[3] = {kRadius, 0, 0};
    ImInstance *in = im_instance_create(IM_SPHERE, o, w, p);
    ASSERT_NE(in, nullptr);
    sphere = CvPrimitiveCreateSurface(im_class(IM_SPHERE), in);
    ASSERT_NE(sphere, nullptr);
    CtDouble rect[4] = {0, 1, 0, 1}, period = 1;
    const float r = kRadius, c = kCentre;
    CtFloat box[6] = {c - r, c + r, c - r, c + r, -r, r};
    CtData d;
    CvDataSetGenericPtr(&d, rect);
    ASSERT_EQ(CvPrimitiveSetProperty(sphere, CV_PROP_PRIM_SURF_UV_BOUNDS, &d), 0u);
    CvDataSetGenericPtr(&d, box);
    ASSERT_EQ(CvPrimitiveSetProperty(sphere, CV_PROP_PRIM_BOUNDS, &d), 0u);
    CvDataSetGenericPtr(&d, &period);
    ASSERT_EQ(CvPrimitiveSetProperty(sphere, CV_PROP_PRIM_U_PERIOD, &d), 0u);
    ASSERT_EQ(CvPrimitiveSetSurfaceFlags(sphere,
                                         CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_UV_PLANAR |
                                             CV_SURF_FLAG_V_MIN_SINGULARITY |
                                             CV_SURF_FLAG_V_MAX_SINGULARITY,
                                         0xffffffu),
              0u);
    refinement = CvFacetRefinementCreate();
    ASSERT_EQ(CvPrimitiveSetFacetRefinement(sphere, refinement), 0u);
    material = CvMaterialCreate();
    ASSERT_EQ(CvMaterialSetShaderByPrototype(material, CV_SHADER_CLASS_REFLECTANCE, "matte"), 0u);
    ASSERT_EQ(CvMaterialSetColour(material, CtColour{1, 1, 1}), 0u);
    ASSERT_EQ(CvPrimitiveSetMaterial(sphere, material), 0u);
  }

  CtPrim sphere = nullptr;
  CtMaterial material = nullptr;
  CtFacetRefinement refinement = nullptr;
};

TEST_F(FacetRender, SphereMatchesTheAnalyticPicture) {
  // The fixture's orthographic view, from far enough to see the whole
  // sphere.
  set_view(kSize, kSize);
  CtPoint from{kCentre, kCentre, 50}, to{kCentre, kCentre, 0};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, kSize), 0u);
  ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 100.0), 0u);
  make_sphere();
  set_scene({sphere});
  // One white distant light shining down -z, from the eye's side.
  CtShader light = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "distant");
  ASSERT_NE(light, nullptr);
  set_lights({light});

  // Coarse facets, then fine ones: the picture comes closer to the sphere's.
  double mean_error[2];
  const double flatness[2] = {0.5, 0.01}; // pixels
  for (int run = 0; run < 2; run++) {
    CtData d;
    CvDataSetDouble(&d, flatness[run]);
    ASSERT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_IMAGE_FLATNESS, &d), 0u);
    ASSERT_EQ(render(CV_EXECUTE_REN_FULL), 0u);
    ASSERT_EQ((int)recorded().rows_float.size(), kSize);

    // Pixel (x, y) shows world (x + 1/2, size - y - 1/2); its brightness is
    // the normal's z, sqrt(1 - (d / R)^2) at distance d from the centre.
    // Shading is exact at the facets' vertices and interpolated between.
    double alpha_sum = 0, worst = 0, error_sum = 0;
    int inside = 0;
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) {
        const float *p = pixelf(x, y);
        ASSERT_NE(p, nullptr);
        alpha_sum += p[3];
        const double dx = x + 0.5 - kCentre, dy = kSize - y - 0.5 - kCentre;
        const double r = std::hypot(dx, dy) / kRadius;
        if (r < 0.9) {
          const double expected = std::sqrt(1 - r * r);
          worst = std::fmax(worst, std::fabs(p[0] - expected));
          error_sum += std::fabs(p[0] - expected);
          inside++;
          EXPECT_EQ(p[3], 1.0f) << x << "," << y;
          EXPECT_EQ(p[0], p[1]);
          EXPECT_EQ(p[0], p[2]);
        } else if (r > 1 + 1.5 / kRadius) {
          EXPECT_EQ(p[3], 0.0f) << x << "," << y;
        }
      }
    mean_error[run] = error_sum / inside;
    if (run == 0) continue;
    EXPECT_LT(worst, 0.03);
    EXPECT_LT(mean_error[1], 0.008);
    // Coverage adds up to the disk's area, less the slivers between the
    // outline's chords and the circle.
    const double disk = M_PI * kRadius * kRadius;
    EXPECT_LT(alpha_sum, disk * 1.002);
    EXPECT_GT(alpha_sum, disk * 0.99);
  }
  EXPECT_LT(mean_error[1], mean_error[0] / 2);
  // The renderer asked for the facets: they were made for the frame and
  // handed back, so the primitive keeps none.
  CtData d;
  ASSERT_EQ(CvPrimitiveGetProperty(sphere, CV_PROP_PRIM_FACETS, &d), 0u);
  EXPECT_EQ(*static_cast<CtPrim *>(d.value.ptr), nullptr);
}

} // namespace
