// Geometry base and simple geometries: naming and tagging, the simple shapes,
// markers and NURBS curves.
#include <cstring>

#include "Q3FrameworkTest.h"
#include "TestMarker.h"
#include "framework/DGeometryObject.h"
#include "framework/DLightObject.h"
#include "framework/DNURBSCurveObject.h"
#include "framework/DScopedReference.h"
#include "framework/DSimpleGeometries.h"
#include "framework/FailureCodes.h"
#include "framework/NameTagAttributes.h"

namespace {

using Geometry = Q3ElementsTest;

// A new box has no attribute set, so GetName has nothing to read. SetName brings a set into being
// and SetTag adds to that same set, which is why the name can still be read at the end.
TEST_F(Geometry, NamesAndTagsAreReadBackFromPickedObjects) {
    DBoxGeometry box(1.0f, 2.0f, 3.0f);
    TQ3AttributeSet set = nullptr;
    ASSERT_EQ(Q3Geometry_GetAttributeSet(box.GetQ3Object(), &set), kQ3Success);
    EXPECT_EQ(set, nullptr);
    char name[8];
    // The '#' filling shows how far GetName writes: "abc" and its terminator take name[0] to
    // name[3], so name[4] must still be '#'.
    std::memset(name, '#', sizeof name);
    EXPECT_FALSE(DGeometryObject::GetName(box.GetQ3Object(), name, sizeof name))
        << "no attribute set";

    box.SetName("abc");
    ASSERT_EQ(Q3Geometry_GetAttributeSet(box.GetQ3Object(), &set), kQ3Success);
    EXPECT_NE(set, nullptr) << "naming gives the geometry a set";
    // Q3Geometry_GetAttributeSet hands out a new reference, which the caller has to dispose of.
    Q3Object_Dispose(set);
    ASSERT_TRUE(DGeometryObject::GetName(box.GetQ3Object(), name, sizeof name));
    EXPECT_STREQ(name, "abc");
    EXPECT_EQ(name[4], '#') << "nothing beyond the terminator";

    box.SetTag("handle", 7);
    // "handle" is six characters, so seven bytes are an exact fit with the terminator.
    char tagName[7];
    ASSERT_TRUE(DGeometryObject::GetTagName(box.GetQ3Object(), tagName, sizeof tagName));
    EXPECT_STREQ(tagName, "handle");
    TagAttributeElement tag{};
    ASSERT_TRUE(DGeometryObject::GetTag(box.GetQ3Object(), &tag));
    EXPECT_EQ(tag.tag, 7);
    // The tag's string goes into a DScopedReference, so this test doesn't dispose of it by hand.
    DScopedReference tagString(tag.string);
    EXPECT_NE(tagString.Get(), nullptr);
    EXPECT_TRUE(DGeometryObject::GetName(box.GetQ3Object(), name, sizeof name))
        << "the name stays beside the tag";
}

TEST_F(Geometry, ANameLongerThanTheBufferAnswersFalse) {
    DConeGeometry cone;
    cone.SetName("a long name");
    // "a long name" has 11 characters and needs 12 bytes with its terminator. This buffer is one
    // byte short, the next one fits exactly, and a name that doesn't fit is refused whole instead
    // of being cut.
    char small[11];
    std::memset(small, '#', sizeof small);
    EXPECT_FALSE(DGeometryObject::GetName(cone.GetQ3Object(), small, sizeof small));
    for (const char c : small) EXPECT_EQ(c, '#') << "the buffer is left as it was";
    char exact[12];
    EXPECT_TRUE(DGeometryObject::GetName(cone.GetQ3Object(), exact, sizeof exact));
    EXPECT_STREQ(exact, "a long name");
    EXPECT_FALSE(DGeometryObject::GetTagName(cone.GetQ3Object(), exact, sizeof exact)) << "no tag";
}

TEST_F(Geometry, OnlyGeometriesHaveNames) {
    DPointLight light(KVector3D(1.0f, 2.0f, 3.0f));
    TQ3GroupObject group = Q3DisplayGroup_New();
    char name[16];
    EXPECT_FALSE(DGeometryObject::GetName(light.GetQ3Object(), name, sizeof name));
    EXPECT_FALSE(DGeometryObject::GetName(group, name, sizeof name));
    EXPECT_FALSE(DGeometryObject::GetName(nullptr, name, sizeof name));
    TagAttributeElement tag{};
    EXPECT_FALSE(DGeometryObject::GetTag(group, &tag));
    Q3Object_Dispose(group);
    // A DGeometryObject built without arguments wraps no object, so there is nothing to name and
    // SetName throws kFailNil.
    DGeometryObject empty;
    EXPECT_EQ(ThrownCode([&] { empty.SetName("x"); }), kFailNil);
}

TEST_F(Geometry, SimpleShapesAreLaidOutAsTheirAxesSay) {
    DBoxGeometry box(1.0f, 2.0f, 3.0f);
    TQ3BoxData boxData{};
    ASSERT_EQ(Q3Box_GetData(box.GetQ3Object(), &boxData), kQ3Success);
    // The three sizes land on different axes: the first on y, the second on z and the third on x.
    EXPECT_EQ(boxData.orientation.y, 1.0f);
    EXPECT_EQ(boxData.majorAxis.z, 2.0f);
    EXPECT_EQ(boxData.minorAxis.x, 3.0f);
    // The GetData calls fill the struct with references of their own, such as attribute sets. The
    // matching EmptyData lets them go.
    Q3Box_EmptyData(&boxData);

    DEllipsoidGeometry body(0.5f, 0.5f, 0.5f);
    TQ3EllipsoidData ellipsoid{};
    ASSERT_EQ(Q3Ellipsoid_GetData(body.GetQ3Object(), &ellipsoid), kQ3Success);
    EXPECT_EQ(ellipsoid.majorRadius.x, 0.5f);
    EXPECT_EQ(ellipsoid.caps, TQ3EndCap{kQ3EndCapMaskInterior});
    Q3Ellipsoid_EmptyData(&ellipsoid);

    // The position is divided by w: (2, 4, 6) over 2 is (1, 2, 3), so y reads 2.
    DPointObject point(KVector3D(2.0f, 4.0f, 6.0f, 2.0f));
    TQ3Point3D at{};
    ASSERT_EQ(Q3Point_GetPosition(point.GetQ3Object(), &at), kQ3Success);
    EXPECT_EQ(at.y, 2.0f);
    point.SetPosition(7.0f, 8.0f, 9.0f);
    ASSERT_EQ(Q3Point_GetPosition(point.GetQ3Object(), &at), kQ3Success);
    EXPECT_EQ(at.z, 9.0f);
}

TEST_F(Geometry, MarkersDivideByWAndMoveByTheOffset) {
    TestMarker marker;
    EXPECT_FALSE(marker.selected);
    // A marker has no 3D object until CreateAt makes one.
    EXPECT_EQ(marker.GetQ3Object(), nullptr);
    marker.CreateAt(KVector3D(2.0f, 4.0f, 6.0f, 2.0f));
    EXPECT_EQ(marker.GetPosition(), KVector3D(1.0f, 2.0f, 3.0f, 1.0f));
    // The offset's w of 5 is ignored: (1, 2, 3) plus (1, 1, 1) is (2, 3, 4). Dividing by it would
    // have moved the marker by only 0.2.
    marker.Offset(KVector3D(1.0f, 1.0f, 1.0f, 5.0f));
    KVector3D at;
    marker.GetPosition(at);
    EXPECT_EQ(at, KVector3D(2.0f, 3.0f, 4.0f, 1.0f));
    marker.SetPosition(KVector3D(3.0f, 3.0f, 3.0f, 3.0f));
    EXPECT_EQ(marker.GetPosition(), KVector3D(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST_F(Geometry, ANurbsCurveNeedsPointsPlusOrderKnots) {
    const KVector3D points[4] = {KVector3D(0.0f, 0.0f, 0.0f), KVector3D(1.0f, 1.0f, 0.0f),
                                 KVector3D(2.0f, 4.0f, 6.0f, 2.0f), KVector3D(3.0f, 0.0f, 0.0f)};
    const double knots[9] = {0, 0, 0, 0, 1, 1, 1, 1, 1};
    struct Case {
        int knotCount;
        int degree;
        bool built;
    };
    // A curve needs points + degree + 1 knots. Four points of degree 3 need 8, so 7 and 9 fail,
    // and degree 1 needs 6. Five knots do match degree 0, so that case is refused for its degree.
    for (const Case c : {Case{8, 3, true}, Case{7, 3, false}, Case{9, 3, false}, Case{5, 0, false},
                         Case{6, 1, true}}) {
        // Each case takes the last knotCount entries of the array: 8 knots start at index 1 and 5
        // start at index 4, so no case reads past the end.
        DNURBSCurveObject curve(4, points, c.knotCount, knots + (9 - c.knotCount), c.degree);
        EXPECT_EQ(curve.GetQ3Object() != nullptr, c.built)
            << c.knotCount << " knots, degree " << c.degree;
        // A refused curve answers 0 for both its point count and its order.
        EXPECT_EQ(curve.GetPointCount(), c.built ? 4 : 0);
        EXPECT_EQ(curve.GetOrder(), c.built ? c.degree + 1 : 0);
    }
}

TEST_F(Geometry, ControlPointsMoveInOrdinarySpaceKeepingTheirWeight) {
    const KVector3D points[4] = {KVector3D(0.0f, 0.0f, 0.0f), KVector3D(1.0f, 1.0f, 0.0f),
                                 KVector3D(2.0f, 4.0f, 6.0f, 2.0f), KVector3D(3.0f, 0.0f, 0.0f)};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    DNURBSCurveObject curve(4, points, 8, knots, 3);
    ASSERT_NE(curve.GetQ3Object(), nullptr);
    // Point 2 is stored as (2, 4, 6) with weight 2. A move of 1 in ordinary space therefore adds 1
    // * 2 to the stored x, giving 4, and leaves y, z and w alone.
    curve.MoveControlPoint(KVector3D(1.0f, 0.0f, 0.0f), 2);
    TQ3RationalPoint4D p{};
    ASSERT_EQ(Q3NURBCurve_GetControlPoint(curve.GetQ3Object(), 2, &p), kQ3Success);
    EXPECT_EQ(p.x, 4.0f);
    EXPECT_EQ(p.y, 4.0f);
    EXPECT_EQ(p.z, 6.0f);
    EXPECT_EQ(p.w, 2.0f);
    // SetControlPoint stores the coordinates as given: x stays 5 and is not multiplied by the
    // weight of 0.5.
    curve.SetControlPoint(0, KVector3D(5.0f, 6.0f, 7.0f, 0.5f));
    ASSERT_EQ(Q3NURBCurve_GetControlPoint(curve.GetQ3Object(), 0, &p), kQ3Success);
    EXPECT_EQ(p.w, 0.5f);
    EXPECT_EQ(p.x, 5.0f);
    // Four points have indices 0 to 3, so index 4 is the first one refused.
    EXPECT_EQ(ThrownCode([&] { curve.SetControlPoint(4, KVector3D()); }), kFailQ3Status);
    // Takes up the error raised by the refused index before going on to calls that must succeed.
    Q3Error_Get(nullptr);

    TQ3NURBCurveData data{};
    ASSERT_EQ(Q3NURBCurve_GetData(curve.GetQ3Object(), &data), kQ3Success);
    TQ3ColorRGB colour{};
    EXPECT_EQ(Q3AttributeSet_Get(data.curveAttributeSet, kQ3AttributeTypeDiffuseColor, &colour),
              kQ3Success);
    EXPECT_EQ(colour.g, 1.0f) << "curves are green";
    Q3NURBCurve_EmptyData(&data);
}

} // namespace
