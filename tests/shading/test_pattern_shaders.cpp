// The patterned colour shaders against hand-worked values: stripe and
// diagonal profiles, polka dots, checks and cubes, grid and brick edges.
#include "library_shaders.h"

using namespace shtest;

TEST_F(LibraryShaderTest, StripeProfileRisesOverTheFuzzAndFallsAfterTheWidth) {
  CtShader t = make(CV_SHADER_CLASS_COLOUR, "wrapped t stripe");
  CtShader s = make(CV_SHADER_CLASS_COLOUR, "wrapped s stripe");
  struct Case {
    CtFloat u;
    CtFloat f; // the stripe colour's share: red is (1, 1 - f, 1 - f)
  };
  // S(0, 0.1, u) (1 - S(0.2, 0.3, u)): 2r^2 up to the middle of a step.
  const Case cases[] = {
      {0.1f, 1}, {0.5f, 0}, {0.05f, 0.5f}, {0.025f, 0.125f}, {0.25f, 0.5f},
      {0.2f, 1}, {0.3f, 0}, {1.1f, 1},     {-1.0f, 0}, // wrap(-1, 1) = 1: the end of the period
      {-0.9f, 1}};
  for (const Case &c : cases) {
    EXPECT_COLOUR_NEAR(at_st(t, 7, c.u), 1, 1 - c.f, 1 - c.f, 1e-5) << "t " << c.u;
    EXPECT_COLOUR_NEAR(at_st(s, c.u, 7), 1, 1 - c.f, 1 - c.f, 1e-5) << "s " << c.u;
  }
  // The size sets the period; a size of 0 divides by nothing.
  CtShader wide = make(CV_SHADER_CLASS_COLOUR, "wrapped t stripe", {{"size", float_data(2)}});
  EXPECT_COLOUR_NEAR(at_st(wide, 0, 0.2f), 1, 0, 0, 1e-6);
  EXPECT_COLOUR_NEAR(at_st(wide, 0, 1.0f), 1, 1, 1, 1e-6);
  CtShader zero = make(CV_SHADER_CLASS_COLOUR, "wrapped t stripe", {{"size", float_data(0)}});
  CtColour c = at_st(zero, 0, 0.33f);
  EXPECT_TRUE(std::isfinite(c.green));
}

TEST_F(LibraryShaderTest, DiagonalStripeRunsAlongTheDiagonal) {
  CtShader d = make(CV_SHADER_CLASS_COLOUR, "wrapped diagonal");
  // u = v gives d = 1, past the stripe: background.
  EXPECT_COLOUR_NEAR(at_st(d, 0.4f, 0.4f), 1, 1, 1, 1e-6);
  // d = 0.1 inside the stripe, on every point of that diagonal.
  EXPECT_COLOUR_NEAR(at_st(d, 0.5f, 0.4f), 1, 0, 0, 1e-5);
  EXPECT_COLOUR_NEAR(at_st(d, 0.9f, 0.8f), 1, 0, 0, 1e-5);
  // v > u: d = u - v + 1 = 0.9, background.
  EXPECT_COLOUR_NEAR(at_st(d, 0.3f, 0.4f), 1, 1, 1, 1e-6);
}

TEST_F(LibraryShaderTest, PolkaDotsSitAtTheCellCentres) {
  CtShader solid = make(CV_SHADER_CLASS_COLOUR, "solid polka");
  CtShader wrapped = make(CV_SHADER_CLASS_COLOUR, "wrapped polka");
  // Cell centre: spot colour (red); far from every centre: background.
  EXPECT_COLOUR_NEAR(at_point(solid, {0.5f, 1.5f, -0.5f}), 1, 0, 0, 1e-6);
  EXPECT_COLOUR_NEAR(at_point(solid, {0.0f, 0.0f, 0.0f}), 1, 1, 1, 1e-6);
  EXPECT_COLOUR_NEAR(at_st(wrapped, 2.5f, 0.5f), 1, 0, 0, 1e-6);
  EXPECT_COLOUR_NEAR(at_st(wrapped, 0.02f, 1.98f), 1, 1, 1, 1e-6);
  // Halfway across the soft edge in squared distance (0.16 .. 0.25):
  // q = 0.205 gives S = 0.5.
  CtFloat dx = std::sqrt(0.205f);
  EXPECT_COLOUR_NEAR(at_st(wrapped, 0.5f + dx, 0.5f), 1, 0.5f, 0.5f, 1e-3);
  // A separation of 0 makes no cell; nothing divides by it.
  CtShader none = make(CV_SHADER_CLASS_COLOUR, "wrapped polka", {{"separation", float_data(0)}});
  EXPECT_COLOUR_NEAR(at_st(none, 0.3f, 0.7f), 1, 0, 0, 1e-6);
}

TEST_F(LibraryShaderTest, CheckerPreviewAndFullAgreeAwayFromTheEdges) {
  CtShader c = make(CV_SHADER_CLASS_COLOUR, "wrapped checker");
  struct Case {
    CtFloat s, t;
    CtFloat preview; // 1 odd (white), 0 even (black)
    CtFloat full;
  };
  const Case cases[] = {
      {0.25f, 0.25f, 1, 1},   {0.75f, 0.25f, 0, 0},   {0.75f, 0.75f, 1, 1}, {1.25f, 0.25f, 1, 1},
      {-0.25f, 0.25f, 0, 0},  {0.5f, 0.25f, 1, 0.5f}, // on an edge: half and half
      {0.5f, 0.5f, 1, 0.5f},                          // on a corner
      {0.25f, 0.0f, 1, 0.5f},
  };
  for (const Case &k : cases) {
    EXPECT_COLOUR_NEAR(at_st(c, k.s, k.t), k.preview, k.preview, k.preview, 1e-6)
        << k.s << " " << k.t;
    G()->s = k.s;
    G()->t = k.t;
    evaluate_full(c);
    EXPECT_COLOUR_NEAR(G()->Co, k.full, k.full, k.full, 1e-5) << k.s << " " << k.t;
  }
}

TEST_F(LibraryShaderTest, CubesAlternateInAllThreeAxes) {
  CtShader c = make(CV_SHADER_CLASS_COLOUR, "cubes");
  // All three above 0.5, or exactly one: odd (white); two or none: even.
  EXPECT_COLOUR_NEAR(at_point(c, {0.7f, 0.7f, 0.7f}), 1, 1, 1, 0);
  EXPECT_COLOUR_NEAR(at_point(c, {0.7f, 0.2f, 0.2f}), 1, 1, 1, 0);
  EXPECT_COLOUR_NEAR(at_point(c, {0.7f, 0.7f, 0.2f}), 0, 0, 0, 0);
  EXPECT_COLOUR_NEAR(at_point(c, {0.2f, 0.2f, 0.2f}), 0, 0, 0, 0);
  EXPECT_COLOUR_NEAR(at_point(c, {1.2f, 1.2f, 1.2f}), 0, 0, 0, 0);
}

TEST_F(LibraryShaderTest, GridTilesSitInsideSoftLines) {
  CtShader g = make(CV_SHADER_CLASS_COLOUR, "wrapped grid");
  // Defaults: cell 1 by 1, edges 0.05, 0.15, 0.85, 0.95.
  EXPECT_COLOUR_NEAR(at_st(g, 0.5f, 0.5f), 1, 1, 1, 1e-6);
  EXPECT_COLOUR_NEAR(at_st(g, 0.9f, 0.5f), 1, 0.5f, 0.5f, 1e-5);
  EXPECT_COLOUR_NEAR(at_st(g, 0.02f, 0.5f), 1, 0, 0, 1e-6);
  EXPECT_COLOUR_NEAR(at_st(g, 3.5f, -2.5f), 1, 1, 1, 1e-6);
  // No lines: A is 1 strictly inside the tiles, 0 on their borders.
  CtShader bare = make(CV_SHADER_CLASS_COLOUR, "wrapped grid", {{"grid size", float_data(0)}});
  EXPECT_COLOUR_NEAR(at_st(bare, 0.4f, 0.6f), 1, 1, 1, 1e-6);
  EXPECT_COLOUR_NEAR(at_st(bare, 0.0f, 0.6f), 1, 0, 0, 1e-6);
  // Zero sizes make a cell of 1, not a division by zero.
  CtShader flat = make(CV_SHADER_CLASS_COLOUR, "wrapped grid", {{"scale", float_data(0)}});
  CtColour c = at_st(flat, 0.4f, 0.6f);
  EXPECT_TRUE(std::isfinite(c.red) && std::isfinite(c.green));
}

TEST_F(LibraryShaderTest, EverySecondBrickRowIsShiftedByHalfABrick) {
  CtShader b = make(CV_SHADER_CLASS_COLOUR, "wrapped brick");
  const CtColour brick = {1, 0.58f, 0.19f}, mortar = {0.58f, 0.58f, 0.58f};
  // Cell 1.1 wide, rows 0.6 high. Row 0: a vertical joint near s = 0.
  EXPECT_COLOUR_NEAR(at_st(b, 0.55f, 0.3f), brick.red, brick.green, brick.blue, 1e-6);
  EXPECT_COLOUR_NEAR(at_st(b, 0.01f, 0.3f), mortar.red, mortar.green, mortar.blue, 1e-6);
  // Row 1 (t in 0.6 .. 1.2): the joint moves to s = 0.55, s = 0 is mid-brick.
  EXPECT_COLOUR_NEAR(at_st(b, 0.01f, 0.9f), brick.red, brick.green, brick.blue, 1e-6);
  EXPECT_COLOUR_NEAR(at_st(b, 0.56f, 0.9f), mortar.red, mortar.green, mortar.blue, 1e-6);
  // A horizontal joint between the rows.
  EXPECT_COLOUR_NEAR(at_st(b, 0.3f, 0.6f), mortar.red, mortar.green, mortar.blue, 1e-6);
  // Cells below 0.0001 take 0.0001.
  CtShader tiny = make(CV_SHADER_CLASS_COLOUR, "wrapped brick", {{"scale", float_data(0)}});
  CtColour c = at_st(tiny, 0.3f, 0.7f);
  EXPECT_TRUE(std::isfinite(c.red));
}

TEST_F(LibraryShaderTest, TexturedBricksAreTintedInsideAndMortarBetween) {
  CtShader b =
      make(CV_SHADER_CLASS_COLOUR, "wrapped textured brick", {{"rough amplitude", float_data(0)}});
  // No roughness: a joint is pure mortar colour, the middle of a brick a
  // tint between the two brick colours (or a little beyond, by the noise).
  EXPECT_COLOUR_NEAR(at_st(b, 0.0f, 0.3f), 0.3f, 0.3f, 0.3f, 1e-6);
  CtColour c = at_st(b, 0.55f, 0.3f);
  EXPECT_EQ(c.blue, 0.0f);                               // both brick colours have no blue
  EXPECT_NEAR(c.green - 0.1f, (c.red - 0.5f) / 2, 1e-5); // on the line between them
  EXPECT_GT(c.red, 0.5f - 0.2f * 0.4f);
  EXPECT_LT(c.red, 0.7f + 0.2f * 0.4f);
  // A second instance shares the tint table: the same brick, the same tint.
  CtShader again =
      make(CV_SHADER_CLASS_COLOUR, "wrapped textured brick", {{"rough amplitude", float_data(0)}});
  CtColour d = at_st(again, 0.55f, 0.3f);
  EXPECT_EQ(c.red, d.red);
  EXPECT_EQ(c.green, d.green);
}
