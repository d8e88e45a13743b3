// Clipping against the current view: point classification, the clip
// planes of a sub-image, and clipped path drawing through the driver.
#include <string>
#include <vector>

#include "xv_fixture.h"
#include "image/id_driver.h"
#include "core/ss_modules.h"

namespace {

using xvtest::KernelFixture;

// A driver module that records the segments handed to it (in screen
// coordinates after division by w) and its strip ends.
struct Recorded {
  std::vector<std::vector<float>> segments;  // x0, y0, x1, y1
  int strip_ends = 0;
};
Recorded g_rec;

CtStatus rec_view_data(CtNat32 kind, CtInt32 count, const CtViewData *points) {
  EXPECT_EQ(kind, 0x404u);
  EXPECT_EQ(count, 2);
  const CtHPoint *a = points->screen_points[0], *b = points->screen_points[1];
  g_rec.segments.push_back({a->x / a->w, a->y / a->w, b->x / b->w, b->y / b->w});
  return 0;
}

CtStatus rec_strip_end(void) {
  g_rec.strip_ends++;
  return 0;
}

CtStatus rec_nothing(void) { return 0; }

CtStatus rec_access(CtBoolean set, CtNat32 code, CtFunction *fn) {
  if (set) return CV_STATUS_WARNING_ARGUMENT;
  if (code == ID_FUNC_VIEW_DATA)
    *fn = (CtFunction)rec_view_data;
  else if (code == ID_FUNC_STRIP_END)
    *fn = (CtFunction)rec_strip_end;
  else if (code == ID_FUNC_DISPLAY_BEGIN || code == ID_FUNC_DISPLAY_END)
    *fn = (CtFunction)rec_nothing;
  else
    *fn = nullptr;
  return 0;
}

CtStatus rec_query(CtNat32 code, CtData *answer) {
  switch (code) {
    case 6: CvDataSetString(answer, "cvdrvrec"); break;
    case 12: CvDataSetFunc(answer, (CtFunction)rec_access); break;
    default: CvDataSetNull(answer); break;
  }
  return 0;
}

class VcClip : public KernelFixture {
 protected:
  void use_recording_driver() {
    g_rec = Recorded();
    CtDriver d = id_driver_register(rec_query);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(CvDriverSet(d), 0u);
    ASSERT_EQ(ss_modules_update(), 0u);  // modules fetch the driver's slots again
  }
};

TEST_F(VcClip, ClassifyScreenPoints) {
  struct Case {
    const char *name;
    std::vector<CtFloat> points;  // x, y, z, w each
    CtClip clip;
  };
  const Case cases[] = {
      {"none", {}, CV_CLIP_INSIDE},
      {"inside", {0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 2}, CV_CLIP_INSIDE},
      {"all left", {-0.5f, 0.5f, 0.5f, 1, -2, 0.1f, 0.1f, 1}, CV_CLIP_OUTSIDE},
      {"on the left plane", {0, 0.5f, 0.5f, 1}, CV_CLIP_OUTSIDE},
      {"left and right", {-1, 0.5f, 0.5f, 1, 2, 0.5f, 0.5f, 1}, CV_CLIP_PARTIAL},
      {"behind near", {0.5f, 0.5f, -0.1f, 1}, CV_CLIP_OUTSIDE},
      {"beyond far and inside", {0.5f, 0.5f, 1.5f, 1, 0.5f, 0.5f, 0.5f, 1}, CV_CLIP_PARTIAL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CtFloat> pts = c.points;
    EXPECT_EQ(CvViewClassifyScreenPoints((CtNat32)(pts.size() / 4), pts.data()), c.clip);
  }
}

// A sub-image edge within 0.001 of the screen's edge snaps to it and uses
// the plain plane; others clip at the window.
TEST_F(VcClip, SubImagePlanes) {
  ASSERT_EQ(CvViewSetResolution(nullptr, 2000, 100, 1.0), 0u);
  CtNat32 window[4] = {1, 1999, 10, 49};  // x min 0.0005, y 0.1 .. 0.5
  ASSERT_EQ(CvViewSetSubImage(nullptr, window), 0u);
  CvViewEvaluate(nullptr);
  CtData d;
  CvViewParamGet(CV_VIEW_PARAM_CLIP_SCREEN, &d);
  CtFloat *box = (CtFloat *)d.value.ptr;
  EXPECT_EQ(box[0], 0.0f);
  EXPECT_EQ(box[1], 1.0f);
  EXPECT_FLOAT_EQ(box[2], 0.1f);
  EXPECT_FLOAT_EQ(box[3], 0.5f);
  struct Case {
    CtHPoint h;
    CtClip clip;
  };
  const Case cases[] = {
      {{0.0003f, 0.3f, 0.5f, 1}, CV_CLIP_INSIDE},  // would be out of a 0.0005 edge
      {{0.5f, 0.05f, 0.5f, 1}, CV_CLIP_OUTSIDE},   // above the window
      {{1.0f, 0.4f, 1.0f, 2}, CV_CLIP_INSIDE},     // y / w = 0.2
      {{0.5f, 0.55f, 0.5f, 1}, CV_CLIP_OUTSIDE},   // below the window
  };
  for (const Case &c : cases) {
    CtHPoint h = c.h;
    EXPECT_EQ(CvViewClassifyScreenPoints(1, &h.x), c.clip);
  }
}

// Segments are clipped before the division by w; only the visible part
// reaches the driver. The strip end follows only a path whose last segment
// ended inside.
TEST_F(VcClip, PathsAreClippedAndDrawn) {
  use_recording_driver();
  // Inside, then crossing the right edge (x = 1) half-way, then wholly out.
  CtHPoint pts[] = {{0.2f, 0.5f, 0.5f, 1}, {0.6f, 0.5f, 0.5f, 1}, {1.4f, 0.7f, 0.5f, 1},
                    {1.5f, 0.5f, 0.5f, 1}};
  ASSERT_EQ(CvPathBegin(), 0u);
  for (CtHPoint &p : pts) ASSERT_EQ(CvPathPoint4(&p), 0u);
  ASSERT_EQ(CvPathEnd(), 0u);
  ASSERT_EQ(g_rec.segments.size(), 2u);
  EXPECT_EQ(g_rec.segments[0], (std::vector<float>{0.2f, 0.5f, 0.6f, 0.5f}));
  // From (0.6, 0.5) towards (1.4, 0.7): x = 1 at t = 0.5, y = 0.6.
  EXPECT_FLOAT_EQ(g_rec.segments[1][2], 1.0f);
  EXPECT_FLOAT_EQ(g_rec.segments[1][3], 0.6f);
  EXPECT_EQ(g_rec.strip_ends, 0);  // the last drawn segment was cut

  // A path that starts outside and ends inside; then one entirely behind
  // the near plane draws nothing and keeps the flag.
  g_rec = Recorded();
  CtHPoint in[] = {{0.5f, -0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}};
  CvPathBegin();
  for (CtHPoint &p : in) CvPathPoint4(&p);
  CvPathEnd();
  ASSERT_EQ(g_rec.segments.size(), 1u);
  EXPECT_FLOAT_EQ(g_rec.segments[0][1], 0.0f);
  EXPECT_EQ(g_rec.strip_ends, 1);
  CtHPoint behind[] = {{0.5f, 0.5f, -1, 1}, {0.6f, 0.5f, -2, 1}};
  CvPathBegin();
  for (CtHPoint &p : behind) CvPathPoint4(&p);
  CvPathEnd();
  EXPECT_EQ(g_rec.segments.size(), 1u);
  EXPECT_EQ(g_rec.strip_ends, 1);  // the begin left the flag set: no strip end
}

// World points go through the world-to-screen matrix: the default view
// draws the segment from (-1, 0, 0) to (-1, 0, 1), two units from the eye,
// from (0.5, 0.5) up to (0.5, 0.25). The same segment on the near plane
// (distance 1, depth 0) lies on a plane and draws nothing.
TEST_F(VcClip, WorldPaths) {
  use_recording_driver();
  CvViewEvaluate(nullptr);
  CtPoint on_near[] = {{0, 0, 0}, {0, 0, 0.5f}};
  CvPathBegin();
  for (CtPoint &p : on_near) CvPathPoint3(&p);
  CvPathEnd();
  EXPECT_TRUE(g_rec.segments.empty());
  CtPoint a = {-1, 0, 0}, b = {-1, 0, 1};
  CvPathBegin();
  CvPathPoint3(&a);
  CvPathPoint3(&b);
  CvPathEnd();
  ASSERT_EQ(g_rec.segments.size(), 1u);
  EXPECT_NEAR(g_rec.segments[0][0], 0.5f, 1e-6);
  EXPECT_NEAR(g_rec.segments[0][3], 0.25f, 1e-6);
  EXPECT_EQ(g_rec.strip_ends, 1);
}

}  // namespace
