// Image output into draw regions: rows are buffered and written in
// batches, with a contrasting marker row below them; progress is reported
// at most every 333 ms; a cancel stops the render and keeps what was
// written; writes stay inside the region and its clip mask. Rows are
// handed to the memory image driver's replaced slots as a kernel renderer
// would, between the start and the end of a rendering pass.
#include <csignal>
#include <cstring>
#include <string>

#include "core/mm_alloc.h"
#include "front_fixture.h"

using namespace fronttest;

namespace {

constexpr CtNat32 kRed = 0x00FF0000;

class OutputTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    ASSERT_TRUE(register_front());
    renderer_ = new_renderer();
    camera_ = camera(1.0f);
  }
  // Starts a pass over the pixmap.
  TQ3ViewObject start(const Pixmap &p) {
    TQ3ViewObject v = view(renderer_, camera_, p.context);
    EXPECT_EQ(Q3View_StartRendering(v), kQ3Success);
    return v;
  }
  // Hands row y (all red) to the driver, as the renderer would.
  CtStatus write_row(CtInt32 y, CtNat32 width, CtNat32 channels) {
    std::vector<float> row(width * channels, 0.0f);
    for (CtNat32 i = 0; i < width; i++) row[i * channels] = 1.0f;
    auto write = (CtDriverRowFloatFunc)CvCallBackGet(channels == 4 ? ID_FUNC_WRITE_ROW_FLOAT_RGBA
                                                                   : ID_FUNC_WRITE_ROW_FLOAT);
    EXPECT_NE(write, nullptr);
    return write(y, row.data());
  }
  CtStatus check_interrupt() {
    auto check = (CtDriverVoidFunc)CvCallBackGet(ID_FUNC_CHECK_INTERRUPT);
    return check();
  }
  // The colour of each row's first pixel, 24 bits.
  static std::vector<CtNat32> column(const Pixmap &p) {
    std::vector<CtNat32> c;
    for (TQ3Uns32 y = 0; y < p.height; y++) c.push_back(p.word(0, y) & 0xFFFFFF);
    return c;
  }
  TQ3RendererObject renderer_ = nullptr;
  TQ3CameraObject camera_ = nullptr;
};

} // namespace

TEST_F(OutputTest, RowsReachTheRegionInBatchesWithAMarkerBelow) {
  struct Case {
    TQ3ColorARGB clear;
    CtNat32 background, marker;
  };
  const Case cases[] = {{{1, 1, 1, 1}, 0xFFFFFF, 0x000000}, {{1, 0, 0, 0}, 0x000000, 0xFFFFFF}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.background);
    Pixmap &p = pixmap(4, 48, kQ3PixelTypeRGB32, true, c.clear);
    TQ3ViewObject v = start(p);
    std::vector<CtNat32> expected(48, c.background);
    EXPECT_EQ(column(p), expected);
    // Rows 0 to 18 wait in the buffer; row 19 sends all twenty.
    for (CtInt32 y = 0; y < 19; y++) ASSERT_EQ(write_row(y, 4, 3), 0u);
    EXPECT_EQ(column(p), expected);
    ASSERT_EQ(write_row(19, 4, 3), 0u);
    for (int y = 0; y < 20; y++) expected[y] = kRed;
    expected[20] = c.marker;
    EXPECT_EQ(column(p), expected);
    // A row pending for more than a second goes at once.
    test_clock().now += 1001;
    ASSERT_EQ(write_row(20, 4, 3), 0u);
    expected[20] = kRed;
    expected[21] = c.marker;
    EXPECT_EQ(column(p), expected);
    // So does the last row, without a marker below it.
    ASSERT_EQ(write_row(47, 4, 3), 0u);
    expected[47] = kRed;
    EXPECT_EQ(column(p), expected);
    // The render at the end of the pass fills every row with the background.
    EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusDone);
    EXPECT_EQ(column(p), std::vector<CtNat32>(48, c.background));
    EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone);
  }
}

// An image 48 rows high counts 48 rows: none at the start, all 48 at the end.
TEST_F(OutputTest, ProgressComesAtTheStartThenAtMostEvery333Ms) {
  Pixmap &p = pixmap(4, 48, kQ3PixelTypeRGB32, true, {1, 1, 1, 1});
  TQ3ViewObject v = start(p);
  using Calls = std::vector<std::pair<TQ3Uns32, TQ3Uns32>>;
  EXPECT_EQ(progress().calls, (Calls{{0, 48}}));
  // Before the first row nothing is reported.
  test_clock().now += 5000;
  EXPECT_EQ(check_interrupt(), 0u);
  EXPECT_EQ(progress().calls.size(), 1u);
  for (CtInt32 y = 0; y < 3; y++) write_row(y, 4, 3);
  EXPECT_EQ(check_interrupt(), 0u); // more than 333 ms since the start
  test_clock().now += 333;
  EXPECT_EQ(check_interrupt(), 0u); // exactly 333: not yet
  test_clock().now += 1;
  EXPECT_EQ(check_interrupt(), 0u);
  EXPECT_EQ(progress().calls, (Calls{{0, 48}, {3, 48}, {3, 48}}));
  EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusDone);
  EXPECT_EQ(progress().calls.back(), (std::pair<TQ3Uns32, TQ3Uns32>{48, 48}));
}

TEST_F(OutputTest, AnUnclearedPixmapKeepsItsPixelsAndHasNoMarker) {
  Pixmap &p = pixmap(4, 48, kQ3PixelTypeRGB32, false, {1, 1, 1, 1}, 0xFF);
  const CtNat32 black_at = 1 * p.row_bytes + 2 * 4; // pixel (2, 1)
  std::memset(p.bytes.data() + black_at, 0, 3);
  // The render puts the pixmap's own pixels back as the background.
  TQ3ViewObject v = start(p);
  EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusDone);
  for (TQ3Uns32 y = 0; y < 48; y++)
    for (TQ3Uns32 x = 0; x < 4; x++)
      EXPECT_EQ(p.word(x, y) & 0xFFFFFF, x == 2 && y == 1 ? 0u : 0xFFFFFFu) << x << "," << y;
  // Rows sent during a pass have no marker row below them.
  v = start(p);
  for (CtInt32 y = 0; y < 20; y++) write_row(y, 4, 3);
  EXPECT_EQ(p.word(0, 19) & 0xFFFFFF, kRed);
  EXPECT_EQ(p.word(0, 20) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusDone);
}

TEST_F(OutputTest, WritesStayInsideTheMaskAndTheRegion) {
  // A mask that exposes the left half of every row.
  Pixmap &masked = pixmap(8, 4, kQ3PixelTypeRGB32, true, {1, 0, 0, 0});
  std::vector<CtNat32> bits(4, 0xF0000000u);
  TQ3Bitmap mask = {(TQ3Uns8 *)bits.data(), 8, 4, 4, kQ3EndianBig};
  ASSERT_EQ(Q3DrawContext_SetMask(masked.context, &mask), kQ3Success);
  ASSERT_EQ(Q3DrawContext_SetMaskState(masked.context, kQ3True), kQ3Success);
  TQ3ViewObject v = start(masked);
  ASSERT_EQ(write_row(3, 8, 3), 0u); // the last row: written at once
  for (TQ3Uns32 x = 0; x < 8; x++) EXPECT_EQ(masked.word(x, 3) & 0xFFFFFF, x < 4 ? kRed : 0u) << x;
  Q3View_EndRendering(v);

  // A row wider than its region: the pane covers the left 4 of 8 columns.
  Pixmap &narrow = pixmap(8, 4, kQ3PixelTypeRGB32, true, {1, 0, 0, 0});
  TQ3Area pane = {{0, 0}, {4, 4}};
  ASSERT_EQ(Q3DrawContext_SetPane(narrow.context, &pane), kQ3Success);
  v = start(narrow);
  Q3ImageOutput *out = q3_image_current();
  ASSERT_NE(out, nullptr);
  TQ3XDrawRegion region = nullptr;
  ASSERT_EQ(Q3XDrawContext_GetDrawRegion(narrow.context, &region), kQ3Success);
  std::vector<float> row(8 * 3, 1.0f);
  EXPECT_EQ(q3_region_write_row(out, region, 2, row.data(), 8), kQ3Success);
  for (TQ3Uns32 x = 0; x < 8; x++)
    EXPECT_EQ(narrow.word(x, 2) & 0xFFFFFF, x < 4 ? 0xFFFFFFu : 0u) << x;
  Q3View_EndRendering(v);
}

TEST_F(OutputTest, ACancelKeepsTheRowsWrittenAndPostsNothing) {
  Pixmap &p = pixmap(64, 48, kQ3PixelTypeARGB32, true, {1, 0.2f, 0.4f, 0.6f});
  test_clock().step = 20;
  progress().cancel_at = 2; // the third report answers cancel
  TQ3ViewObject v = start(p);
  Q3RendererPrivate *record = q3_private_of_renderer(renderer_);
  EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusCancelled);
  EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone);
  // No final report after the cancel.
  ASSERT_EQ(progress().calls.size(), 3u);
  EXPECT_NE(progress().calls.back().first, 48u);
  // Rendered rows have the kernel's background alpha 0 and come first;
  // the rest keep the cleared pixels (alpha 1).
  TQ3Uns32 rendered = 0;
  while (rendered < 48 && p.word(0, rendered) == 0x00336699u) rendered++;
  EXPECT_GT(rendered, 0u);
  EXPECT_LT(rendered, 47u);
  for (TQ3Uns32 y = rendered + 1; y < 48; y++) EXPECT_EQ(p.word(0, y), 0xFF336699u) << y;
  EXPECT_FALSE(record->in_frame);
}

// The interrupt signal, raised when the view reports progress for the
// k-th time (the render polls the driver's check right after), or pending
// before the render: the kernel's interrupted render is a cancelled one,
// with nothing posted and the rows after the stop as they were cleared.
// An empty scene, and a lit square with a shadow-casting light, whose
// shadow map is rendered (and polls) before the picture.
int g_signal_at_report = 0;
int g_reports = 0;
TQ3Status signal_at_report(TQ3ViewObject, const void *, TQ3Uns32, TQ3Uns32) {
  if (++g_reports == g_signal_at_report) raise(SIGINT);
  return kQ3Success;
}

TEST_F(OutputTest, AnInterruptSignalDuringTheRenderIsACancel) {
  test_clock().step = 20;
  TQ3GroupObject lights = keep(Q3LightGroup_New());
  TQ3PointLightData lamp = {{kQ3True, 1.0f, {1, 1, 1}}, kQ3True, kQ3AttenuationTypeNone, {0, 0, 5}};
  TQ3LightObject light = Q3PointLight_New(&lamp);
  Q3Group_AddObject(lights, light);
  Q3Object_Dispose(light);
  TQ3Vertex3D corners[4] = {
      {{-1, -1, 0}, nullptr}, {{1, -1, 0}, nullptr}, {{1, 1, 0}, nullptr}, {{-1, 1, 0}, nullptr}};
  TQ3PolygonData square_data = {4, corners, nullptr};
  TQ3GeometryObject square = keep(Q3Polygon_New(&square_data));
  bool lit = false;
  auto render = [&](int at, int *reports) {
    Pixmap &p = pixmap(64, 48, kQ3PixelTypeARGB32, true, {1, 0.2f, 0.4f, 0.6f});
    TQ3ViewObject v = view(renderer_, camera_, p.context);
    Q3View_SetIdleProgressMethod(v, signal_at_report, nullptr);
    if (lit) Q3View_SetLightGroup(v, lights);
    g_reports = 0;
    g_signal_at_report = at;
    EXPECT_EQ(Q3View_StartRendering(v), kQ3Success);
    if (lit) Q3Object_Submit(square, v);
    if (at < 0) raise(SIGINT);
    TQ3ViewStatus status = Q3View_EndRendering(v);
    *reports = g_reports;
    g_signal_at_report = 0;
    EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone);
    // The frame was cleaned up; rows below the last rendered one keep
    // the cleared pixels (alpha 1) when the render stopped early.
    EXPECT_FALSE(q3_private_of_renderer(renderer_)->in_frame);
    if (status == kQ3ViewStatusCancelled) {
      EXPECT_EQ(p.word(0, 47), 0xFF336699u);
    }
    return status;
  };
  for (bool with_light : {false, true}) {
    SCOPED_TRACE(with_light ? "a lit square casting a shadow" : "an empty scene");
    lit = with_light;
    int reports = 0;
    ASSERT_EQ(render(0, &reports), kQ3ViewStatusDone);
    ASSERT_GT(reports, 2);
    EXPECT_EQ(render(-1, &reports), kQ3ViewStatusCancelled);
    // The report at the pass's start is made before the render polls.
    for (int at = 2; at < reports; at++) {
      SCOPED_TRACE("signal at report " + std::to_string(at) + " of " + std::to_string(reports));
      int seen = 0;
      EXPECT_EQ(render(at, &seen), kQ3ViewStatusCancelled);
    }
    // Answered once: the next render is whole.
    EXPECT_EQ(render(0, &reports), kQ3ViewStatusDone);
  }
}

TEST_F(OutputTest, ACancelAtTheStartOfThePassRendersNothing) {
  Pixmap &p = pixmap(4, 8, kQ3PixelTypeARGB32, true, {1, 0.2f, 0.4f, 0.6f});
  progress().cancel_at = 0;
  TQ3ViewObject v = view(renderer_, camera_, p.context);
  ASSERT_EQ(Q3View_StartRendering(v), kQ3Success);
  EXPECT_FALSE(q3_private_of_renderer(renderer_)->in_frame);
  // The view still ends the pass: nothing is rendered and nothing posted.
  EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusCancelled);
  EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone);
  EXPECT_EQ(progress().calls.size(), 1u);
  for (TQ3Uns32 y = 0; y < 8; y++) EXPECT_EQ(p.word(0, y), 0xFF336699u);
}

TEST_F(OutputTest, AFailedRenderPostsTheRenderError) {
  Pixmap &p = pixmap(16, 8, kQ3PixelTypeRGB32, true, {1, 1, 1, 1});
  TQ3ViewObject v = start(p);
  mm_fail_after(0);
  TQ3ViewStatus status = Q3View_EndRendering(v);
  mm_fail_after(-1);
  EXPECT_EQ(status, kQ3ViewStatusDone);
  EXPECT_EQ(Q3Error_Get(nullptr), -28478);
  EXPECT_FALSE(q3_private_of_renderer(renderer_)->in_frame);
}

TEST_F(OutputTest, LinesAreDrawnInTheMarkerColourFromTheSubImagesOrigin) {
  // A camera whose viewport is the right half: the kernel image is twice
  // as wide and the sub-image starts at column 8.
  Pixmap &p = pixmap(8, 4, kQ3PixelTypeRGB32, true, {1, 1, 1, 1});
  TQ3CameraObject half = camera(1.0f, {{0, 1}, 1, 2});
  TQ3ViewObject v = view(renderer_, half, p.context);
  ASSERT_EQ(Q3View_StartRendering(v), kQ3Success);
  CtNat32 window[4] = {};
  CvViewGetSubImage(nullptr, window);
  ASSERT_EQ(window[0], 8u);
  auto line = (CtDriverDrawLineFunc)CvCallBackGet(ID_FUNC_DRAW_LINE);
  const CtInt32 a[2] = {9, 1}, b[2] = {12, 3}; // (1, 1) to (4, 3) in the region
  ASSERT_EQ(line(a, b), 0u);
  // Bresenham from (1, 1) to (4, 3): (1,1) (2,2) (3,2) (4,3), in black
  // under the white clear colour.
  for (TQ3Uns32 y = 0; y < 4; y++)
    for (TQ3Uns32 x = 0; x < 8; x++) {
      bool on =
          (x == 1 && y == 1) || (x == 2 && y == 2) || (x == 3 && y == 2) || (x == 4 && y == 3);
      EXPECT_EQ(p.word(x, y) & 0xFFFFFF, on ? 0u : 0xFFFFFFu) << x << "," << y;
    }
  EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusDone);
}

TEST_F(OutputTest, APaneIsRenderedAtItsPlaceAndNothingOutsideIt) {
  // An 8 x 6 pixmap of 0x11 bytes with a 4 x 3 pane at (3, 2), cleared
  // to black: the render fills the pane and leaves the rest.
  Pixmap &p = pixmap(8, 6, kQ3PixelTypeRGB32, true, {1, 0, 0, 0}, 0x11);
  TQ3Area pane = {{3, 2}, {7, 5}};
  ASSERT_EQ(Q3DrawContext_SetPane(p.context, &pane), kQ3Success);
  TQ3ViewObject v = start(p);
  Q3RendererPrivate *record = q3_private_of_renderer(renderer_);
  EXPECT_EQ(record->camera_state->image_width, 4u);
  EXPECT_EQ(record->camera_state->image_height, 3u);
  EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusDone);
  for (TQ3Uns32 y = 0; y < 6; y++)
    for (TQ3Uns32 x = 0; x < 8; x++) {
      bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
      EXPECT_EQ(p.word(x, y), inside ? 0u : 0x11111111u) << x << "," << y;
    }
  // No light cast shadows: the transparent-shadow control stayed 0.
  CtData value;
  ASSERT_EQ(CvControlGet(CV_CONTROL_TRANSPARENT_SHADOW, &value), 0u);
  EXPECT_EQ(value.value.n32, 0u);
}

TEST_F(OutputTest, AnEmptyPaneRendersNothing) {
  Pixmap &p = pixmap(4, 4, kQ3PixelTypeRGB32, false, {1, 0, 0, 0}, 0x11);
  TQ3Area pane = {{2, 2}, {2, 2}};
  ASSERT_EQ(Q3DrawContext_SetPane(p.context, &pane), kQ3Success);
  TQ3ViewObject v = view(renderer_, camera_, p.context);
  ASSERT_EQ(Q3View_StartRendering(v), kQ3Success);
  EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusDone);
  EXPECT_EQ(q3_private_of_renderer(renderer_)->last_render, 0u);
  EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone);
  for (CtNat8 byte : p.bytes) EXPECT_EQ(byte, 0x11);
}
