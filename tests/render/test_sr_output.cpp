// Output pixel types, oversampling, the image scale and output controls,
// and interrupts. Expected pixels come from the colours given and from a
// point-in-triangle test of every pixel (or sample) centre.
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ss_diagn.h"
#include "render/sr_pixel.h"
#include "render_fixture.h"

namespace {

using rtest::RenderTest;
using rtest::V3;

class Output : public RenderTest {
 protected:
  static constexpr int S = 16;
  const CtColour colour{0.8f, 0.4f, 0.2f};
  const V3 tri[3] = {{1.3f, 1.2f, 0}, {14.6f, 2.7f, 0}, {6.1f, 14.45f, 0}};

  static void set_output(CtOutput out) {
    CtData v;
    CvDataSetEnum(&v, out);
    ASSERT_EQ(CvControlSet(CV_CONTROL_SCAN_OUTPUT, &v), 0u);
  }
  static void set_scale(CtNat32 n) {
    CtData v;
    CvDataSetNat32(&v, n);
    ASSERT_EQ(CvControlSet(CV_CONTROL_SCAN_IMAGE_SCALE, &v), 0u);
  }
  // The fraction of a pixel's n x n sample centres inside the triangle
  // (image coordinates), or -1 when a sample centre is within 0.01 pixel
  // of an edge at the sample resolution.
  double inside(int i, int j, int n) {
    double x[3], y[3];
    for (int k = 0; k < 3; k++) {
      CtPoint q{tri[k].x, tri[k].y, tri[k].z};
      CtHPoint h;
      CvViewProjectWorldToScreen(&q, &h);
      x[k] = h.x / h.w * S * n, y[k] = h.y / h.w * S * n;
    }
    int hits = 0;
    for (int b = 0; b < n; b++)
      for (int a = 0; a < n; a++) {
        double px = i * n + a + 0.5, py = j * n + b + 0.5;
        int sign = 0;
        for (int k = 0; k < 3; k++) {
          int m = (k + 1) % 3;
          double ex = x[m] - x[k], ey = y[m] - y[k];
          double d = (ex * (py - y[k]) - ey * (px - x[k])) / std::hypot(ex, ey);
          if (std::fabs(d) < 0.01) return -1;
          sign += d > 0 ? 1 : -1;
        }
        if (sign == 3 || sign == -3) hits++;
      }
    return hits;
  }
};

// Each output type reaches its own driver row function with its own pixel:
// bytes for RGB_NAT8, three floats for the float types, four for RGBA
// (alpha 1 where the triangle is, 0 on the background).
struct OutputCase {
  const char *name;
  CtExecute execute;
  CtOutput output;
  int channels; // 0: bytes
};
void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

class OutputType : public Output, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputType, WritesItsOwnPixels) {
  const OutputCase &c = GetParam();
  set_view(S, S);
  set_scene({triangle(tri, colour)});
  set_output(c.output);
  rtest::recorded().channels = c.channels ? c.channels : 3;
  ASSERT_EQ(render(c.execute), 0u);
  auto &rec = rtest::recorded();
  ASSERT_EQ(c.channels ? rec.rows_float.size() : rec.rows8.size(), (size_t)S);
  ASSERT_EQ(c.channels ? rec.rows8.size() : rec.rows_float.size(), 0u);
  for (int j = 0; j < S; j++)
    for (int i = 0; i < S; i++) {
      double in = inside(i, j, 1);
      if (in < 0) continue;
      if (!c.channels) {
        std::vector<CtNat8> want =
            in ? std::vector<CtNat8>{204, 102, 51} : std::vector<CtNat8>{0, 0, 0};
        EXPECT_EQ(pixel8(i, j), want) << i << "," << j;
        continue;
      }
      ASSERT_EQ(rec.rows_float[j].size(), (size_t)(S * c.channels));
      const float *px = pixelf(i, j);
      const float want[4] = {in ? 0.8f : 0.0f, in ? 0.4f : 0.0f, in ? 0.2f : 0.0f,
                             in ? 1.0f : 0.0f};
      for (int k = 0; k < c.channels; k++)
        EXPECT_NEAR(px[k], want[k], 1e-5) << i << "," << j << " channel " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, OutputType,
    ::testing::Values(
        OutputCase{"FlatNat8", CV_EXECUTE_REN_FLAT, CV_OUTPUT_RGB_NAT8, 0},
        OutputCase{"FlatFloat", CV_EXECUTE_REN_FLAT, CV_OUTPUT_RGB_FLOAT, 3},
        OutputCase{"FlatFloatClamp", CV_EXECUTE_REN_FLAT, CV_OUTPUT_RGB_FLOAT_CLAMP, 3},
        OutputCase{"FlatRgba", CV_EXECUTE_REN_FLAT, CV_OUTPUT_RGBA_FLOAT_CLAMP, 4},
        OutputCase{"GouraudRgba", CV_EXECUTE_REN_GOURAUD, CV_OUTPUT_RGBA_FLOAT_CLAMP, 4},
        OutputCase{"PhongFloatClamp", CV_EXECUTE_REN_PHONG, CV_OUTPUT_RGB_FLOAT_CLAMP, 3}),
    [](const ::testing::TestParamInfo<OutputCase> &info) { return std::string(info.param.name); });

// Oversampling by 3: each output pixel is the mean of its 9 samples, an
// integer mean of bytes for RGB_NAT8 and a float mean for RGB_FLOAT. The
// driver sees the unscaled window, and every unscaled row once, in order.
class Oversampled : public Output, public ::testing::WithParamInterface<CtOutput> {};

TEST_P(Oversampled, AveragesNineSamplesInTheOutputType) {
  const CtOutput out = GetParam();
  set_view(S, S);
  set_scene({triangle(tri, colour)});
  set_output(out);
  set_scale(3);
  ASSERT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
  auto &rec = rtest::recorded();
  ASSERT_EQ(rec.begins.size(), 1u);
  EXPECT_EQ(rec.begins[0], (std::vector<CtInt32>{0, S - 1, 0, S - 1}));
  EXPECT_EQ(rec.ends, 1);
  std::vector<CtInt32> rows;
  for (int j = 0; j < S; j++) rows.push_back(j);
  EXPECT_EQ(rec.row_order, rows);
  int partial = 0;
  for (int j = 0; j < S; j++)
    for (int i = 0; i < S; i++) {
      double k = inside(i, j, 3);
      if (k < 0) continue;
      if (k > 0 && k < 9) partial++;
      if (out == CV_OUTPUT_RGB_NAT8) {
        const int bytes[3] = {204, 102, 51};
        std::vector<CtNat8> want;
        for (int b : bytes) want.push_back((CtNat8)((int)k * b / 9));
        EXPECT_EQ(pixel8(i, j), want) << i << "," << j << " samples " << k;
      } else {
        const float *px = pixelf(i, j);
        const float c[3] = {0.8f, 0.4f, 0.2f};
        for (int ch = 0; ch < 3; ch++)
          EXPECT_NEAR(px[ch], c[ch] * k / 9.0, 1e-5) << i << "," << j << " samples " << k;
      }
    }
  EXPECT_GT(partial, 5) << "the edges must cut some pixels";
}

INSTANTIATE_TEST_SUITE_P(Types, Oversampled,
                         ::testing::Values(CV_OUTPUT_RGB_NAT8, CV_OUTPUT_RGB_FLOAT),
                         [](const ::testing::TestParamInfo<CtOutput> &info) {
                           return std::string(info.param == CV_OUTPUT_RGB_NAT8 ? "Nat8" : "Float");
                         });

TEST_F(Output, ImageScaleAbove16IsLimitedWithItsDiagnostic) {
  set_scale(17);
  ASSERT_EQ(posted().size(), 1u);
  EXPECT_EQ(posted()[0].number, 584);
  EXPECT_EQ(posted()[0].module, 12);
  EXPECT_TRUE(posted()[0].status & 0x40000000u);
  ASSERT_EQ(posted()[0].args.size(), 2u);
  EXPECT_EQ(CvDataGetNat32(&posted()[0].args[0]), 17u);
  EXPECT_EQ(CvDataGetNat32(&posted()[0].args[1]), 16u);
  CtData v;
  ASSERT_EQ(CvControlGet(CV_CONTROL_SCAN_IMAGE_SCALE, &v), 0u);
  EXPECT_EQ(CvDataGetNat32(&v), 16u);
  // Factor 16 still writes exactly the rows of the unscaled window.
  set_view(4, 3);
  rtest::recorded().columns = 4;
  const V3 small[3] = {{0.2f, 0.3f, 0}, {3.9f, 0.4f, 0}, {1.7f, 2.8f, 0}};
  set_scene({triangle(small, colour)});
  ASSERT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
  EXPECT_EQ(rtest::recorded().row_order, (std::vector<CtInt32>{0, 1, 2}));
}

// An output type that is none of the four is refused at set, with the
// argument status and a diagnostic; the type in force stays and renders.
TEST_F(Output, UnknownOutputTypeIsRefused) {
  set_output(CV_OUTPUT_RGB_FLOAT);
  for (CtNat32 bad : {0u, 0xc0005u, 0xc0000u, 7u}) {
    posted().clear();
    CtData v;
    CvDataSetEnum(&v, bad);
    EXPECT_EQ(CvControlSet(CV_CONTROL_SCAN_OUTPUT, &v), 0x20000012u) << bad;
    ASSERT_FALSE(posted().empty());
    EXPECT_EQ(posted().back().module, 12);
    CtData got;
    ASSERT_EQ(CvControlGet(CV_CONTROL_SCAN_OUTPUT, &got), 0u);
    EXPECT_EQ(CvDataGetEnum(&got), CV_OUTPUT_RGB_FLOAT);
  }
  set_view(S, S);
  set_scene({triangle(tri, colour)});
  EXPECT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
  EXPECT_EQ(rtest::recorded().rows_float.size(), (size_t)S);
}

// The driver's interrupt check answers at its first call: the frame ends
// with 64 after the first row, that row stays written, and the image is
// still ended.
class Interrupted : public Output, public ::testing::WithParamInterface<CtExecute> {};

TEST_P(Interrupted, AfterTheFirstRowTheFrameEnds) {
  const CtExecute ex = GetParam();
  set_view(S, S);
  set_scene({triangle(tri, colour)});
  rtest::recorded().interrupt_at = 1;
  EXPECT_EQ(render(ex), 64u);
  auto &rec = rtest::recorded();
  EXPECT_EQ(rec.row_order, (std::vector<CtInt32>{0}));
  EXPECT_EQ(rec.begins.size(), 1u);
  EXPECT_EQ(rec.ends, 1);
  CtData status;
  ASSERT_EQ(CvControlGet(CV_CONTROL_STATUS, &status), 0u);
  EXPECT_TRUE(*(CtStatus *)status.value.ptr & 0x40u);
  // A following frame starts afresh.
  rec = rtest::Recorded();
  rec.columns = S;
  EXPECT_EQ(render(ex), 0u);
  EXPECT_EQ(rec.row_order.size(), (size_t)S);
}

INSTANTIATE_TEST_SUITE_P(Executes, Interrupted,
                         ::testing::Values(CV_EXECUTE_REN_FLAT, CV_EXECUTE_REN_PHONG),
                         [](const ::testing::TestParamInfo<CtExecute> &info) {
                           return std::string(info.param == CV_EXECUTE_REN_FLAT ? "Flat" : "Phong");
                         });

// The renderer's two messages read well from the shipped messages file:
// every directive fits its argument.
// Every float has its byte and its unit value: NaN of either sign and
// anything not above 0 give 0, anything from 1 up (infinity too) the
// brightest, values between round to the nearest of 255 steps.
TEST(PixelConversion, EveryFloatHasItsByte) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float denormal = std::numeric_limits<float>::denorm_min();
  struct Case {
    float value;
    int byte;
    float unit;
  };
  const Case cases[] = {
      {nan, 0, 0},       {-nan, 0, 0},     {inf, 255, 1},           {-inf, 0, 0},
      {0.0f, 0, 0},      {-0.0f, 0, 0},    {denormal, 0, denormal}, {-0.25f, 0, 0},
      {0.5f, 128, 0.5f}, {0.2f, 51, 0.2f}, {1.0f, 255, 1},          {1.0000001f, 255, 1},
      {3e38f, 255, 1}};
  for (const Case &c : cases) {
    EXPECT_EQ(sr_float_to_byte(c.value), c.byte) << c.value;
    EXPECT_EQ(sr_clamp_unit(c.value), c.unit) << c.value;
  }
}

TEST_F(Output, MessagesOfTheRendererFitTheShippedTexts) {
  const char *dir = getenv("CV_DIR");
  ASSERT_NE(dir, nullptr);
  FILE *messages = fopen((std::string(dir) + "/messages/english/diagnos").c_str(), "r");
  ASSERT_NE(messages, nullptr);
  FILE *out = tmpfile();
  ASSERT_NE(out, nullptr);
  CtData v;
  CvDataSetGenericPtr(&v, messages);
  ASSERT_EQ(CvControlSet(CV_CONTROL_MESSAGES_FILE, &v), 0u);
  CvDataSetGenericPtr(&v, out);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &v), 0u);
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)ss_diag_format), 0u);
  CvDataSetNat32(&v, 40);
  CvControlSet(CV_CONTROL_SCAN_IMAGE_SCALE, &v);
  CvDataSetEnum(&v, 0xc0009u);
  CvControlSet(CV_CONTROL_SCAN_OUTPUT, &v);
  fflush(out);
  rewind(out);
  std::string text;
  char buf[256];
  while (fgets(buf, sizeof buf, out)) text += buf;
  // The kernel writes later diagnostics (module terminations) too: take
  // the files back before closing them.
  CvDataSetGenericPtr(&v, nullptr);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &v);
  CvControlSet(CV_CONTROL_MESSAGES_FILE, &v);
  fclose(out);
  fclose(messages);
  EXPECT_NE(text.find("0584"), std::string::npos) << text;
  EXPECT_NE(text.find("40"), std::string::npos) << text;
  EXPECT_NE(text.find("0586"), std::string::npos) << text;
  EXPECT_NE(text.find("c0009"), std::string::npos) << text;
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
}

}  // namespace
