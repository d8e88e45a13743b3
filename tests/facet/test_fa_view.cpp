// The faceting view state and the measures read from it: angle limits, the
// front limit, view classes of boxes, the pixel-error metric, the depth
// scale and the silhouette test.
#include <gtest/gtest.h>

#include <cmath>

#include "cv.h"
#include "core/ss_modules.h"
#include "fa_view.h"

namespace {

class FacetView : public ::testing::Test {
 protected:
  void SetUp() override {
    ss_system_close();
    ASSERT_EQ(ss_system_open(), 0u);
    CtEntryQuery modules[] = {mm_module_query, pg_module_query, xf_module_query, vc_module_query};
    for (CtEntryQuery q : modules) ASSERT_EQ(ss_module_register(q), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    ASSERT_EQ(CvViewSetResolution(nullptr, 200, 100, 1.0), 0u);
    ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 20.0), 0u);
  }
  void TearDown() override { ss_system_close(); }

  // Looking down -z from (0, 0, 10).
  void camera(CtProj projection, double angle) {
    CtPoint from{0, 0, 10}, to{0, 0, 0};
    CtVector up{0, 1, 0};
    ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, projection, angle), 0u);
    ASSERT_EQ(fa_view_setup(), 0u);
  }
};

TEST_F(FacetView, AngleLimits) {
  EXPECT_DOUBLE_EQ(fa_view_clamp_angle(0.0, CV_FALSE), 1.7453e-05);
  EXPECT_DOUBLE_EQ(fa_view_clamp_angle(0.0, CV_TRUE), 1.7453e-05);
  EXPECT_DOUBLE_EQ(fa_view_clamp_angle(3.2, CV_TRUE), 3.124139361);
  EXPECT_DOUBLE_EQ(fa_view_clamp_angle(3.2, CV_FALSE), 3.2);
  EXPECT_DOUBLE_EQ(fa_view_clamp_angle(0.5, CV_TRUE), 0.5);
}

TEST_F(FacetView, SetUpReadsTheCurrentView) {
  camera(CV_PROJ_PERSPECTIVE, 60.0);
  EXPECT_TRUE(fa_view.perspective);
  EXPECT_NEAR(fa_view.angle, M_PI / 3, 1e-6);
  EXPECT_DOUBLE_EQ(fa_view.eye[2], 10.0);
  EXPECT_NEAR(fa_view.direction[2], -1.0, 1e-6);
  EXPECT_DOUBLE_EQ(fa_view.near_distance, 1.0);
  EXPECT_DOUBLE_EQ(fa_view.far_distance, 20.0);
  EXPECT_DOUBLE_EQ(fa_view.x_resolution, 200.0);
  EXPECT_DOUBLE_EQ(fa_view.y_resolution, 100.0);
  EXPECT_DOUBLE_EQ(fa_view.front_limit, 0.001); // min(0.1 x near, 0.001)
  EXPECT_DOUBLE_EQ(fa_view.depth_scale, -1.0);

  camera(CV_PROJ_ORTHOGRAPHIC, 4.0);
  EXPECT_FALSE(fa_view.perspective);
  EXPECT_DOUBLE_EQ(fa_view.angle, 4.0);
  EXPECT_DOUBLE_EQ(fa_view.front_limit, -1e20);
}

TEST_F(FacetView, PointExactlyAtTheFrontLimitIsNotInFront) {
  camera(CV_PROJ_PERSPECTIVE, 60.0);
  CtHPoint h{0, 0, 0, static_cast<CtFloat>(fa_view.front_limit)};
  fa_view.front_limit = h.w; // the float itself
  EXPECT_FALSE(fa_in_front(&h));
  h.w = std::nextafter(h.w, 1.0f);
  EXPECT_TRUE(fa_in_front(&h));
  const CtDouble ahead[3] = {0, 0, 0}, behind[3] = {0, 0, 20};
  CtHPoint p;
  EXPECT_TRUE(fa_project_point(ahead, &p));
  EXPECT_FALSE(fa_project_point(behind, &p));
}

TEST_F(FacetView, BoxClasses) {
  camera(CV_PROJ_ORTHOGRAPHIC, 4.0);
  const CtBounds inside{-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f};
  const CtBounds behind{-0.5f, 0.5f, -0.5f, 0.5f, 11.0f, 12.0f}; // behind the near plane
  const CtBounds aside{50.0f, 51.0f, -0.5f, 0.5f, -0.5f, 0.5f};
  const CtBounds straddling{-0.5f, 50.0f, -0.5f, 0.5f, -0.5f, 0.5f};
  EXPECT_EQ(fa_classify_on_screen(&inside), FA_VIEW_INSIDE);
  EXPECT_EQ(fa_classify_on_screen(&behind), FA_VIEW_OFF_SCREEN);
  EXPECT_EQ(fa_classify_on_screen(&aside), FA_VIEW_OFF_SCREEN);
  EXPECT_EQ(fa_classify_on_screen(&straddling), FA_VIEW_PARTLY_INSIDE);

  // In perspective a box reaching behind the eye is partly inside with a
  // point not in front.
  camera(CV_PROJ_PERSPECTIVE, 60.0);
  const CtBounds through_eye{-0.5f, 0.5f, -0.5f, 0.5f, 0.0f, 15.0f};
  EXPECT_EQ(fa_classify_on_screen(&through_eye), FA_VIEW_PARTLY_BEHIND);
  EXPECT_EQ(fa_classify_on_screen(&inside), FA_VIEW_INSIDE);

  CtInt32 pixels[4] = {0, 0, 0, 0};
  camera(CV_PROJ_ORTHOGRAPHIC, 4.0);
  // The view is 4 units high over 100 rows: the unit box spans 25 rows.
  ASSERT_EQ(fa_pixel_box(&inside, pixels), FA_VIEW_INSIDE);
  EXPECT_NEAR(pixels[3] - pixels[2], 25, 1);
  EXPECT_NEAR(pixels[1] - pixels[0], 25, 1);
}

TEST_F(FacetView, PixelError) {
  camera(CV_PROJ_ORTHOGRAPHIC, 4.0);
  // Equal x and y, no depth set-up: the squared depth difference.
  const CtHPoint a{0.25f, 0.5f, 0.25f, 1.0f}, b{0.5f, 1.0f, 1.5f, 2.0f};
  EXPECT_DOUBLE_EQ(fa_pixel_error(&a, &b), 0.5 * 0.5);
  // x differences scale by the resolution; beyond the unit square they are
  // damped by the integer parts.
  const CtHPoint c{0.1f, 0, 0, 1}, d{0.2f, 0, 0, 1};
  EXPECT_NEAR(fa_pixel_error(&c, &d), 20.0 * 20.0, 1e-3);
  const CtHPoint e{2.5f, 0, 0, 1}, f{2.6f, 0, 0, 1};
  EXPECT_NEAR(fa_pixel_error(&e, &f), 20.0 * 20.0 / 9.0, 1e-2);
}

TEST_F(FacetView, DepthScale) {
  camera(CV_PROJ_ORTHOGRAPHIC, 4.0);
  // Depths along -z from the eye at z = 10: 9 to 11.
  const CtBounds box{-1, 1, -1, 1, -1, 1};
  fa_depth_scale_setup(&box);
  EXPECT_DOUBLE_EQ(fa_view.depth_scale, 200.0 * 2.0 * 0.5 / 2.0);
  camera(CV_PROJ_PERSPECTIVE, 90.0);
  fa_depth_scale_setup(&box);
  EXPECT_NEAR(fa_view.depth_scale, 200.0 * 2.0 * 0.5 / (std::tan(M_PI / 4) * 9.0), 1e-4);
}

TEST_F(FacetView, Silhouette) {
  camera(CV_PROJ_ORTHOGRAPHIC, 4.0);
  const CtDouble p[3] = {0, 0, 0};
  const CtDouble towards[3] = {0, 0, 1}, away[3] = {0, 0, -1}, across[3] = {1, 0, 0};
  EXPECT_EQ(fa_silhouette_test(p, towards), FA_FACING_VIEWER);
  EXPECT_EQ(fa_silhouette_test(p, away), FA_FACING_AWAY);
  EXPECT_EQ(fa_silhouette_test(p, across), FA_EDGE_ON);
  // In perspective the direction is from the eye to the point.
  camera(CV_PROJ_PERSPECTIVE, 60.0);
  const CtDouble q[3] = {10, 0, 0};
  const CtDouble n[3] = {1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0)};
  EXPECT_EQ(fa_silhouette_test(q, n), FA_EDGE_ON);
  EXPECT_NEAR(fa_view.direction[0], 1 / std::sqrt(2.0), 1e-12);
}

} // namespace
