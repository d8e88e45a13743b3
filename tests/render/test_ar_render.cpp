// The A-buffer renderer end to end: scenes of flat constant-colour
// polygons in an orthographic view (world x, y = pixel x, h - y), rendered
// through the preview, anti-aliased and shadow-map executes, compared
// against pixel-centre tests, analytic coverage and hand-worked blends.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "render_fixture.h"
#include "shading/si_compiled.h"
#include "shading/si_internal.h"

namespace rtest {
namespace {

// A background shader for the tests: Cb is a fixed sky colour.
struct TestSky {
  SiInstanceHead head;
  CtColour *Cb;
};
void test_sky_evaluate(void *data) { *((TestSky *)data)->Cb = CtColour{0.2f, 0.4f, 0.6f}; }
const SiGlobalUse test_sky_globals[] = {SI_GLOBAL_OF(TestSky, Cb, "Cb")};
const SiCompiledShader test_sky = {"cvh_test_sky_background", "test sky",
                                   CV_SHADER_CLASS_BACKGROUND, sizeof(TestSky),
                                   SI_NO_TABLE, SI_TABLE(test_sky_globals), CV_FALSE,
                                   test_sky_evaluate, test_sky_evaluate, nullptr, nullptr, nullptr};
SI_COMPILED_SHADER(cvh_test_sky_background, test_sky)
const CtColour sky{0.2f, 0.4f, 0.6f};

// A background shader that reads the eye direction: Cb = (1 + unitI) / 2.
struct TestEye {
  SiInstanceHead head;
  CtColour *Cb;
  CtVector *unitI;
};
void test_eye_evaluate(void *data) {
  TestEye *d = (TestEye *)data;
  const CtVector u = *d->unitI;
  *d->Cb = CtColour{0.5f + 0.5f * u.x, 0.5f + 0.5f * u.y, 0.5f + 0.5f * u.z};
}
const SiGlobalUse test_eye_globals[] = {SI_GLOBAL_OF(TestEye, Cb, "Cb"),
                                        SI_GLOBAL_OF(TestEye, unitI, "unitI")};
const SiCompiledShader test_eye = {"cvh_test_eye_background", "test eye",
                                   CV_SHADER_CLASS_BACKGROUND, sizeof(TestEye),
                                   SI_NO_TABLE, SI_TABLE(test_eye_globals), CV_FALSE,
                                   test_eye_evaluate, test_eye_evaluate, nullptr, nullptr, nullptr};
SI_COMPILED_SHADER(cvh_test_eye_background, test_eye)

std::vector<std::vector<float>> g_depth_rows;
CtInt32 g_depth_columns = 0;
CtStatus record_depth_row(CtInt32 y, void *row) {
  if ((CtInt32)g_depth_rows.size() <= y) g_depth_rows.resize(y + 1);
  const float *f = (const float *)row;
  g_depth_rows[y].assign(f, f + g_depth_columns);
  return 0;
}

class ABuffer : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_EQ(ss_module_register(ar_module_query), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    CtData d;
    CvDataSetEnum(&d, CV_OUTPUT_RGBA_FLOAT_CLAMP);
    ASSERT_EQ(CvControlSet(CV_CONTROL_SCAN_OUTPUT, &d), 0u);
    recorded().channels = 4;
    posted().clear();
  }

  void TearDown() override {
    CvBackgroundSet(nullptr);
    for (CtShader b : backgrounds_) CvShaderDestroy(b);
    backgrounds_.clear();
    CvPrimitiveListSet(nullptr);
    for (CtMaterial m : materials_) CvMaterialDestroy(m);
    materials_.clear();
    RenderTest::TearDown();
  }

  static inline std::vector<CtShader> backgrounds_;
  static inline std::vector<CtMaterial> materials_;

  static void set_background(CtShader b) {
    ASSERT_NE(b, nullptr);
    backgrounds_.push_back(b);
    ASSERT_EQ(CvBackgroundSet(b), 0u);
  }

  static void use_sky() {
    cvh_test_sky_background();
    set_background(CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "test sky"));
  }

  // A quadrilateral given clockwise (as seen from the eye) as two
  // front-facing triangles (two primitives) sharing the diagonal p0-p2.
  static std::vector<CtPrim> quad(V3 p0, V3 p1, V3 p2, V3 p3, CtColour c, CtColour c2) {
    V3 a[3] = {p0, p2, p1}, b[3] = {p0, p3, p2};
    return {triangle(a, c), triangle(b, c2)};
  }

  // A one-polygon rectangle (world x0..x1, y0..y1 at depth z).
  static CtPrim rect(float x0, float x1, float y0, float y1, float z, CtColour c) {
    V3 p[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    return polygon(p, 4, c);
  }

  // One polygon of n vertices, counter-clockwise in world x, y, with a
  // constant colour.
  static CtPrim polygon(const V3 *p, CtNat32 n, CtColour c) {
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    CvDataSetGenericPtr(&values[0], (void *)p);
    CtPrim prim = CvPrimitiveCreatePolygon(n, 1, props, values);
    EXPECT_NE(prim, nullptr);
    CtMaterial m = CvMaterialCreate();
    materials_.push_back(m);
    EXPECT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "constant"), 0u);
    EXPECT_EQ(CvMaterialSetColour(m, c), 0u);
    EXPECT_EQ(CvPrimitiveSetMaterial(prim, m), 0u);
    return prim;
  }

  // Row y of the image as letters: the index of the colour in cs, '.' for black.
  static std::string row_letters(int y, int width, const std::vector<CtColour> &cs) {
    std::string out;
    for (int x = 0; x < width; x++) {
      const float *p = pixelf(x, y);
      char c = '?';
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) c = '.';
      for (size_t i = 0; i < cs.size(); i++)
        if (p[0] == cs[i].red && p[1] == cs[i].green && p[2] == cs[i].blue) c = (char)('A' + i);
      out += c;
    }
    return out;
  }

  static void expect_pixel(int x, int y, CtColour c, float alpha, float tol, const char *what) {
    const float *p = pixelf(x, y);
    ASSERT_NE(p, nullptr) << what;
    EXPECT_NEAR(p[0], c.red, tol) << what << " pixel " << x << "," << y;
    EXPECT_NEAR(p[1], c.green, tol) << what << " pixel " << x << "," << y;
    EXPECT_NEAR(p[2], c.blue, tol) << what << " pixel " << x << "," << y;
    EXPECT_NEAR(p[3], alpha, tol) << what << " pixel " << x << "," << y;
  }
};

const CtColour red{1, 0, 0}, green{0, 1, 0}, white{1, 1, 1}, black{0, 0, 0};

TEST_F(ABuffer, EmptySceneIsBackgroundWithAlphaZero) {
  set_view(6, 4);
  set_scene({});
  for (CtExecute id : {CV_EXECUTE_REN_PREVIEW, CV_EXECUTE_REN_FULL}) {
    recorded().rows_float.clear();
    ASSERT_EQ(render(id), 0u);
    ASSERT_EQ(recorded().rows_float.size(), 4u);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 6; x++) expect_pixel(x, y, black, 0.0f, 0.0f, "empty");
  }
  use_sky();
  for (CtExecute id : {CV_EXECUTE_REN_PREVIEW, CV_EXECUTE_REN_FULL}) {
    ASSERT_EQ(render(id), 0u);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 6; x++) expect_pixel(x, y, sky, 0.0f, 1e-6f, "empty, sky");
  }
}

TEST_F(ABuffer, BackgroundReadingTheEyeDirectionGetsItPerPixel) {
  cvh_test_eye_background();
  set_background(CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "test eye"));
  set_scene({});
  auto dir = [](int x, int y) {
    const float *p = pixelf(x, y);
    return CtVector{2 * p[0] - 1, 2 * p[1] - 1, 2 * p[2] - 1};
  };
  // Parallel view down -z: the view direction everywhere.
  set_view(6, 4);
  for (CtExecute id : {CV_EXECUTE_REN_PREVIEW, CV_EXECUTE_REN_FULL}) {
    ASSERT_EQ(render(id), 0u);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 6; x++) {
        CtVector d = dir(x, y);
        EXPECT_NEAR(d.x, 0, 1e-5);
        EXPECT_NEAR(d.y, 0, 1e-5);
        EXPECT_NEAR(d.z, -1, 1e-5);
      }
  }
  // Perspective view from (3, 2, 10) at (3, 2, 0): unit directions through
  // each pixel, mirrored about the image's centre lines, leaning outwards.
  CtPoint from{3, 2, 10}, to{3, 2, 0};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 60.0), 0u);
  for (CtExecute id : {CV_EXECUTE_REN_PREVIEW, CV_EXECUTE_REN_FULL}) {
    ASSERT_EQ(render(id), 0u);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 6; x++) {
        CtVector d = dir(x, y), m = dir(5 - x, 3 - y);
        EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0, 1e-4) << x << "," << y;
        EXPECT_NEAR(d.x, -m.x, 1e-5);
        EXPECT_NEAR(d.y, -m.y, 1e-5);
        EXPECT_NEAR(d.z, m.z, 1e-5);
        EXPECT_LT(d.z, 0);
        EXPECT_EQ(d.x > 0, x >= 3) << x << "," << y; // right of centre: +x
        EXPECT_EQ(d.y > 0, y < 2) << x << "," << y;  // upper rows: +y
      }
  }
}

TEST_F(ABuffer, ShadowMapOfAnEmptySceneHoldsFarDepths) {
  set_view(5, 3);
  set_scene({});
  g_depth_rows.clear();
  g_depth_columns = 5;
  ASSERT_EQ(CvCallBackSet(SR_CALLBACK_ROW_OUTPUT, (CtFunction)record_depth_row), 0u);
  ASSERT_EQ(render(CV_EXECUTE_REN_SHADOW_MAP), 0u);
  ASSERT_EQ(g_depth_rows.size(), 3u);
  for (const auto &row : g_depth_rows)
    for (float d : row) EXPECT_EQ(d, 1e20f);
}

TEST_F(ABuffer, ShadowMapStoresDepthBeyondTheNearPlane) {
  // Parallel view from z = 10, near distance 1: a plane at z = 2 lies 8
  // from the eye, 7 beyond the near plane.
  set_view(4, 4);
  V3 a[3] = {{-1, -1, 2}, {5, -1, 2}, {-1, 5, 2}}, b[3] = {{5, -1, 2}, {5, 5, 2}, {-1, 5, 2}};
  set_scene({triangle(a, white), triangle(b, white)});
  g_depth_rows.clear();
  g_depth_columns = 4;
  ASSERT_EQ(CvCallBackSet(SR_CALLBACK_ROW_OUTPUT, (CtFunction)record_depth_row), 0u);
  ASSERT_EQ(render(CV_EXECUTE_REN_SHADOW_MAP), 0u);
  ASSERT_EQ(g_depth_rows.size(), 4u);
  for (const auto &row : g_depth_rows)
    for (float d : row) EXPECT_NEAR(d, 7.0f, 1e-3f);
}

TEST_F(ABuffer, ShadowMapThroughTheImageDriverStaysInsideItsRow) {
  // A shadow map run without the row output override goes to the image
  // driver like any frame: with 16-byte RGBA pixels in force the driver
  // reads 16 bytes per pixel, so the row it is handed must hold that many
  // (the depths fill its first floats).
  set_view(5, 3);
  set_scene({});
  ASSERT_EQ(render(CV_EXECUTE_REN_SHADOW_MAP), 0u);
  ASSERT_EQ(recorded().rows_float.size(), 3u);
  for (int y = 0; y < 3; y++) {
    const float *row = pixelf(0, y);
    for (int x = 0; x < 5; x++) EXPECT_EQ(row[x], 1e20f) << x << "," << y;
  }
}

// Pixel centres on each side of the shared diagonal of an 8 x 6 rectangle
// (the diagonal passes through no pixel centre).
TEST_F(ABuffer, PreviewSharedEdgeSplitsPixelsByCentre) {
  set_view(10, 8);
  // World y = 8 - pixel y. Rectangle pixels x 1..9, y 1..7: world x 1..9, y 1..7.
  auto prims = quad({1, 7, 0}, {9, 7, 0}, {9, 1, 0}, {1, 1, 0}, red, green);
  set_scene(prims);
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  for (int y = 0; y < 8; y++) {
    for (int x = 0; x < 10; x++) {
      double cx = x + 0.5, cy = 8 - (y + 0.5); // world position of the centre
      bool inside = cx > 1 && cx < 9 && cy > 1 && cy < 7;
      // Diagonal from (1, 7) to (9, 1): above it (the first triangle) is red.
      double side = (9 - 1) * (cy - 7) - (1 - 7) * (cx - 1);
      if (!inside) expect_pixel(x, y, black, 0.0f, 0.0f, "outside");
      else expect_pixel(x, y, side > 0 ? red : green, 1.0f, 0.0f, "inside");
    }
  }
}

TEST_F(ABuffer, PreviewNearerPolygonAndInterpenetration) {
  set_view(10, 4);
  // A flat red square at z = 0 and a green one tilted so that z = (x - 4.2) / 2:
  // green is nearer (larger z) right of x = 4.2, so centres 4.5 and on.
  auto flat = quad({0, 4, 0}, {10, 4, 0}, {10, 0, 0}, {0, 0, 0}, red, red);
  auto tilt = quad({0, 4, -2.1f}, {10, 4, 2.9f}, {10, 0, 2.9f}, {0, 0, -2.1f}, green, green);
  std::vector<CtPrim> all = flat;
  all.insert(all.end(), tilt.begin(), tilt.end());
  set_scene(all);
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 10; x++)
      expect_pixel(x, y, x >= 4 ? green : red, 1.0f, 0.0f, "interpenetration");
}

TEST_F(ABuffer, PreviewTieRulesOnCoplanarRectangles) {
  // Rectangles at the same depth, rows 1..2, first A then B in the scene.
  // Where B opens inside A it is not strictly nearer, so A stays the run;
  // when A ends first, the pixels since B opened are resolved one by one
  // and the span later in the open list (B, ending later) takes them.
  // When B ends inside A, A is nearest at every event and keeps them all.
  struct Case {
    const char *what;
    float ax0, ax1, bx0, bx1;
    const char *row;
  };
  const Case cases[] = {
      {"overlapping", 2, 9, 5, 12, "..AAABBBBBBB"},
      {"nested", 2, 12, 5, 9, "..AAAAAAAAAA"},
      {"disjoint", 1, 4, 6, 9, ".AAA..BBB..."},
  };
  const CtColour a{0.25f, 0.5f, 0.75f}, b{0.75f, 0.5f, 0.25f};
  for (const Case &c : cases) {
    set_view(12, 4);
    set_scene({rect(c.ax0, c.ax1, 1, 3, 0, a), rect(c.bx0, c.bx1, 1, 3, 0, b)});
    // Any other execute id of the module renders the preview too.
    for (CtExecute id : {CV_EXECUTE_REN_PREVIEW, (CtExecute)0x200007u}) {
      ASSERT_EQ(render(id), 0u);
      EXPECT_EQ(row_letters(0, 12, {a, b}), "............") << c.what;
      EXPECT_EQ(row_letters(1, 12, {a, b}), c.row) << c.what;
      EXPECT_EQ(row_letters(2, 12, {a, b}), c.row) << c.what;
    }
  }
}

TEST_F(ABuffer, FullHalfCoveredPixels) {
  set_view(8, 4);
  // Rectangle x 1..4.5, all rows: pixel 4 is half covered by a vertical edge.
  auto prims = quad({1, 4, 0}, {4.5f, 4, 0}, {4.5f, 0, 0}, {1, 0, 0}, white, white);
  set_scene(prims);
  ASSERT_EQ(render(CV_EXECUTE_REN_FULL), 0u);
  for (int y = 0; y < 4; y++) {
    expect_pixel(0, y, black, 0.0f, 1e-6f, "left of the rectangle");
    for (int x = 1; x < 4; x++) expect_pixel(x, y, white, 1.0f, 1e-6f, "inside");
    expect_pixel(4, y, {0.5f, 0.5f, 0.5f}, 0.5f, 1e-6f, "half covered");
    for (int x = 5; x < 8; x++) expect_pixel(x, y, black, 0.0f, 1e-6f, "right");
  }
  // Over a background shader the half-covered pixel is the mean.
  use_sky();
  ASSERT_EQ(render(CV_EXECUTE_REN_FULL), 0u);
  for (int y = 0; y < 4; y++) {
    expect_pixel(4, y, {0.6f, 0.7f, 0.8f}, 0.5f, 1e-6f, "half over sky");
    expect_pixel(6, y, sky, 0.0f, 1e-6f, "sky");
  }
}

// A polygon wholly inside the view and one the image side cuts, drawn
// frame after frame: each frame covers the same pixels, the first
// polygon's vertex ring stays as the program made it, and both go
// without a complaint when the program destroys them.
TEST_F(ABuffer, PolygonsInsideAndCutByTheViewDrawAgainAndKeepTheirRings) {
  set_view(10, 6);
  CtPrim inside = rect(1, 4, 1, 4, 0, white); // pixels 1..3, rows 2..4
  CtPrim cut = rect(7, 12, 1, 4, 0, red);     // pixels 7..9, cut at x = 10
  set_scene({inside, cut});
  auto ring_of = [](CtPrim prim) {
    CtData d;
    EXPECT_EQ(CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d), 0u);
    CtPoly poly = *(CtPoly *)d.value.ptr;
    EXPECT_EQ(CvPolygonGetProperty(prim, poly, CV_PROP_POLY_VREFS, &d), 0u);
    std::vector<std::pair<CtVref, CtVert>> nodes;
    CtVref ring = *(CtVref *)d.value.ptr, r = ring;
    do {
      EXPECT_EQ(CvGenericReferenceDebug(r), 0u);
      nodes.push_back({r, CvVertexReferenceGetVert(r)});
      r = CvVertexReferenceGetNext(r);
    } while (r != ring && nodes.size() < 8);
    return nodes;
  };
  const auto made = ring_of(inside);
  ASSERT_EQ(made.size(), 4u);
  for (int frame = 0; frame < 3; frame++) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(render(CV_EXECUTE_REN_FULL), 0u);
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 10; x++) {
        const bool rows = y >= 2 && y <= 4;
        const CtColour want = rows && x >= 1 && x <= 3 ? white : rows && x >= 7 ? red : black;
        expect_pixel(x, y, want, want.red == 0 ? 0.0f : 1.0f, 1e-6f, "frame");
      }
    EXPECT_EQ(ring_of(inside), made);
  }
  ASSERT_EQ(CvPrimitiveListSet(nullptr), 0u);
  posted().clear();
  EXPECT_EQ(CvPrimitiveDestroy(inside), 0u);
  EXPECT_EQ(CvPrimitiveDestroy(cut), 0u);
  EXPECT_TRUE(posted().empty());
}

TEST_F(ABuffer, FullSharedEdgesLeaveNoSeamAndCoverageFollowsArea) {
  set_view(10, 8);
  auto prims = quad({1, 7, 0}, {9, 7, 0}, {9, 1, 0}, {1, 1, 0}, red, green);
  set_scene(prims);
  ASSERT_EQ(render(CV_EXECUTE_REN_FULL), 0u);
  for (int y = 1; y < 7; y++) {
    for (int x = 1; x < 9; x++) {
      const float *p = pixelf(x, y);
      // No seam, no double coverage: red and green add up to the pixel.
      EXPECT_NEAR(p[0] + p[1], 1.0f, 1e-5f) << x << "," << y;
      EXPECT_NEAR(p[3], 1.0f, 1e-5f) << x << "," << y;
      // Red's share against the exact area above the diagonal y = 7 - 0.75 (x - 1),
      // integrated over the pixel (world y runs from 7 - y down to 7 - y - 1).
      double top = 8 - y, bottom = top - 1, area = 0;
      const int n = 400;
      for (int i = 0; i < n; i++) {
        double cx = x + (i + 0.5) / n, line = 7 - 0.75 * (cx - 1);
        double above = top - std::max(bottom, std::min(top, line));
        area += above / n;
      }
      EXPECT_NEAR(p[0], area, 1.0 / 16) << x << "," << y;
    }
  }
}

TEST_F(ABuffer, FullInterpenetrationBlendsInsideThePixel) {
  // Single triangles larger than the view, so that only the window's
  // borders cut them: red flat at z = 0, green at z = (x - 4.2) / 2.
  set_view(10, 4);
  V3 flat[3] = {{-10, -10, 0}, {30, -10, 0}, {-10, 30, 0}};
  V3 tilt[3] = {{-10, -10, -7.1f}, {30, -10, 12.9f}, {-10, 30, -7.1f}};
  set_scene({triangle(flat, red), triangle(tilt, green)});
  ASSERT_EQ(render(CV_EXECUTE_REN_FULL), 0u);
  for (int y = 1; y < 3; y++) {
    for (int x = 1; x < 9; x++) {
      // Pixel 4: green's depth runs over x = 4..5 from 0.1 behind red to
      // 0.4 in front, so green is taken in front for 0.4 / 0.5 of it.
      CtColour want = x < 4 ? red : x > 4 ? green : CtColour{0.2f, 0.8f, 0.0f};
      expect_pixel(x, y, want, 1.0f, 0.01f, "interpenetration");
    }
  }
}

TEST_F(ABuffer, TransparentPolygonShowsTheBackground) {
  set_view(6, 4);
  use_sky();
  cvh_alpha_plain_transparency();
  // alpha_plain with colour (0.5, 0.5, 0.5): transmission 0.5, alpha 0.5.
  auto prims = quad({-1, 5, 0}, {7, 5, 0}, {7, -1, 0}, {-1, -1, 0}, red, red);
  for (CtPrim p : prims) {
    CtMaterial m = CvPrimitiveGetMaterial(p);
    ASSERT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_TRANSPARENCY, "alpha_plain"), 0u);
    CtShader t = CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY);
    CtData c;
    CtColour half{0.5f, 0.5f, 0.5f};
    CvDataSetColour(&c, &half);
    ASSERT_EQ(CvShaderSetArg(t, "colour", &c), 0u);
  }
  set_scene(prims);
  for (CtExecute id : {CV_EXECUTE_REN_FULL}) {
    ASSERT_EQ(render(id), 0u);
    // The shading scales Co and To by alpha 0.5: Co = 0.5 red, To = 0.25;
    // the pixel is Co + To Cb + (1 - alpha) Cb.
    const float k = 0.25f + 0.5f;
    for (int y = 1; y < 3; y++) {
      for (int x = 1; x < 5; x++) {
        const float *p = pixelf(x, y);
        EXPECT_NEAR(p[0], 0.5f + k * sky.red, 1e-5f) << x << "," << y;
        EXPECT_NEAR(p[1], k * sky.green, 1e-5f) << x << "," << y;
        EXPECT_NEAR(p[2], k * sky.blue, 1e-5f) << x << "," << y;
      }
    }
  }
}

TEST_F(ABuffer, AntiAliasedEdgeCoverageSumsToTheRowArea) {
  // A triangle with a shallow edge: every row's coverage adds up to the
  // triangle's area in that row, within a sample per pixel crossed.
  set_view(16, 8);
  V3 t[3] = {{1, 7, 0}, {1, 1, 0}, {15, 5, 0}};
  set_scene({triangle(t, white)});
  ASSERT_EQ(render(CV_EXECUTE_REN_FULL), 0u);
  bool partial = false;
  for (int y = 0; y < 8; y++) {
    double top = 8 - y, bottom = top - 1, area = 0;
    const int n = 3200;
    for (int i = 0; i < n; i++) {
      double cx = 1 + 14.0 * (i + 0.5) / n;
      double hi = 7 - 2 * (cx - 1) / 14, lo = 1 + 4 * (cx - 1) / 14;
      double h = std::min(top, hi) - std::max(bottom, lo);
      if (h > 0) area += h * 14.0 / n;
    }
    double sum = 0;
    for (int x = 0; x < 16; x++) {
      float c = pixelf(x, y)[0];
      EXPECT_NEAR(pixelf(x, y)[3], c, 1e-5f);
      if (c > 0.01f && c < 0.99f) partial = true;
      sum += c;
    }
    EXPECT_NEAR(sum, area, 16.0 / 32) << "row " << y;
  }
  EXPECT_TRUE(partial);
}

TEST_F(ABuffer, FullSharedEdgesCutByTheViewLeaveNoSeam) {
  // A fan of triangles, red and green in turn, about a centre inside the
  // image, its rim 200000 units away: every shared spoke is cut by the
  // view, between ends far enough apart that the cut's rounding shows in
  // the renderer's fixed point. Each pixel's coverage must be the fan's
  // area in it, red and green adding up to that with no gap along any
  // spoke.
  //
  // Parallel view: the fan lies flat at z = 0 and covers the whole image.
  // Perspective view from (8, 8, 10) down -z, 90 degrees over the square
  // image, so a pixel column c looks along u = x / depth between
  // c / 8 - 1 and (c + 1) / 8 - 1. The fan lies in the plane
  // x - 8 = 0.25 - 2 (depth - 1), which a ray u meets at depth
  // 2.25 / (u + 2): beyond the near plane (depth 1) for u < 0.25, that is
  // in columns 0..9, and nearer than it (or behind the eye) right of
  // them, so the near plane cuts the spokes there and columns 10..15 stay
  // empty. The far plane (depth 20) and the image sides cut the rest.
  struct Case {
    const char *what;
    bool perspective;
    int covered_columns;
  };
  const Case cases[] = {{"parallel, cut by the image sides", false, 16},
                        {"perspective, cut by the near plane too", true, 10}};
  const int w = 16, h = 16, spokes = 90;
  const double radius = 200000;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    set_view(w, h);
    if (c.perspective) {
      CtPoint from{8, 8, 10}, to{8, 8, 0};
      CtVector up{0, 1, 0};
      ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 90.0), 0u);
    }
    // Depth 10 - z: the plane above as z = 9 + (x - 8.25) / 2.
    auto at = [&c](double x, double y) {
      return V3{(float)x, (float)y, c.perspective ? (float)(9 + (x - 8.25) / 2) : 0.0f};
    };
    const double cx = c.perspective ? 7.0 : 6.37, cy = c.perspective ? 8.3 : 7.61;
    // Rim points at uneven angles, so the spokes meet the planes at
    // arbitrary points; neighbouring triangles share the very same points.
    std::vector<V3> rim;
    for (int i = 0; i < spokes; i++) {
      double a = 2 * M_PI * (i + 0.37 + 0.3 * std::sin(1.7 * i)) / spokes;
      rim.push_back(at(cx + radius * std::cos(a), cy + radius * std::sin(a)));
    }
    std::vector<CtPrim> fan;
    for (int i = 0; i < spokes; i++) {
      V3 t[3] = {at(cx, cy), rim[i], rim[(i + 1) % spokes]};
      fan.push_back(triangle(t, i % 2 ? green : red));
    }
    set_scene(fan);
    ASSERT_EQ(render(CV_EXECUTE_REN_FULL), 0u);
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        const float *p = pixelf(x, y);
        ASSERT_NE(p, nullptr);
        float area = x < c.covered_columns ? 1.0f : 0.0f;
        EXPECT_NEAR(p[3], area, 1e-5f) << x << "," << y;
        EXPECT_NEAR(p[0] + p[1], area, 1e-5f) << x << "," << y;
        EXPECT_EQ(p[2], 0.0f) << x << "," << y;
      }
    }
  }
}

// Area of triangle t (world coordinates) between world heights lo and hi:
// the triangle clipped to the band, by the shoelace formula.
double band_area(const V3 *t, double lo, double hi) {
  std::vector<std::pair<double, double>> poly;
  for (int i = 0; i < 3; i++) poly.push_back({t[i].x, t[i].y});
  auto clip = [&poly](double bound, bool keep_above) {
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < poly.size(); i++) {
      auto a = poly[i], b = poly[(i + 1) % poly.size()];
      bool ia = keep_above ? a.second >= bound : a.second <= bound;
      bool ib = keep_above ? b.second >= bound : b.second <= bound;
      if (ia) out.push_back(a);
      if (ia != ib) {
        double k = (bound - a.second) / (b.second - a.second);
        out.push_back({a.first + k * (b.first - a.first), bound});
      }
    }
    poly = out;
  };
  clip(lo, true);
  clip(hi, false);
  double area = 0;
  for (size_t i = 0; i < poly.size(); i++) {
    auto a = poly[i], b = poly[(i + 1) % poly.size()];
    area += a.first * b.second - b.first * a.second;
  }
  return std::fabs(area) / 2;
}

TEST_F(ABuffer, VerticesOnPixelRowBoundariesKeepEveryEdge) {
  // Vertices exactly on pixel-row boundaries (integer world y) in a view
  // whose height is not a power of two: each row's coverage still adds up
  // to the triangle's area in that row (a lost edge leaves whole rows
  // empty or wrongly filled).
  const int w = 37, h = 23;
  const V3 cases[][3] = {
      {{17, 13, 0}, {15, 4, 0}, {36, 2, 0}},
      {{4.51234f, 11, 0}, {9.54482f, 2, 0}, {35.2369f, 7, 0}},
      {{14.0372f, 3, 0}, {13.3096f, 12, 0}, {8.81718f, 14, 0}},
  };
  for (const auto &t : cases) {
    set_view(w, h);
    set_scene({triangle(t, white)});
    ASSERT_EQ(render(CV_EXECUTE_REN_FULL), 0u);
    for (int y = 0; y < h; y++) {
      double sum = 0;
      for (int x = 0; x < w; x++) sum += pixelf(x, y)[3];
      EXPECT_NEAR(sum, band_area(t, h - y - 1, h - y), 0.5) << "row " << y << " of " << t[0].x;
    }
  }
}

TEST_F(ABuffer, PolygonWhoseEdgesAllChangeAtOneRowBoundary) {
  // A diamond whose left and right corners lie exactly on a pixel-row
  // boundary (world y = 5): no edge crosses it, so after the row above it
  // every edge of the polygon ends and the next row's edges all start
  // anew. Each row must begin from the polygon's own clean state, not
  // from what the row above left behind.
  const int w = 20, h = 10;
  const V3 diamond[4] = {{10, 1, 0}, {18, 5, 0}, {10, 9, 0}, {2, 5, 0}};
  const V3 upper[3] = {{2, 5, 0}, {18, 5, 0}, {10, 9, 0}};
  const V3 lower[3] = {{10, 1, 0}, {18, 5, 0}, {2, 5, 0}};
  set_view(w, h);
  set_scene({polygon(diamond, 4, white)});

  ASSERT_EQ(render(CV_EXECUTE_REN_FULL), 0u);
  for (int y = 0; y < h; y++) {
    double sum = 0;
    for (int x = 0; x < w; x++) sum += pixelf(x, y)[3];
    double lo = h - y - 1, hi = h - y;
    EXPECT_NEAR(sum, band_area(upper, lo, hi) + band_area(lower, lo, hi), 0.5) << "row " << y;
  }

  // The preview covers the pixels whose centre lies inside:
  // |x - 10| / 8 + |y - 5| / 4 < 1 (no centre falls on an edge here).
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  for (int y = 0; y < h; y++) {
    std::string want;
    double cy = h - y - 0.5;
    for (int x = 0; x < w; x++)
      want += std::fabs(x + 0.5 - 10) / 8 + std::fabs(cy - 5) / 4 < 1 ? 'A' : '.';
    EXPECT_EQ(row_letters(y, w, {white}), want) << "row " << y;
  }
}

}  // namespace
}  // namespace rtest

namespace rtest {

// An environment rendered from a point: six anti-aliased faces of the
// next power of two, a fixed cube around the point, looked up along the
// faces' directions.
TEST_F(ABuffer, EnvironmentCubeRenderedFromAPoint) {
  set_view(6, 4);
  use_sky();
  // A white triangle across the +x direction, 3 units away, facing the centre.
  V3 wall[3] = {{3, 20, -20}, {3, -20, -20}, {3, 0, 30}};
  set_scene({triangle(wall, CtColour{1, 1, 1})});
  CtPoint centre = {0, 0, 0};
  CtEnvironment env = CvEnvironmentRenderCube(100, &centre);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->size, 128u);
  EXPECT_EQ(env->fixed, 1);
  for (CtTexture face : env->faces) EXPECT_EQ(face->size, 128u);
  // Along +x the wall, along -x the sky.
  CtColour c;
  CtVector plus_x = {1, 0, 0}, minus_x = {-1, 0, 0};
  si_environment_lookup(&c, env, &centre, &plus_x, 0);
  EXPECT_NEAR(c.red, 1, 0.02);
  si_environment_lookup(&c, env, &centre, &minus_x, 0);
  EXPECT_NEAR(c.red, 0.2, 0.02);
  EXPECT_NEAR(c.blue, 0.6, 0.02);
  // The frame's own output type is back.
  CtData d;
  ASSERT_EQ(CvControlGet(CV_CONTROL_SCAN_OUTPUT, &d), 0u);
  EXPECT_EQ(d.value.n32, CV_OUTPUT_RGBA_FLOAT_CLAMP);
  EXPECT_EQ(CvEnvironmentDestroy(env), 0u);
}

} // namespace rtest
