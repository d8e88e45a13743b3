// The texture-space shaders against hand-worked s, t, their directions
// and lengths: planes, auto axis, uv, arbitrary plane, cylinder, sphere.
#include "library_shaders.h"

using namespace shtest;

namespace {

struct Mapped {
  CtFloat s, t, ds, dt;
  CtVector dPds, dPdt;
};

class TextureSpace : public LibraryShaderTest {
 protected:
  Mapped map(CtShader shader, CtPoint p, CtVector n = {0, 0, 1}) {
    *G()->P = p;
    *G()->N = n;
    G()->ds = G()->dt = -7; // to see what the shader leaves
    evaluate(shader);
    return {G()->s, G()->t, G()->ds, G()->dt, *G()->dPds, *G()->dPdt};
  }
};

void expect_vector(CtVector v, CtFloat x, CtFloat y, CtFloat z) {
  EXPECT_NEAR(v.x, x, 1e-5);
  EXPECT_NEAR(v.y, y, 1e-5);
  EXPECT_NEAR(v.z, z, 1e-5);
}

} // namespace

TEST_F(TextureSpace, PlanesMapTwoAxesScaled) {
  struct Case {
    const char *name;
    CtFloat s, t;
    CtVector dPds, dPdt;
  };
  // P = (1, 2, 3), scale 2.
  const Case cases[] = {{"z plane", 0.5f, -1, {1, 0, 0}, {0, -1, 0}},
                        {"y plane", -0.5f, -1.5f, {-1, 0, 0}, {0, 0, -1}},
                        {"x plane", 1, -1.5f, {0, 1, 0}, {0, 0, -1}}};
  for (const Case &c : cases) {
    Mapped m =
        map(make(CV_SHADER_CLASS_TEXTURE_SPACE, c.name, {{"scale", float_data(2)}}), {1, 2, 3});
    EXPECT_FLOAT_EQ(m.s, c.s) << c.name;
    EXPECT_FLOAT_EQ(m.t, c.t) << c.name;
    EXPECT_EQ(m.ds, 2.0f);
    EXPECT_EQ(m.dt, 2.0f);
    expect_vector(m.dPds, c.dPds.x, c.dPds.y, c.dPds.z);
    expect_vector(m.dPdt, c.dPdt.x, c.dPdt.y, c.dPdt.z);
  }
  // Scale 0 behaves as 1.
  Mapped m =
      map(make(CV_SHADER_CLASS_TEXTURE_SPACE, "z plane", {{"scale", float_data(0)}}), {1, 1, 0});
  EXPECT_EQ(m.s, 1.0f);
  EXPECT_EQ(m.t, -1.0f);
  EXPECT_EQ(m.ds, 1.0f);
}

TEST_F(TextureSpace, AutoAxisTakesThePlaneTheNormalFaces) {
  CtShader a = make(CV_SHADER_CLASS_TEXTURE_SPACE, "auto axis");
  CtPoint world = {1, 2, 3};
  G()->Pw = &world;
  struct Case {
    CtVector n;
    CtFloat s, t;
  };
  // Ties go to z before y before x. Pw is the point auto axis maps.
  const Case cases[] = {
      {{1, 1, 1}, 1, -2}, {{1, 1, 0}, -1, -3}, {{1, 0, 0}, 2, -3}, {{0, -1, 0.5f}, -1, -3}};
  for (const Case &c : cases) {
    *G()->N = c.n;
    *G()->P = {9, 9, 9}; // not read: auto axis maps the world point
    evaluate(a);
    EXPECT_EQ(G()->s, c.s) << c.n.x << " " << c.n.y << " " << c.n.z;
    EXPECT_EQ(G()->t, c.t);
  }
  G()->Pw = G()->P;
}

TEST_F(TextureSpace, UvFlipsV) {
  CtShader uv = make(CV_SHADER_CLASS_TEXTURE_SPACE, "uv", {{"u scale", float_data(2)}});
  CtVector du_dir = {1, 0, 0}, dv_dir = {0, 1, 0};
  G()->dPdu = &du_dir;
  G()->dPdv = &dv_dir;
  G()->u = 1;
  G()->du = 3;
  G()->dv = 5;
  G()->v = 0;
  evaluate(uv);
  EXPECT_EQ(G()->s, 0.5f);
  EXPECT_EQ(G()->t, 1.0f);
  EXPECT_EQ(G()->ds, 6.0f);
  EXPECT_EQ(G()->dt, 5.0f);
  expect_vector(*G()->dPdt, 0, -1, 0);
  G()->v = 1;
  evaluate(uv);
  EXPECT_EQ(G()->t, 0.0f);
  G()->dPdu = G()->dPdv = nullptr;
}

TEST_F(TextureSpace, ArbitraryPlaneDefaultsEqualTheZPlane) {
  CtShader a = make(CV_SHADER_CLASS_TEXTURE_SPACE, "arbitrary plane");
  Mapped m = map(a, {1.5f, 2, 7});
  EXPECT_FLOAT_EQ(m.s, 1.5f);
  EXPECT_FLOAT_EQ(m.t, -2);
  expect_vector(m.dPds, 1, 0, 0);
  expect_vector(m.dPdt, 0, -1, 0);
  // Aspect 2, scale 3: t shrinks twice more; dt = 6.
  CtShader b = make(CV_SHADER_CLASS_TEXTURE_SPACE, "arbitrary plane",
                    {{"scale", float_data(3)}, {"aspect ratio", float_data(2)}});
  m = map(b, {3, -6, 0});
  EXPECT_FLOAT_EQ(m.s, 1);
  EXPECT_FLOAT_EQ(m.t, 1);
  EXPECT_EQ(m.ds, 3.0f);
  EXPECT_EQ(m.dt, 6.0f);
  // The up vector along the normal: the fixed perpendicular (-n.y, n.x, 0)
  // would vanish for n = z, so (-n.z, 0, n.x) = (-1, 0, 0) is S.
  CtShader c =
      make(CV_SHADER_CLASS_TEXTURE_SPACE, "arbitrary plane", {{"up vector", vector_data(0, 0, 1)}});
  m = map(c, {2, 0, 0});
  expect_vector(m.dPds, -1, 0, 0);
  EXPECT_FLOAT_EQ(m.s, -2);
}

TEST_F(TextureSpace, CylinderMeasuresAroundAndAlongItsAxis) {
  CtShader c = make(CV_SHADER_CLASS_TEXTURE_SPACE, "cylindrical");
  const float kTwoPi = 6.2831855f;
  struct Case {
    CtPoint p;
    CtFloat s, t;
  };
  // Origin direction R = x, V = z x x = y: a quarter turn toward y is 0.25.
  const Case cases[] = {{{2, 0, 0}, 1, 0}, // d.V = 0 is not positive: 2 pi - 0
                        {{0, 2, 1}, 0.25f, -1},
                        {{-1, 0, -2}, 0.5f, 2},
                        {{0, -3, 0}, 0.75f, 0}};
  for (const Case &k : cases) {
    Mapped m = map(c, k.p);
    EXPECT_NEAR(m.s, k.s, 1e-5) << k.p.x << " " << k.p.y;
    EXPECT_FLOAT_EQ(m.t, k.t);
    EXPECT_EQ(m.dt, 1.0f);
    expect_vector(m.dPdt, 0, 0, -1);
  }
  Mapped m = map(c, {0, 2, 0});
  EXPECT_NEAR(m.ds, kTwoPi * 2, 1e-4);
  expect_vector(m.dPds, -1, 0, 0);
  // On the axis: s = 0, dPds = V, ds left alone.
  m = map(c, {0, 0, 5});
  EXPECT_EQ(m.s, 0.0f);
  expect_vector(m.dPds, 0, 1, 0);
  EXPECT_EQ(m.ds, -7.0f);
}

TEST_F(TextureSpace, SphereLongitudeAndLatitude) {
  CtShader s = make(CV_SHADER_CLASS_TEXTURE_SPACE, "spherical");
  struct Case {
    CtPoint p;
    CtFloat s, t;
  };
  const Case cases[] = {
      {{0, 1, 0}, 0.25f, -0.5f}, {{0, -1, 0}, 0.75f, -0.5f}, {{1, 0, 0}, 1, -0.5f}};
  for (const Case &k : cases) {
    Mapped m = map(s, k.p);
    EXPECT_NEAR(m.s, k.s, 1e-5) << k.p.x << " " << k.p.y;
    EXPECT_NEAR(m.t, k.t, 1e-5);
  }
  // On the pole line.
  Mapped m = map(s, {0, 0, 2});
  EXPECT_EQ(m.s, 0.0f);
  EXPECT_EQ(m.t, 0.0f);
  EXPECT_EQ(m.ds, 1.0f);
  EXPECT_EQ(m.dt, 1.0f);
}
