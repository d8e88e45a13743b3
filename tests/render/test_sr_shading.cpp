// Gouraud and Phong rows of a triangle lit by one distant light from +z,
// with a matte surface (no ambient, diffuse 1): a vertex's colour is the
// surface colour times N.z. Gouraud pixels are the barycentric mix of the
// three vertex colours; Phong pixels take N.z of the normalised
// barycentric mix of the three normals. Both are worked out here from the
// pixel centres and the projected vertices, within 2/255.
#include <cmath>

#include "render_fixture.h"

namespace {

using rtest::RenderTest;
using rtest::V3;

static V3 unit(float x, float y, float z) {
  float l = std::sqrt(x * x + y * y + z * z);
  return {x / l, y / l, z / l};
}

class LitTriangle : public RenderTest {
 protected:
  static constexpr int S = 32;
  const CtColour surface{1.0f, 0.5f, 0.25f};
  const V3 p[3] = {{2.3f, 3.1f, 0}, {29.6f, 5.2f, 0}, {12.7f, 29.4f, 0}};
  const V3 n[3] = {unit(0.5f, 0.0f, 1.0f), unit(-0.5f, 0.15f, 1.0f), unit(0.0f, -0.55f, 1.0f)};

  void build() {
    set_view(S, S);
    CtPrim prim = triangle(p, surface, n, "matte");
    CtShader refl = CvMaterialGetShader(CvPrimitiveGetMaterial(prim), CV_SHADER_CLASS_REFLECTANCE);
    CtData v;
    CvDataSetFloat(&v, 0.0f);
    ASSERT_EQ(CvShaderSetArg(refl, "ambient factor", &v), 0u);
    CvDataSetFloat(&v, 1.0f);
    ASSERT_EQ(CvShaderSetArg(refl, "diffuse factor", &v), 0u);
    CtShader light = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "distant");
    ASSERT_NE(light, nullptr);
    CtPoint from{0, 0, 1}, to{0, 0, 0};
    CvDataSetPoint(&v, &from);
    ASSERT_EQ(CvShaderSetArg(light, "location", &v), 0u);
    CvDataSetPoint(&v, &to);
    ASSERT_EQ(CvShaderSetArg(light, "to", &v), 0u);
    CvDataSetFloat(&v, 1.0f);
    ASSERT_EQ(CvShaderSetArg(light, "intensity", &v), 0u);
    set_lights({light});
    set_scene({prim});
  }

  // Barycentric weights of pixel (i, j)'s centre; false when outside or
  // within a tenth of a pixel of an edge.
  bool weights(int i, int j, double w[3]) {
    double x[3], y[3];
    for (int k = 0; k < 3; k++) {
      CtPoint q{p[k].x, p[k].y, p[k].z};
      CtHPoint h;
      CvViewProjectWorldToScreen(&q, &h);
      x[k] = h.x / h.w * S, y[k] = h.y / h.w * S;
    }
    double px = i + 0.5, py = j + 0.5;
    double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    for (int k = 0; k < 3; k++) {
      int a = (k + 1) % 3, b = (k + 2) % 3;
      w[k] = ((x[b] - x[a]) * (py - y[a]) - (px - x[a]) * (y[b] - y[a])) / area;
      double edge = std::hypot(x[b] - x[a], y[b] - y[a]);
      if (w[k] * std::fabs(area) / edge < 0.1) return false;
    }
    return true;
  }

  void expect_pixels(bool phong) {
    int checked = 0;
    for (int j = 0; j < S; j++)
      for (int i = 0; i < S; i++) {
        double w[3];
        if (!weights(i, j, w)) continue;
        double shade;
        if (phong) {
          double m[3] = {0, 0, 0};
          for (int k = 0; k < 3; k++) m[0] += w[k] * n[k].x, m[1] += w[k] * n[k].y, m[2] += w[k] * n[k].z;
          shade = m[2] / std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        } else {
          shade = w[0] * n[0].z + w[1] * n[1].z + w[2] * n[2].z;
        }
        std::vector<CtNat8> got = pixel8(i, j);
        ASSERT_EQ(got.size(), 3u);
        const double c[3] = {surface.red, surface.green, surface.blue};
        for (int k = 0; k < 3; k++)
          EXPECT_NEAR(got[k], c[k] * shade * 255.0, 2.0) << i << "," << j << " channel " << k;
        checked++;
      }
    EXPECT_GT(checked, 100);
  }
};

TEST_F(LitTriangle, GouraudRowsMixTheVertexColours) {
  build();
  ASSERT_EQ(render(CV_EXECUTE_REN_GOURAUD), 0u);
  expect_pixels(false);
}

TEST_F(LitTriangle, PhongRowsShadeTheInterpolatedNormal) {
  build();
  ASSERT_EQ(render(CV_EXECUTE_REN_PHONG), 0u);
  expect_pixels(true);
}

// Phong and Gouraud differ where the normals spread: at the centre of the
// triangle the normalised mix faces the light more than the mixed shades.
TEST_F(LitTriangle, PhongIsBrighterThanGouraudInsideTheTriangle) {
  build();
  ASSERT_EQ(render(CV_EXECUTE_REN_GOURAUD), 0u);
  std::vector<CtNat8> g = pixel8(14, 19);
  rtest::recorded().rows8.clear();
  ASSERT_EQ(render(CV_EXECUTE_REN_PHONG), 0u);
  std::vector<CtNat8> ph = pixel8(14, 19);
  ASSERT_EQ(g.size(), 3u);
  ASSERT_EQ(ph.size(), 3u);
  EXPECT_GT(ph[0], g[0] + 5);
}

}  // namespace
