// Refraction: a striped floor seen at 45 degrees through the flat top of
// a glass block 10 below it. Snell's law bends the ray at the surface
// from 45 degrees to asin(sin 45 / 1.5) = 28.13 degrees, so the stripe
// seen through a surface point lies 10 tan 28.13 = 5.345 beyond it
// instead of the 10 a straight ray would reach.
#include <cmath>

#include "rt_test_fixture.h"

namespace rtest {
namespace {

class Refraction : public RayTrace {};

TEST_F(Refraction, AGlassSurfaceShowsThePatternWhereSnellsLawPutsIt) {
  const int size = 32;
  CtPoint from{16, -10, 10}, to{16, 0, 0};
  CtVector up{0, 0, 1};
  ASSERT_EQ(CvViewSetResolution(nullptr, size, size, 1.0), 0u);
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, 16.0), 0u);
  ASSERT_EQ(CvViewSetClipping(nullptr, 0.5, 60.0), 0u);
  recorded().columns = size;

  // Stripes 4 wide across y at z = -10: white where floor(y / 4) is even.
  CtMaterial white = material(CtColour{1, 1, 1}, "constant");
  CtMaterial black = material(CtColour{0, 0, 0}, "constant");
  std::vector<CtPrim> prims;
  for (int k = -6; k < 16; k++)
    prims.push_back(rect_z(-50, 50, 4.0f * k, 4.0f * k + 4, -10, (k & 1) ? black : white));
  CtMaterial glass = material(CtColour{1, 1, 1}, "glass");
  CtShader g = CvMaterialGetShader(glass, CV_SHADER_CLASS_REFLECTANCE);
  CtData v;
  CvDataSetFloat(&v, 1.5f);
  ASSERT_EQ(CvShaderSetArg(g, "refraction", &v), 0u);
  CvDataSetFloat(&v, 0.0f);
  ASSERT_EQ(CvShaderSetArg(g, "mirror factor", &v), 0u);
  ASSERT_EQ(CvShaderSetArg(g, "specular factor", &v), 0u);
  prims.push_back(rect_z(-50, 50, -30, 70, 0, glass));
  set_scene(prims);
  ASSERT_EQ(render(CV_EXECUTE_REN_RTPREVIEW), 0u);

  const double bend = 10.0 * std::tan(std::asin(std::sin(M_PI / 4) / 1.5));
  ASSERT_NEAR(bend, 5.345, 1e-3);
  // Surface points whose refracted stripe is mid-stripe and differs from
  // the one a straight ray would show.
  for (double seen : {-2.0, 2.0, 6.0, 10.0}) {
    CtPoint surface{16, (float)(seen - bend), 0};
    CtInt32 pixel[2];
    ASSERT_EQ(CvViewProjectWorldToImage(&surface, pixel), 0u);
    ASSERT_TRUE(pixel[0] >= 0 && pixel[0] < size && pixel[1] >= 0 && pixel[1] < size);
    bool white_seen = ((int)std::floor(seen / 4) & 1) == 0;
    std::vector<CtNat8> p = pixel8(pixel[0], pixel[1]);
    ASSERT_EQ(p.size(), 3u);
    // The transmission factor 0.9 of the white stripe, or black.
    EXPECT_EQ(p[1], white_seen ? 230 : 0)
        << "surface y " << surface.y << " pixel " << pixel[0] << "," << pixel[1];
  }
}

} // namespace
} // namespace rtest
