// The front end's shaders: the image background over every host pixel
// type, the wrapped image's clamping, alpha plain, plain and base colour.
#include "shading_fixture.h"
#include "image/id_image.h"

using namespace shtest;

namespace {

CtShader make(CtShaderClass cls, const char *name) {
  CtShader s = CvShaderCreate(cls, name);
  EXPECT_NE(s, nullptr) << name;
  return s;
}

void evaluate(CtShader s) {
  CvShaderReset(s);
  si_shader_evaluate(s);
}

} // namespace

TEST_F(ShadingTest, ImageBackgroundDecodesEveryPixelType) {
  struct Case {
    CtInt32 type;
    CtInt32 bits;
    std::vector<CtNat8> bytes; // one pixel, lowest address first
    CtColour expected;
  };
  const float b = 1 / 255.0f;
  const Case cases[] = {
      {0, 32, {0x40, 0x80, 0xFF, 0x00}, {1, 0x80 * b, 0x40 * b}},
      {1, 32, {0x30, 0x20, 0x10, 0x7F}, {0x10 * b, 0x20 * b, 0x30 * b}},
      {2, 16, {0x10, 0x42}, {16 / 31.0f, 16 / 31.0f, 16 / 31.0f}}, // 0x4210
      {3, 16, {0x1F, 0x80}, {0, 0, 1}},                           // 0x801F: alpha bit ignored
      {4, 16, {0x00, 0xF8}, {1, 0, 0}},                           // 0xF800
      {4, 16, {0xE0, 0x07}, {0, 1, 0}},                           // 0x07E0
      {4, 16, {0x1F, 0x00}, {0, 0, 1}},                           // 0x001F
      {5, 24, {0x10, 0x20, 0x30}, {0x10 * b, 0x20 * b, 0x30 * b}},
      {7, 32, {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    // Two pixels in a row; the second is the one under test, reached by
    // wrapping xp = 3 around the width 2.
    std::vector<CtNat8> pixels(c.bytes.size(), 0);
    pixels.insert(pixels.end(), c.bytes.begin(), c.bytes.end());
    CtImageRecord image = {};
    image.width = 2;
    image.height = 1;
    image.bits_per_pixel = c.bits;
    image.pixels = pixels.data();
    image.stride = (CtInt32)pixels.size();
    CtShader s = make(CV_SHADER_CLASS_BACKGROUND, "image");
    CtData im = pointer_data(&image), type = int_data(c.type);
    ASSERT_EQ(CvShaderSetArg(s, "image", &im), 0u);
    ASSERT_EQ(CvShaderSetArg(s, "pixel type", &type), 0u);
    G()->xp = 3;
    G()->yp = 4;
    evaluate(s);
    EXPECT_FLOAT_EQ(G()->Cb.red, c.expected.red) << "type " << c.type;
    EXPECT_FLOAT_EQ(G()->Cb.green, c.expected.green) << "type " << c.type;
    EXPECT_FLOAT_EQ(G()->Cb.blue, c.expected.blue) << "type " << c.type;
    CvShaderDestroy(s);
  }
  // The image handle is pointer-sized; an INT32 is refused.
  CtShader s = make(CV_SHADER_CLASS_BACKGROUND, "image");
  CtData wrong = int_data(0);
  EXPECT_EQ(CvShaderSetArg(s, "image", &wrong), 0x20000012u);
  // Without an image the background is black.
  G()->Cb = {1, 1, 1};
  evaluate(s);
  EXPECT_EQ(G()->Cb.red + G()->Cb.green + G()->Cb.blue, 0.0f);
  CvShaderDestroy(s);
}

TEST_F(ShadingTest, ImageBackgroundReadsAndReleasesItsOwnFile) {
  std::string path = write_image_file("back.texr", 1, 1, {0x33, 0x66, 0x99});
  CtShader s = make(CV_SHADER_CLASS_BACKGROUND, "image");
  CtData name = string_data(path.c_str()), type = int_data(5);
  CvShaderSetArg(s, "file name", &name);
  CvShaderSetArg(s, "pixel type", &type);
  G()->xp = G()->yp = 0;
  evaluate(s);
  EXPECT_FLOAT_EQ(G()->Cb.blue, 0x99 / 255.0f);
  CvShaderDestroy(s); // frees the image it read (the sanitizer build checks)
}

TEST_F(ShadingTest, WrappedImageClampsOnlyInItsClampedDirections) {
  CtImage im = CvImageCreate();
  im->width = im->height = 1;
  im->bits_per_pixel = 24;
  id_image_alloc_pixels(im);
  im->pixels[0] = 255;
  im->pixels[1] = im->pixels[2] = 0;
  CtTexture texture = CvTextureCreate(im, 3);
  CvImageDestroy(im);
  CtShader s = make(CV_SHADER_CLASS_COLOUR, "wrapped image");
  CtData t = pointer_data(texture), on = bool_data(CV_TRUE);
  CvShaderSetArg(s, "texture", &t);
  CvShaderSetArg(s, "clamp_s", &on);
  G()->Ci = &G()->Ci_storage;
  G()->Ci_storage = {0.1f, 0.2f, 0.3f};
  struct Case {
    float s, t;
    float red; // 1: the texture; 0.1: the incoming colour
  };
  const Case cases[] = {{1.5f, 0.5f, 0.1f}, {-0.1f, 0.5f, 0.1f}, {0.5f, 7.0f, 1.0f}, {1.0f, 0.0f, 1.0f}};
  for (const Case &c : cases) {
    G()->s = c.s;
    G()->t = c.t;
    evaluate(s);
    EXPECT_FLOAT_EQ(G()->Co.red, c.red) << c.s << "," << c.t;
  }
  CvShaderDestroy(s);
  CvTextureDestroy(texture);
}

TEST_F(ShadingTest, AlphaPlainPlainAndBase) {
  CtShader a = make(CV_SHADER_CLASS_TRANSPARENCY, "alpha_plain");
  evaluate(a); // default colour (1, 1, 1): opaque
  EXPECT_EQ(G()->alpha, 1.0f);
  EXPECT_EQ(G()->To.red + G()->To.green + G()->To.blue, 0.0f);
  CtData c = colour_data(0.2f, 0.4f, 0.6f);
  CvShaderSetArg(a, "colour", &c);
  evaluate(a);
  EXPECT_FLOAT_EQ(G()->alpha, 0.4f);
  EXPECT_FLOAT_EQ(G()->To.red, 0.8f);
  EXPECT_FLOAT_EQ(G()->To.blue, 0.4f);
  CvShaderDestroy(a);

  struct Case {
    CtVector n, ng, expected;
  };
  const Case cases[] = {
      {{0, 0, -1}, {0, 0, 1}, {0, 0, 1}},  // facing away: flipped
      {{0, 0.6f, 0.8f}, {0, 0, 1}, {0, 0.6f, 0.8f}},
      {{0, 1, 0}, {0, 0, 1}, {0, 1, 0}},   // perpendicular: kept
  };
  CtShader plain = make(CV_SHADER_CLASS_COLOUR, "plain");
  CtShader base = make(CV_SHADER_CLASS_COLOUR, "base");
  CtData red = colour_data(1, 0, 0);
  CvShaderSetArg(plain, "colour", &red);
  G()->Ci = &G()->Ci_storage;
  G()->Ci_storage = {0.3f, 0.2f, 0.1f};
  G()->N = &G()->N_storage;
  for (CtShader s : {plain, base})
    for (const Case &c : cases) {
      G()->N_storage = c.n;
      G()->Ng = c.ng;
      evaluate(s);
      EXPECT_EQ(G()->N->y, c.expected.y);
      EXPECT_EQ(G()->N->z, c.expected.z);
      EXPECT_EQ(G()->Co.red, s == plain ? 1.0f : 0.3f);
      EXPECT_EQ(G()->Co.blue, s == plain ? 0.0f : 0.1f);
    }
  CvShaderDestroy(plain);
  CvShaderDestroy(base);
}

TEST_F(ShadingTest, PlainBackgroundIsItsColourFromTheFirstReset) {
  CtShader s = make(CV_SHADER_CLASS_BACKGROUND, "plain");
  // The default colour is black.
  G()->Cb = {1, 1, 1};
  evaluate(s);
  EXPECT_EQ(G()->Cb.red + G()->Cb.green + G()->Cb.blue, 0.0f);
  // A new colour reaches Cb at the reset already, before any evaluation.
  CtData c = colour_data(0.2f, 0.4f, 0.6f);
  ASSERT_EQ(CvShaderSetArg(s, "colour", &c), 0u);
  G()->Cb = {1, 1, 1};
  CvShaderReset(s);
  EXPECT_FLOAT_EQ(G()->Cb.red, 0.2f);
  EXPECT_FLOAT_EQ(G()->Cb.green, 0.4f);
  EXPECT_FLOAT_EQ(G()->Cb.blue, 0.6f);
  // It is a background: the background slot takes it.
  EXPECT_EQ(CvBackgroundSet(s), 0u);
  EXPECT_EQ(CvBackgroundGet(), s);
  CvBackgroundSet(nullptr);
  CvShaderDestroy(s);
}
