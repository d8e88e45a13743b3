// Textures: power-of-two resampling, box-filtered levels, nearest and
// filtered lookups, the file cache with its reference counts, bump maps.
#include <cmath>

#include "shading_fixture.h"
#include "image/id_image.h"

using namespace shtest;

namespace {

CtImage make_image(CtNat32 w, CtNat32 h, CtNat8 (*f)(CtNat32 x, CtNat32 y, int k)) {
  CtImage im = CvImageCreate();
  im->width = w;
  im->height = h;
  im->bits_per_pixel = 24;
  EXPECT_EQ(id_image_alloc_pixels(im), 0u);
  for (CtNat32 y = 0; y < h; y++)
    for (CtNat32 x = 0; x < w; x++)
      for (int k = 0; k < 3; k++) im->pixels[(size_t)y * im->stride + x * 3 + k] = f(x, y, k);
  return im;
}

const CtNat8 *texel(CtTexture t, CtNat32 x, CtNat32 y) {
  return t->texels + (size_t)y * t->row_bytes + (size_t)x * 3;
}

// 4 x 4 texels (60 x, 60 y, 0).
CtNat8 grid(CtNat32 x, CtNat32 y, int k) { return k == 0 ? x * 60 : k == 1 ? y * 60 : 0; }

void project_identity(const CtPoint *p, CtHPoint *h) { *h = {p->x, p->y, p->z, 1}; }

} // namespace

TEST_F(ShadingTest, A100By60ImageBecomesA128TextureByLinearResampling) {
  CtImage im = make_image(100, 60, [](CtNat32 x, CtNat32 y, int k) -> CtNat8 {
    return k == 0 ? 2 * x : k == 1 ? 4 * y : 7;
  });
  CtTexture t = CvTextureCreate(im, 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size, 128u);
  EXPECT_EQ(t->n, 7);
  EXPECT_EQ(shader_numbers(), (std::vector<CtInt32>{535, 536}));
  // Source positions of output column c and row r, in 1/1024 units.
  const int xstep = (int)(99.0 / 127.0 * 1024.0), ystep = (int)(59.0 / 127.0 * 1024.0);
  for (CtNat32 r = 0; r < 128; r++)
    for (CtNat32 c = 0; c < 128; c++) {
      double X = c * xstep / 1024.0, Y = (59 * 1024 - (127.0 - r) * ystep) / 1024.0;
      const CtNat8 *p = texel(t, c, r);
      // A linear ramp stays linear under bilinear blending; fixed-point
      // truncation takes at most one step off.
      ASSERT_NEAR(p[0], 2 * X, 1.0) << c << "," << r;
      ASSERT_NEAR(p[1], 4 * Y, 1.0) << c << "," << r;
      ASSERT_EQ(p[2], 7) << c << "," << r;
    }
  // Weights are 0 in the last row and the first column: exact copies.
  for (CtNat32 c = 0; c < 128; c++) EXPECT_EQ(texel(t, c, 127)[1], 236) << c;
  for (CtNat32 r = 0; r < 128; r++) EXPECT_EQ(texel(t, 0, r)[0], 0) << r;
  EXPECT_EQ(texel(t, 0, 127)[0], 0);

  // Reduced levels: box filters of the base, not of each other.
  unsigned sum[3] = {0, 0, 0};
  for (CtNat32 y = 0; y < 128; y++)
    for (CtNat32 x = 0; x < 128; x++)
      for (int k = 0; k < 3; k++) sum[k] += texel(t, x, y)[k];
  for (int k = 0; k < 3; k++) EXPECT_EQ(t->level[0][k], sum[k] >> 14) << k;
  for (CtNat32 y = 0; y < 64; y += 9)
    for (CtNat32 x = 0; x < 64; x += 7)
      for (int k = 0; k < 3; k++) {
        unsigned s = texel(t, 2 * x, 2 * y)[k] + texel(t, 2 * x + 1, 2 * y)[k] +
                     texel(t, 2 * x, 2 * y + 1)[k] + texel(t, 2 * x + 1, 2 * y + 1)[k];
        EXPECT_EQ(t->level[6][(y * 64 + x) * 3 + k], s >> 2) << x << "," << y;
      }
  EXPECT_EQ(t->level[7], t->texels);
  CvImageDestroy(im);
  EXPECT_EQ(CvTextureDestroy(t), 0u);
}

TEST_F(ShadingTest, NearestLookupWrapsCoordinates) {
  CtImage im = make_image(4, 4, grid);
  CtTexture t = CvTextureCreate(im, 3);
  struct Case {
    float s, t;
    int column, row;
  };
  // A coordinate that is not a number wraps to 0, as 1.0 does.
  const Case cases[] = {{0.3f, 0.6f, 1, 2},   {1.0f, 0.0f, 0, 0},  {-0.25f, 0.5f, 3, 2},
                        {2.99f, -1.0f, 3, 0}, {0.0f, 0.999f, 0, 3}, {std::nanf(""), 0.6f, 0, 2}};
  for (const Case &c : cases) {
    G()->s = c.s;
    G()->t = c.t;
    CtFloat out[3];
    si_texture_lookup(out, 3, t);
    EXPECT_FLOAT_EQ(out[0], c.column * 60 / 255.0f) << c.s;
    EXPECT_FLOAT_EQ(out[1], c.row * 60 / 255.0f) << c.t;
    si_texture_lookup(out, 1, t);
    EXPECT_FLOAT_EQ(out[0], c.column * 60 / 255.0f) << c.s;
  }
  CtFloat out[3] = {9, 9, 9};
  si_texture_lookup(out, 3, nullptr);
  EXPECT_EQ(out[0] + out[1] + out[2], 0.0f);
  CvImageDestroy(im);
  CvTextureDestroy(t);
}

TEST_F(ShadingTest, FilteredLookupChoosesItsLevelFromTheFootprint) {
  CtImage im = make_image(4, 4, grid);
  CtTexture t = CvTextureCreate(im, 3);
  SiViewInfo view = si_state->view;
  view.project = project_identity;
  view.resolution[0] = view.resolution[1] = 64; // one repeat covers 64 pixels
  si_shade_set_view(&view);
  G()->P = &G()->P_storage;
  G()->P_storage = {0, 0, 0};
  G()->dPds = &si_state->axis_x;
  G()->dPdt = &si_state->axis_y;
  G()->ds = G()->dt = 1;
  G()->xs = G()->ys = 0;
  // Footprint 64 > 4 texels: the base, bilinear, half a footprint texel back.
  G()->s = 0.25f + 0.5f / 64;
  G()->t = 0.5f + 0.5f / 64;
  CtFloat out[3];
  si_texture_lookup_filtered(out, 3, t);
  EXPECT_NEAR(out[0], 60 / 255.0, 1e-6);
  EXPECT_NEAR(out[1], 120 / 255.0, 1e-6);
  // Half-way between two texel centres of the base: their mean.
  G()->s = 0.375f + 0.5f / 64;
  si_texture_lookup_filtered(out, 3, t);
  EXPECT_NEAR(out[0], 90 / 255.0, 1e-6);
  // Far away: the footprint is under a pixel and the answer is the average.
  view.resolution[0] = view.resolution[1] = 0.5f;
  si_shade_set_view(&view);
  si_texture_lookup_filtered(out, 3, t);
  EXPECT_NEAR(out[0], 90 / 255.0, 1e-6);
  EXPECT_NEAR(out[1], 90 / 255.0, 1e-6);
  // Footprint 2 (between levels 1 and 2 at L = 1): level 1 exactly, whose
  // texel (0, 0) is the mean of the 2 x 2 block: (0 + 60) / 2 = 30.
  view.resolution[0] = view.resolution[1] = 2;
  si_shade_set_view(&view);
  G()->s = 0.25f;
  G()->t = 0.25f; // s' = 0: texel (0, 0) of level 1 exactly
  si_texture_lookup_filtered(out, 3, t);
  EXPECT_NEAR(out[0], 30 / 255.0, 1e-6);
  EXPECT_NEAR(out[1], 30 / 255.0, 1e-6);
  // A footprint that is not a number (a degenerate step) measures nothing:
  // the average, as for a footprint under a pixel, not a level index made
  // from a NaN.
  view.resolution[0] = view.resolution[1] = 64;
  si_shade_set_view(&view);
  G()->ds = G()->dt = std::nanf("");
  CtFloat nan_out[3] = {-1, -1, -1};
  si_texture_lookup_filtered(nan_out, 3, t);
  EXPECT_NEAR(nan_out[0], 90 / 255.0, 1e-6);
  EXPECT_NEAR(nan_out[1], 90 / 255.0, 1e-6);
  G()->ds = G()->dt = 1;
  // Without a screen position: the nearest texel.
  G()->xs = -1;
  G()->s = 0.8f;
  si_texture_lookup_filtered(out, 3, t);
  EXPECT_FLOAT_EQ(out[0], 180 / 255.0f);
  CvImageDestroy(im);
  CvTextureDestroy(t);
}

TEST_F(ShadingTest, TheSameFileReadTwiceIsOneTextureWithTwoReferences) {
  std::vector<CtNat8> rgb = {10, 20, 30, 40, 50, 60};
  std::string path = write_image_file("two.texr", 2, 1, rgb);
  CtTexture a = CvTextureRead(path.c_str(), 3);
  ASSERT_NE(a, nullptr);
  CtTexture b = CvTextureRead(path.c_str(), 3);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->references, 2);
  EXPECT_EQ(shader_numbers(), (std::vector<CtInt32>{538, 539, 535, 536}));
  EXPECT_EQ(texel(a, 1, 0)[2], 60);
  EXPECT_EQ(texel(a, 1, 1)[0], 40); // one source row fills every row
  CvTextureDestroy(a);
  EXPECT_EQ(si_state->image_textures, a); // still listed
  CvTextureDestroy(b);
  EXPECT_EQ(si_state->image_textures, nullptr);
  // A missing file posts 516 and answers null; an empty name answers null quietly.
  diags().clear();
  EXPECT_EQ(CvTextureRead(tmp_path("missing.texr").c_str(), 3), nullptr);
  EXPECT_EQ(shader_numbers(), (std::vector<CtInt32>{538, 516}));
  EXPECT_EQ(CvTextureRead("", 3), nullptr);
}

TEST_F(ShadingTest, TinyAndOversizedImages) {
  CtImage one = make_image(1, 1, [](CtNat32, CtNat32, int k) -> CtNat8 { return 50 * (k + 1); });
  CtTexture t = CvTextureCreate(one, 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size, 1u);
  EXPECT_EQ(t->n, 0);
  G()->s = 0.7f;
  G()->t = -3.2f;
  CtFloat out[3];
  si_texture_lookup(out, 3, t);
  EXPECT_FLOAT_EQ(out[2], 150 / 255.0f);
  CvTextureDestroy(t);
  CvImageDestroy(one);

  CtImage wide = CvImageCreate();
  wide->width = 4096;
  wide->height = 1;
  wide->bits_per_pixel = 24;
  ASSERT_EQ(id_image_alloc_pixels(wide), 0u);
  diags().clear();
  EXPECT_EQ(CvTextureCreate(wide, 3), nullptr);
  EXPECT_EQ(shader_numbers(), (std::vector<CtInt32>{535, 537}));
  EXPECT_EQ(si_texture_build(0, 0, wide->pixels, 2, 4, 4, 0, nullptr), nullptr); // bad pixel type
  CvImageDestroy(wide);
}

TEST_F(ShadingTest, BumpTexturesHoldLuminanceGradients) {
  // Luminances (grey pixels): row 0: 30, 90; row 1: 10, 201. Steps wrap.
  std::vector<CtNat8> rgb = {30, 30, 30, 90, 90, 90, 10, 10, 10, 201, 201, 201};
  std::string path = write_image_file("bump.texr", 2, 2, rgb);
  CtTexture t = si_bump_texture_read(path.c_str());
  ASSERT_NE(t, nullptr);
  struct Case {
    CtNat32 x, y;
    CtNat8 red, green;
  };
  const Case cases[] = {
      {0, 0, 128 + 30, 128 - 10}, // right 60, down -20
      {1, 0, 128 - 30, 128 + 55}, // right wraps: 30 - 90; down 111 -> 55
      {0, 1, 128 + 95, 128 + 10}, // right 191 -> 95; down wraps: 30 - 10
      {1, 1, 128 - 96, 128 - 56}, // right -191 -> -96; down -111 -> -56
  };
  for (const Case &c : cases) {
    EXPECT_EQ(texel(t, c.x, c.y)[0], c.red) << c.x << "," << c.y;
    EXPECT_EQ(texel(t, c.x, c.y)[1], c.green) << c.x << "," << c.y;
    EXPECT_EQ(texel(t, c.x, c.y)[2], 0);
  }
  EXPECT_EQ(si_bump_texture_read(path.c_str()), t);
  EXPECT_EQ(si_bump_texture_release(t), 0u);
  EXPECT_EQ(si_state->bump_textures, t);
  // The second reference stays until the module stops, which frees it.
}

// A texture released through the other cache's call still leaves the cache
// that holds it, so neither list keeps a freed texture.
TEST_F(ShadingTest, ATextureLeavesWhicheverCacheHoldsIt) {
  std::vector<CtNat8> rgb = {30, 30, 30, 90, 90, 90, 10, 10, 10, 201, 201, 201};
  std::string path = write_image_file("either.texr", 2, 2, rgb);
  CtTexture bump = si_bump_texture_read(path.c_str());
  CtTexture image = CvTextureRead(path.c_str(), 3);
  ASSERT_NE(bump, nullptr);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(bump, image);
  EXPECT_EQ(CvTextureDestroy(bump), 0u);
  EXPECT_EQ(si_state->bump_textures, nullptr);
  EXPECT_EQ(si_state->image_textures, image);
  EXPECT_EQ(si_bump_texture_release(image), 0u);
  EXPECT_EQ(si_state->image_textures, nullptr);
}

namespace {

// A caller's fetch: texel (x, y) = (100 x, 100 y, 7), whatever the source.
void fetch_ramp(CtNat8 *texel, const void *, CtNat32 x, CtNat32 y, CtInt32) {
  texel[0] = (CtNat8)(100 * x);
  texel[1] = (CtNat8)(100 * y);
  texel[2] = 7;
}

} // namespace

TEST_F(ShadingTest, TexelSourcesPixmapsFetchesAndShortRows) {
  // The front end's 32-bit pixmaps: bytes B, G, R, X per pixel, rows padded.
  CtNat8 pixmap[2][12] = {{1, 2, 3, 0, 4, 5, 6, 0, 99, 99, 99, 99},
                          {7, 8, 9, 0, 10, 11, 12, 0, 99, 99, 99, 99}};
  CtImageRecord host = {};
  host.width = 2;
  host.height = 2;
  host.bits_per_pixel = 32;
  host.stride = 12;
  host.pixels = &pixmap[0][0];
  CtTexture t = CvTextureCreate(&host, 4);
  ASSERT_NE(t, nullptr);
  const CtNat8 expected[2][2][3] = {{{3, 2, 1}, {6, 5, 4}}, {{9, 8, 7}, {12, 11, 10}}};
  for (CtNat32 y = 0; y < 2; y++)
    for (CtNat32 x = 0; x < 2; x++)
      for (int k = 0; k < 3; k++) EXPECT_EQ(texel(t, x, y)[k], expected[y][x][k]) << x << y << k;
  CvTextureDestroy(t);

  // A caller's fetch needs no source pixels of the builder's own.
  t = si_texture_build(0, 0, nullptr, 3, 2, 2, 0, fetch_ramp);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(texel(t, 1, 1)[0], 100);
  EXPECT_EQ(texel(t, 1, 1)[1], 100);
  EXPECT_EQ(texel(t, 0, 1)[0], 0);
  EXPECT_EQ(t->level[0][0], 50); // (0 + 100 + 0 + 100) / 4
  EXPECT_EQ(t->level[0][2], 7);
  si_texture_release(t, CV_TRUE);
  // Without either there is nothing to read.
  EXPECT_EQ(si_texture_build(0, 0, nullptr, 3, 2, 2, 0, nullptr), nullptr);

  // Rows shorter than the pixel type's pixels would be read past their end:
  // a 24-bit image declared as 32-bit pixels is refused.
  CtImage im = make_image(5, 3, grid);
  diags().clear();
  EXPECT_EQ(CvTextureCreate(im, 4), nullptr);
  EXPECT_EQ(shader_numbers(), (std::vector<CtInt32>{535, 537}));
  EXPECT_EQ(si_state->image_textures, nullptr);
  CvImageDestroy(im);
}
