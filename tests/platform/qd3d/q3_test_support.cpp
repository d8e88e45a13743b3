/*
 * Takes the live-object count once Q3Initialize has succeeded and compares it before Q3Exit, so
 * references must be released before teardown while the library is still open.
 */
#include "q3_test_support.h"

void Q3Test::SetUp() {
    ASSERT_EQ(Q3Initialize(), kQ3Success);
    liveAtStart_ = q3_live_objects();
    Q3Error_Get(nullptr);
}

void Q3Test::TearDown() {
    EXPECT_EQ(q3_live_objects(), liveAtStart_) << "objects made by the test were not all freed";
    EXPECT_EQ(Q3Exit(), kQ3Success);
}

void ExpectPointNear(const TQ3Point3D &p, float x, float y, float z, float tolerance) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}
