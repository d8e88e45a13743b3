// Views: the current view and its working record, copies, the stack,
// destruction, lazy evaluation and the validation of the setters.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "xv_fixture.h"

namespace {

using xvtest::KernelFixture;

class VcView : public KernelFixture {
 protected:
  // Pointers into the working record, as renderers fetch them once.
  template <typename T>
  static T *param(CtViewParam selector) {
    CtData d;
    EXPECT_EQ(CvViewParamGet(selector, &d), 0u);
    return (T *)d.value.ptr;
  }
  static std::vector<CtNat32> resolution() {
    CvViewEvaluate(nullptr);
    CtNat32 *r = param<CtNat32>(CV_VIEW_PARAM_RESOLUTION);
    return {r[0], r[1]};
  }
};

TEST_F(VcView, DefaultsOfTheInitialView) {
  CtView v = CvViewGet();
  ASSERT_NE(v, nullptr);
  CtNat32 x, y;
  CtDouble aspect, near_d, far_d;
  CvViewGetResolution(v, &x, &y, &aspect);
  CvViewGetClipping(v, &near_d, &far_d);
  EXPECT_EQ(x, 768u);
  EXPECT_EQ(y, 576u);
  EXPECT_EQ(aspect, 1.0);
  EXPECT_EQ(near_d, 1.0);
  EXPECT_EQ(far_d, 1000.0);
  CtPoint from, to;
  CtVector up;
  CtProj proj;
  CtDouble angle;
  CvViewGetPinhole(v, &from, &to, &up, &proj, &angle);
  EXPECT_EQ(from.x, 1.0f);
  EXPECT_EQ(up.z, 1.0f);
  EXPECT_EQ(proj, CV_PROJ_PERSPECTIVE);
  EXPECT_EQ(angle, 90.0);
}

// Setters only mark the view dirty: two changes evaluate once, and reading
// derived values (including projections) without a change recomputes
// nothing, which the serial shows.
TEST_F(VcView, EvaluationIsLazy) {
  CtNat32 *serial = param<CtNat32>(CV_VIEW_PARAM_SERIAL);
  CvViewEvaluate(nullptr);
  const CtNat32 first = *serial;
  CvViewEvaluate(nullptr);
  EXPECT_EQ(*serial, first);
  ASSERT_EQ(CvViewSetResolution(nullptr, 100, 50, 1.0), 0u);
  ASSERT_EQ(CvViewSetClipping(nullptr, 2.0, 20.0), 0u);
  EXPECT_EQ(*serial, first);  // nothing derived yet
  CtPoint p = {0, 0, 0};
  CtHPoint h;
  CvViewProjectWorldToScreen(&p, &h);
  EXPECT_EQ(*serial, first + 1);
  CvViewProjectWorldToScreen(&p, &h);
  CvViewEvaluate(nullptr);
  CtInt32 pixel[2];
  CvViewProjectWorldToImage(&p, pixel);
  EXPECT_EQ(*serial, first + 1);
  EXPECT_EQ(*param<CtFloat>(CV_VIEW_PARAM_NEAR), 2.0f);
}

TEST_F(VcView, ResolutionRefusalsChangeNothing) {
  EXPECT_EQ(CvViewSetResolution(nullptr, 0, 0, 0.0), CV_STATUS_UNHANDLED);
  EXPECT_EQ(posted_numbers(), (std::vector<CtInt32>{487, 487, 488}));
  for (const xvtest::Posted &p : posted()) {
    EXPECT_EQ(p.module, 9);
    EXPECT_EQ(p.status, CV_STATUS_UNHANDLED);
  }
  EXPECT_EQ(posted()[2].args[0].type, CV_TYPE_DOUBLE);
  clear_posted();
  EXPECT_EQ(CvViewSetResolution(nullptr, 640, 480, 0.000001), CV_STATUS_UNHANDLED);
  EXPECT_EQ(posted_numbers(), std::vector<CtInt32>{488});
  EXPECT_EQ(resolution(), (std::vector<CtNat32>{768, 576}));
}

// A side longer than the renderers can address is refused before any
// render sizes its buffers by it.
TEST_F(VcView, ResolutionsTooLargeToRenderAreRefused) {
  // x, y, and the sides refused (one diagnostic each).
  const CtNat32 sizes[][3] = {
      {1u << 30, 1u << 30, 2}, {0xFFFFFFFFu, 10, 1}, {10, 0xFFFFFFFFu, 1}, {0x200001u, 1, 1}};
  for (const auto &size : sizes) {
    SCOPED_TRACE(size[0]);
    clear_posted();
    EXPECT_EQ(CvViewSetResolution(nullptr, size[0], size[1], 1.0), CV_STATUS_WARNING_ARGUMENT);
    ASSERT_EQ(posted_numbers(), std::vector<CtInt32>(size[2], 487));
    for (const xvtest::Posted &p : posted()) EXPECT_EQ(p.status, CV_STATUS_WARNING_ARGUMENT);
    EXPECT_EQ(resolution(), (std::vector<CtNat32>{768, 576}));
  }
  EXPECT_EQ(CvViewSetResolution(nullptr, 0x200000u, 1, 1.0), 0u);
  EXPECT_EQ(CvViewSetResolution(nullptr, 640, 480, INFINITY), CV_STATUS_UNHANDLED);
}

// Infinite and NaN camera values are refused and change nothing.
TEST_F(VcView, NonFiniteCamerasAreRefused) {
  const float nan = NAN, inf = INFINITY;
  CtPoint from = {0, 0, 5}, to = {0, 0, 0};
  CtVector up = {0, 1, 0};
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 30.0), 0u);
  CtPoint bad_from = {nan, 0, 5}, bad_to = {0, inf, 0};
  CtVector bad_up = {0, nan, 0};
  EXPECT_EQ(CvViewSetPinhole(nullptr, &bad_from, &to, &up, CV_PROJ_PERSPECTIVE, 30.0),
            CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvViewSetPinhole(nullptr, &from, &bad_to, &up, CV_PROJ_PERSPECTIVE, 30.0),
            CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvViewSetPinhole(nullptr, &from, &to, &bad_up, CV_PROJ_PERSPECTIVE, 30.0),
            CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, INFINITY),
            CV_STATUS_WARNING_ARGUMENT);
  EXPECT_NE(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, NAN), 0u);
  CtPoint got_from, got_to;
  CtDouble angle;
  CvViewGetPinhole(nullptr, &got_from, &got_to, nullptr, nullptr, &angle);
  EXPECT_EQ(got_from.z, 5.0f);
  EXPECT_EQ(got_to.y, 0.0f);
  EXPECT_EQ(angle, 30.0);

  CtMatrix m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  m[5] = nan;
  EXPECT_EQ(CvViewSetMatrices(nullptr, m, nullptr), CV_STATUS_WARNING_ARGUMENT);
  CtMatrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(CvViewSetMatrices(nullptr, identity, m), CV_STATUS_WARNING_ARGUMENT);
  CtMatrix out;
  EXPECT_EQ(CvViewGetMatrices(nullptr, out, out), CV_STATUS_FAILED); // still the pinhole camera

  CtDouble near_set, far_set;
  CvViewGetClipping(nullptr, &near_set, &far_set);
  EXPECT_EQ(CvViewSetClipping(nullptr, NAN, 10.0), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvViewSetClipping(nullptr, 1.0, INFINITY), CV_STATUS_WARNING_ARGUMENT);
  CtDouble near_now, far_now;
  CvViewGetClipping(nullptr, &near_now, &far_now);
  EXPECT_EQ(near_now, near_set);
  EXPECT_EQ(far_now, far_set);
}

// Equal near and far leave no depth range: refused with a diagnostic, the
// old distances stay. Reversed distances evaluate like ordered ones.
TEST_F(VcView, ClippingDistances) {
  EXPECT_EQ(CvViewSetClipping(nullptr, 5.0, 5.0), CV_STATUS_UNHANDLED);
  EXPECT_EQ(posted_numbers(), std::vector<CtInt32>{497});
  CtDouble n, f;
  CvViewGetClipping(nullptr, &n, &f);
  EXPECT_EQ(n, 1.0);
  EXPECT_EQ(f, 1000.0);
  ASSERT_EQ(CvViewSetClipping(nullptr, 50.0, 3.0), 0u);
  CvViewEvaluate(nullptr);
  EXPECT_EQ(*param<CtFloat>(CV_VIEW_PARAM_NEAR), 3.0f);
  EXPECT_EQ(*param<CtFloat>(CV_VIEW_PARAM_FAR), 50.0f);
  // A perspective view with near 0 takes a thousandth of far.
  ASSERT_EQ(CvViewSetClipping(nullptr, 0.0, 1000.0), 0u);
  CvViewEvaluate(nullptr);
  EXPECT_EQ(*param<CtFloat>(CV_VIEW_PARAM_NEAR), 1.0f);
}

// The sub-image window is ordered and cut to the resolution; the screen
// clip box then covers exactly its pixels.
TEST_F(VcView, SubImageWindow) {
  ASSERT_EQ(CvViewSetResolution(nullptr, 100, 50, 1.0), 0u);
  CtNat32 window[4] = {10, 200, 40, 20};
  ASSERT_EQ(CvViewSetSubImage(nullptr, window), 0u);
  CvViewEvaluate(nullptr);
  CtNat32 *image = param<CtNat32>(CV_VIEW_PARAM_CLIP_IMAGE);
  EXPECT_EQ(std::vector<CtNat32>(image, image + 4), (std::vector<CtNat32>{10, 99, 20, 40}));
  CtFloat *box = param<CtFloat>(CV_VIEW_PARAM_CLIP_SCREEN);
  EXPECT_FLOAT_EQ(box[0], 0.1f);
  EXPECT_FLOAT_EQ(box[1], 1.0f);
  EXPECT_FLOAT_EQ(box[2], 0.4f);
  EXPECT_FLOAT_EQ(box[3], 41.0f / 50.0f);
  CtNat32 got[4];
  CvViewGetSubImage(nullptr, got);
  EXPECT_EQ(got[1], 200u);  // the getter answers the window as set
  // Setting the resolution again drops the sub-image.
  ASSERT_EQ(CvViewSetResolution(nullptr, 100, 50, 1.0), 0u);
  CvViewEvaluate(nullptr);
  EXPECT_EQ(std::vector<CtNat32>(image, image + 4), (std::vector<CtNat32>{0, 99, 0, 49}));
}

// After a copy the current view still reaches the working record: edits
// through its handle are seen by the renderers' pointers.
TEST_F(VcView, CopyKeepsTheCurrentViewBound) {
  CtView v = CvViewGet();
  ASSERT_EQ(CvViewSetResolution(v, 300, 200, 1.0), 0u);
  CtView c = CvViewCopy(v);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(CvViewSetResolution(v, 400, 100, 1.0), 0u);
  EXPECT_EQ(resolution(), (std::vector<CtNat32>{400, 100}));
  EXPECT_EQ(CvViewGet(), v);
  // The copy holds the values of the moment it was made.
  ASSERT_EQ(CvViewSet(c), 0u);
  EXPECT_EQ(resolution(), (std::vector<CtNat32>{300, 200}));
  // And the first view kept its later edit when it was unbound.
  ASSERT_EQ(CvViewSet(v), 0u);
  EXPECT_EQ(resolution(), (std::vector<CtNat32>{400, 100}));
  EXPECT_EQ(CvViewDestroy(c), 0u);
  EXPECT_EQ(CvViewCopy(nullptr), nullptr);
  EXPECT_EQ(posted_numbers(), std::vector<CtInt32>{208});
}

// Destroying the current (initial) view leaves the defaults current; edits
// made while they stand in do not leak into views created later; the stop
// of the module does not destroy the initial view a second time.
TEST_F(VcView, DestroyTheInitialViewEarly) {
  CtView initial = CvViewGet();
  ASSERT_EQ(CvViewSetResolution(initial, 10, 10, 1.0), 0u);
  ASSERT_EQ(CvViewDestroy(initial), 0u);
  EXPECT_EQ(resolution(), (std::vector<CtNat32>{768, 576}));
  CtView stand_in = CvViewGet();
  EXPECT_EQ(CvViewDestroy(stand_in), CV_STATUS_WARNING_ARGUMENT);  // the defaults
  EXPECT_EQ(CvViewDestroy(nullptr), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(posted_numbers(), (std::vector<CtInt32>{209, 209}));
  ASSERT_EQ(CvViewSetResolution(nullptr, 20, 20, 1.0), 0u);
  CtView other = CvViewCreate();
  ASSERT_EQ(CvViewSet(other), 0u);
  CtView fresh = CvViewCreate();
  CtNat32 x, y;
  CvViewGetResolution(fresh, &x, &y, nullptr);
  EXPECT_EQ(x, 768u);
  EXPECT_EQ(y, 576u);
  EXPECT_EQ(CvViewSet(nullptr), CV_STATUS_WARNING_ARGUMENT);
}

// Push, change, pop: the earlier values come back; pop on an empty stack
// fails quietly.
TEST_F(VcView, PushAndPop) {
  ASSERT_EQ(CvViewSetResolution(nullptr, 640, 480, 1.0), 0u);
  CtView before = CvViewGet();
  CtView pushed = CvViewPush();
  ASSERT_NE(pushed, nullptr);
  EXPECT_EQ(CvViewGet(), pushed);
  EXPECT_EQ(resolution(), (std::vector<CtNat32>{640, 480}));
  ASSERT_EQ(CvViewSetResolution(nullptr, 32, 16, 1.0), 0u);
  EXPECT_EQ(resolution(), (std::vector<CtNat32>{32, 16}));
  ASSERT_EQ(CvViewPop(), 0u);
  EXPECT_EQ(CvViewGet(), before);
  EXPECT_EQ(resolution(), (std::vector<CtNat32>{640, 480}));
  clear_posted();
  EXPECT_EQ(CvViewPop(), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_TRUE(posted().empty());
}

TEST_F(VcView, PinholeAndMatrixRefusals) {
  CtPoint from = {0, 0, 5}, to = {0, 0, 0};
  CtVector zero = {0, 0, 0}, up = {0, 1, 0};
  EXPECT_EQ(CvViewSetPinhole(nullptr, &from, &to, &zero, CV_PROJ_PERSPECTIVE, 0.0), CV_STATUS_UNHANDLED);
  EXPECT_EQ(posted_numbers(), (std::vector<CtInt32>{496, 489}));
  EXPECT_EQ(posted()[0].args.size(), 3u);
  CtPoint got;
  CvViewGetPinhole(nullptr, &got, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(got.x, 1.0f);  // unchanged
  clear_posted();
  CtMatrix singular = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(CvViewSetMatrices(nullptr, singular, nullptr), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(posted_numbers(), std::vector<CtInt32>{514});
  EXPECT_EQ(CvViewSetMatrices(nullptr, nullptr, nullptr), CV_STATUS_ERROR_ARGUMENT);
  CtMatrix out;
  EXPECT_EQ(CvViewGetMatrices(nullptr, out, out), CV_STATUS_FAILED);  // still a pinhole camera
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, 4.0), 0u);
  CvViewEvaluate(nullptr);
  EXPECT_EQ(*param<CtFloat>(CV_VIEW_PARAM_PIXEL_ANGLE), 0.0f);
}

TEST_F(VcView, ParametersAndControl) {
  CtData d;
  EXPECT_EQ(CvViewParamGet(CV_VIEW_PARAM_PIXEL_AR, &d), CV_STATUS_FAILED);
  EXPECT_EQ(d.type, CV_TYPE_NULL);
  EXPECT_EQ(CvViewParamGet(30, &d), CV_STATUS_FAILED);
  EXPECT_EQ(CvViewParamGet(CV_VIEW_PARAM_PROJECTION, &d), 0u);
  EXPECT_EQ(d.type, CV_TYPE_ENUM_PTR);
  ASSERT_EQ(CvControlGet(CV_CONTROL_VIEW_FIXED_ORBIT, &d), 0u);
  EXPECT_EQ(d.type, CV_TYPE_BOOLEAN);
  EXPECT_EQ(d.value.i32, 2);
  CvDataSetBoolean(&d, CV_FALSE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_VIEW_FIXED_ORBIT, &d), 0u);
  ASSERT_EQ(CvControlGet(CV_CONTROL_VIEW_FIXED_ORBIT, &d), 0u);
  EXPECT_EQ(d.value.i32, 0);
  CvDataSetNat32(&d, 1);
  EXPECT_EQ(CvControlSet(CV_CONTROL_VIEW_FIXED_ORBIT, &d) & 0x12u, 0x12u);
}

// Any order of creates, pushes, pops, sets and destroys: the current view
// and what each pop makes current are those of a stack of the views as
// pushed, where a view may stand more than once (set current again and
// pushed again), the defaults too (current after the current view was
// destroyed), and a destroyed view stands nowhere. Emptied at the end, the
// stack answers its last pop with a failure: every walk of it ends.
TEST_F(VcView, AnyOrderOfStackCallsKeepsAStackOfThePushedViews) {
  CtView defaults = nullptr; // current once the current view is destroyed
  for (unsigned seed = 1; seed <= 24; seed++) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    CtView current = CvViewGet();
    std::vector<CtView> stack, alive;
    if (current != defaults) alive.push_back(current);
    const auto pick = [&](const std::vector<CtView> &from) {
      return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    const auto gone = [&](CtView v) {
      alive.erase(std::remove(alive.begin(), alive.end(), v), alive.end());
      stack.erase(std::remove(stack.begin(), stack.end(), v), stack.end());
    };
    for (int step = 0; step < 300; step++) {
      SCOPED_TRACE(step);
      switch (std::uniform_int_distribution<int>(0, 4)(random)) {
      case 0:
        if (alive.size() < 12) alive.push_back(CvViewCreate());
        break;
      case 1: {
        CtView copy = CvViewPush();
        ASSERT_NE(copy, nullptr);
        stack.push_back(current);
        current = copy;
        alive.push_back(copy);
        break;
      }
      case 2:
        if (stack.empty()) {
          ASSERT_EQ(CvViewPop(), CV_STATUS_WARNING_ARGUMENT);
        } else {
          ASSERT_EQ(CvViewPop(), 0u);
          const CtView top = stack.back(), was = current;
          stack.pop_back();
          current = top;
          if (was != top && was != defaults) gone(was);
        }
        break;
      case 3: {
        std::vector<CtView> choices = alive;
        if (defaults) choices.push_back(defaults);
        if (choices.empty()) break;
        current = pick(choices);
        ASSERT_EQ(CvViewSet(current), 0u);
        break;
      }
      case 4: {
        if (alive.empty()) break;
        const CtView v = pick(alive);
        ASSERT_EQ(CvViewDestroy(v), 0u);
        gone(v);
        if (current == v) {
          current = CvViewGet();
          if (!defaults) defaults = current;
          EXPECT_EQ(std::count(alive.begin(), alive.end(), current), 0);
        }
        break;
      }
      }
      ASSERT_EQ(CvViewGet(), current);
    }
    while (!stack.empty()) {
      ASSERT_EQ(CvViewPop(), 0u);
      const CtView was = current;
      current = stack.back();
      stack.pop_back();
      if (was != current && was != defaults) gone(was);
      ASSERT_EQ(CvViewGet(), current);
    }
    EXPECT_EQ(CvViewPop(), CV_STATUS_WARNING_ARGUMENT);
    for (CtView v : std::vector<CtView>(alive))
      if (v != current) {
        EXPECT_EQ(CvViewDestroy(v), 0u);
      }
    clear_posted();
  }
}

}  // namespace
