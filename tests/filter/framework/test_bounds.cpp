// Bound records and areas.
#include <gtest/gtest.h>

#include "framework/DArea.h"
#include "framework/DBounds.h"

namespace {

// Sets bound records and areas by hand and checks what their accessors derive from them, with no
// viewer or 3D pass involved. Boxes and spheres start out empty and count as filled only once
// isEmpty is set to false. Areas take left, top, right and bottom, and derive their sizes from
// these.
TEST(Bounds, BoxCentreAndCorners) {
    DBoundingBox box;
    EXPECT_FALSE(box.IsNotEmpty());
    box.min = {0.0f, 0.0f, 0.0f};
    box.max = {2.0f, 4.0f, 6.0f};
    box.isEmpty = kQ3False;
    EXPECT_TRUE(box.IsNotEmpty());
    KVector3D centre(9.0f, 9.0f, 9.0f, 9.0f);
    // The centre is a point, so w becomes 1 whatever it held before.
    box.GetCenter(centre);
    EXPECT_EQ(centre.x, 1.0f);
    EXPECT_EQ(centre.y, 2.0f);
    EXPECT_EQ(centre.z, 3.0f);
    EXPECT_EQ(centre.w, 1.0f);
    KVector3D low(0.0f, 0.0f, 0.0f, 5.0f);
    KVector3D high(0.0f, 0.0f, 0.0f, 7.0f);
    // Unlike GetCenter, this leaves w as the caller had it.
    box.GetCorners(low, high);
    EXPECT_EQ(high.z, 6.0f);
    EXPECT_EQ(low.w, 5.0f);
    EXPECT_EQ(high.w, 7.0f);
}

TEST(Bounds, SphereCentreAndRadius) {
    DBoundingSphere sphere;
    EXPECT_FALSE(sphere.IsNotEmpty());
    sphere.origin = {1.0f, -2.0f, 3.0f};
    sphere.radius = 4.5f;
    sphere.isEmpty = kQ3False;
    KVector3D centre(0.0f, 0.0f, 0.0f, 3.0f);
    float radius = 0.0f;
    sphere.GetCenterRadius(centre, radius);
    EXPECT_EQ(centre, KVector3D(1.0f, -2.0f, 3.0f, 1.0f));
    EXPECT_EQ(radius, 4.5f);
    EXPECT_TRUE(sphere.IsNotEmpty());
}

TEST(Bounds, AreaSizesAndOffsets) {
    DArea area(10.0f, 20.0f, 110.0f, 70.0f);
    // Index 1 is the height, 70 - 20; index 0 is the width, 110 - 10.
    EXPECT_EQ(area.GetSize(1), 50.0f);
    EXPECT_EQ(area.GetSize(0), 100.0f);
    EXPECT_EQ(area.GetSize(2), 100.0f);
    // Both edges of an axis move together, so the size is kept.
    area.Offset(5.0f, -20.0f);
    EXPECT_EQ(area.GetLeft(), 15.0f);
    EXPECT_EQ(area.GetRight(), 115.0f);
    EXPECT_EQ(area.GetTop(), 0.0f);
    EXPECT_EQ(area.GetBottom(), 50.0f);
    const DArea none;
    EXPECT_EQ(none.GetSize(0), 0.0f);
    area.Set(1.0f, 2.0f, 3.0f, 4.0f);
    const DArea copy = area;
    EXPECT_EQ(copy.GetBottom(), 4.0f);
}

} // namespace
