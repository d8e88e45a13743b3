// The displacement shaders: the height tables of the procedural ones at
// scaled coordinates, their degenerate parameters, and the normals the
// bump maps bend from an image file.
#include "ba_bump.h"
#include "library_shaders.h"

using namespace shtest;

namespace {

template <typename T>
T *record(CtShader s) {
  return (T *)s->data;
}

} // namespace

TEST_F(LibraryShaderTest, TreadPlateHeights) {
  CtShader s = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped tread plate");
  BaTreadSide *side = &record<BaTreadPlate>(s)->side;
  EXPECT_NEAR(ba_tread_height(0.3, 0, side), 0.4, 1e-6);
  EXPECT_EQ(ba_tread_height(0.3, 0.45, side), 0.0f);
  // Cell 1 turns the bar: (X, Y) = (1 - fb, fa), so (0.3, 1) reads X = 1, Y = 0.3.
  EXPECT_EQ(ba_tread_height(0.3, 1.0, side), 0.0f); // the curved end, beyond the radius
  EXPECT_NEAR(ba_tread_height(0.0, 1.5, side), ba_tread_height(0.5, 0, side), 1e-6);
  // Radius 0: every height is 0.
  CtShader flat =
      make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped tread plate", {{"radius", float_data(0)}});
  for (double x : {0.0, 0.3, 1.7, 3.9})
    EXPECT_EQ(ba_tread_height(x, 0.1, &record<BaTreadPlate>(flat)->side), 0.0f);
}

TEST_F(LibraryShaderTest, KnurlHeights) {
  CtShader s = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped knurl");
  BaKnurlSide *side = &record<BaKnurl>(s)->side;
  EXPECT_NEAR(ba_knurl_height(0.5, 0.5, side), 0.5, 1e-6);
  EXPECT_NEAR(ba_knurl_height(0.25, 0.5, side), 0.125, 1e-6);
  EXPECT_NEAR(ba_knurl_height(0, 0.5, side), 0, 1e-6);
  CtShader sharp = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped knurl", {{"blend", float_data(1)}});
  EXPECT_EQ(record<BaKnurl>(sharp)->side.k0, 0.001f);
  // A blend where k2 is 0 (k1 = 1) still gives finite heights.
  CtShader odd = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped knurl",
                      {{"blend", float_data(1 - 1 / (1 + std::sqrt(2.0f)))}});
  for (double x : {0.1, 0.3, 0.45})
    EXPECT_TRUE(std::isfinite(ba_knurl_height(x, x + 0.02, &record<BaKnurl>(odd)->side))) << x;
}

TEST_F(LibraryShaderTest, DimpleHeights) {
  CtShader s = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped dimple");
  BaDimpleSide *side = &record<BaDimple>(s)->side;
  EXPECT_NEAR(ba_dimple_height(0.5, 0.5, side), 0.25, 1e-6); // the spherical part
  EXPECT_NEAR(ba_dimple_height(0.5, 0.1, side), 0.05, 1e-3); // the rim
  EXPECT_EQ(ba_dimple_height(0, 0, side), 0.0f);             // outside
  // A centre depth above the radius acts as the radius.
  CtShader deep =
      make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped dimple", {{"centre depth", float_data(3)}});
  EXPECT_EQ(record<BaDimple>(deep)->side.depth, 0.5f);
  // Blend 0: the rim has no width.
  CtShader sharp = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped dimple", {{"blend", float_data(0)}});
  EXPECT_EQ(record<BaDimple>(sharp)->side.rim, 0.0f);
  // No separation: no dimples, no division by it.
  CtShader none =
      make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped dimple", {{"separation", float_data(0)}});
  EXPECT_EQ(ba_dimple_height(0.3, 0.2, &record<BaDimple>(none)->side), 0.0f);
}

TEST_F(LibraryShaderTest, RoughOctavesAndSharpness) {
  CtShader none = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped rough", {{"detail", int_data(0)}});
  EXPECT_EQ(ba_wrapped_rough_height(0.37, 0.81, &record<BaRough>(none)->side), 0.0f);
  CtShader many = make(CV_SHADER_CLASS_DISPLACEMENT, "rough", {{"detail", int_data(25)}});
  EXPECT_EQ(record<BaRough>(many)->side.octaves, 10);
  // One octave: sum = |0.5 - noise|; sharpness 3 cubes it, 0 and 1 do not.
  CtFloat sum = std::fabs(0.5f - si_noise2(0.37, 0.81));
  struct Case {
    CtInt32 sharpness;
    CtFloat h;
  };
  const Case cases[] = {{0, 0.5f * sum}, {1, 0.5f * sum}, {3, 0.5f * sum * sum * sum}};
  for (const Case &c : cases) {
    CtShader r = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped rough",
                      {{"detail", int_data(1)}, {"sharpness", int_data(c.sharpness)}});
    EXPECT_NEAR(ba_wrapped_rough_height(0.37, 0.81, &record<BaRough>(r)->side), c.h, 1e-6)
        << c.sharpness;
  }
}

TEST_F(LibraryShaderTest, CastingThresholdAtOrAboveOneIsZero) {
  CtShader c =
      make(CV_SHADER_CLASS_DISPLACEMENT, "casting", {{"dented threshold", float_data(1.5f)}});
  EXPECT_EQ(record<BaCasting>(c)->side.threshold, 0.0f);
  EXPECT_EQ(record<BaCasting>(c)->side.dented, 0.5f);
}

TEST_F(LibraryShaderTest, ProceduralDisplacementsBendTheNormal) {
  // On a plane z = 0 mapped by the z plane: s along x, t along -y.
  const char *names[] = {"wrapped tread plate", "wrapped rough",  "rough",
                         "wrapped knurl",       "wrapped dimple", "casting"};
  for (const char *name : names) {
    CtShader s = make(CV_SHADER_CLASS_DISPLACEMENT, name);
    *G()->N = {0, 0, 1};
    G()->Ng = {0, 0, 1};
    *G()->dPds = {1, 0, 0};
    *G()->dPdt = {0, -1, 0};
    G()->ds = G()->dt = 1;
    bool bent = false;
    for (int i = 0; i < 40 && !bent; i++) {
      *G()->N = {0, 0, 1};
      *G()->P = {0.113f + i * 0.071f, 0.05f + i * 0.037f, 0};
      G()->s = G()->P->x;
      G()->t = -G()->P->y;
      evaluate(s);
      const CtVector n = *G()->N;
      EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-4) << name;
      bent = std::fabs(n.z - 1) > 1e-4;
    }
    EXPECT_TRUE(bent) << name;
  }
}

TEST_F(LibraryShaderTest, OldBumpMapReadsTheFirstByteAndWrapsAtOne) {
  // A 2 x 2 image: the first bytes 0, 255 / 100, 50.
  std::string file =
      write_image_file("bump22.ppm", 2, 2, {0, 9, 9, 255, 9, 9, 100, 9, 9, 50, 9, 9});
  CtShader s = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped old bump map",
                    {{"file name", string_data(file.c_str())}, {"amplitude", float_data(2.55f)}});
  // The height: the first byte times amplitude / 255; a coordinate of
  // exactly 1 wraps to column (or row) 0.
  CtImage image = CvImageRead(file.c_str());
  ASSERT_NE(image, nullptr);
  BaOldBumpSide side = {0.01f, image};
  struct Case {
    double x, y;
    CtFloat h;
  };
  const Case cases[] = {{0, 0, 0},   {0.5, 0, 2.55f}, {0, 0.5, 1},       {0.75, 0.75, 0.5f},
                        {1.0, 0, 0}, {1.0, 1.0, 0},   {-0.25, 0, 2.55f}, {3.6, 2.1, 2.55f}};
  for (const Case &c : cases)
    EXPECT_NEAR(ba_old_bump_height(c.x, c.y, &side), c.h, 1e-5) << c.x << " " << c.y;
  CvImageDestroy(image);
  // The instance owns a copy of the name; a copied instance its own.
  CtData name;
  ASSERT_EQ(CvShaderGetArg(s, "file name", &name), 0u);
  EXPECT_EQ(name.type, CV_TYPE_STRING);
  EXPECT_STREQ(name.value.str, file.c_str());
  CtShader copy = CvShaderCopy(s);
  ASSERT_NE(copy, nullptr);
  made.push_back(copy);
  ASSERT_EQ(CvShaderGetArg(copy, "file name", &name), 0u);
  EXPECT_STREQ(name.value.str, file.c_str());
  // N moves only where the image has a slope, and stays unit length.
  *G()->dPds = {1, 0, 0};
  *G()->dPdt = {0, -1, 0};
  G()->ds = G()->dt = 1;
  *G()->N = {0, 0, 1};
  G()->s = 0.495f;
  G()->t = 0.25f;
  evaluate(s);
  EXPECT_GT(std::fabs(G()->N->x) + std::fabs(G()->N->y), 1e-3);
  // No file: N unchanged.
  CtShader empty = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped old bump map");
  *G()->N = {0, 0, 1};
  evaluate(empty);
  EXPECT_EQ(G()->N->z, 1.0f);
  CtShader map = make(CV_SHADER_CLASS_DISPLACEMENT, "wrapped bump map");
  *G()->N = {0, 0, 1};
  evaluate(map);
  evaluate_full(map);
  EXPECT_EQ(G()->N->z, 1.0f);
}
