// The main view's camera set-up, its standard and custom camera views, and
// its list of custom paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "KestrelViewFixture.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/K3DSelection.h"
#include "framework/VCLight.h"
#include "framework/VCSceneManager.h"
#include "model/pathedit/VCustomPathData.h"

namespace {

// Checks the main view's camera, its standard and stored views, its path editing mode and its
// numbered list of custom paths. The camera tests first put the scene into a recognisable state
// with Adorn, then call the view and compare the scale, orbit and pan matrices with expected ones.
// The pan along x equals the number given to Adorn, so a stored view can be recognised by that one
// entry. The custom path tests build small curve records, add them and look them up by number.
bool SameMatrix(const KMatrix4x4& a, const KMatrix4x4& b) {
    // Entries are compared with a tolerance of 1e-6, since rotations built in different ways may
    // differ in the last bits.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a.m[r][c] - b.m[r][c]) > 1e-6f) return false;
    return true;
}

KMatrix4x4 Turn(int axis, float angle) {
    KMatrix4x4 m;
    // The angle is in radians.
    m.SetAxisRotation(axis, angle);
    return m;
}

class ViewCameras : public KestrelView {
protected:
    void Transforms(KMatrix4x4& scale, KMatrix4x4& orbit, KMatrix4x4& pan) {
        view().GetTransforms(scale, orbit, pan);
    }
    // The user turns, moves and zooms the scene: distinct transforms per n.
    void Adorn(int n) {
        // The transforms below are concatenated, so the old ones are cleared first. Otherwise
        // Adorn(2) after Adorn(1) would pan by 3 instead of 2.
        view().SetTransforms(nullptr, nullptr, nullptr);
        view().ApplyTransform(K3DViewAdorner::kOrbit, K3DViewAdorner::kConcatenate,
                              Turn(1, 0.1f * static_cast<float>(n)), false);
        KMatrix4x4 pan;
        pan.SetTranslation(static_cast<float>(n), 0.0f, 0.0f);
        view().ApplyTransform(K3DViewAdorner::kPan, K3DViewAdorner::kConcatenate, pan, false);
        // One is added so that the zoom differs from identity for every positive n.
        const float zoom = 1.0f + static_cast<float>(n);
        view().ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kConcatenate,
                              KVector3D(zoom, zoom, zoom), false);
    }
    // Entry 2 of a stored view is its pan, and row 3 of the matrix holds the translation. The slot
    // must be in range, because GetCustomView returns null for slot 4.
    float PanX(std::int16_t slot) { return kestrel().GetCustomView(slot)[2].m[3][0]; }
};

TEST_F(ViewCameras, TheCameraIsSetUpWithTheViewer) {
    DAngleAspectCamera* camera = view().GetCamera();
    TQ3CameraPlacement placement{};
    Q3Camera_GetPlacement(camera->GetQ3Object(), &placement);
    EXPECT_EQ(placement.cameraLocation.z, 10.0f);
    EXPECT_EQ(placement.pointOfInterest.z, 0.0f);
    EXPECT_EQ(placement.upVector.y, 1.0f);
    // 2 atan(5 / 10) degrees across the narrower side of the 2:1 window.
    const float expected = 2.0f * std::atan(0.5f) * 180.0f / 3.14159265f;
    // atan(0.5) is about 26.57 degrees, so the expected angle is about 53.13.
    EXPECT_NEAR(camera->GetFieldOfView(), expected, 1e-3f);
}

TEST_F(ViewCameras, HomeSetsItsOrbitAndFieldOfViewFrontLeavesTheFieldOfView) {
    // At an aspect ratio of 1 the widening by the aspect drops out, so the angle set and the angle
    // read from the camera are the same.
    view().GetCamera()->SetAspectRatio(1.0f);
    Adorn(3);
    kestrel().SetStandardView(StandardView::kHome, 0, true);
    KMatrix4x4 scale, orbit, pan;
    Transforms(scale, orbit, pan);
    EXPECT_TRUE(SameMatrix(scale, KMatrix4x4())) << "the zoom goes back to identity";
    // 0.17453292 radians is a tilt of 10 degrees.
    EXPECT_TRUE(SameMatrix(orbit, Turn(0, 0.17453292f)));
    EXPECT_TRUE(SameMatrix(pan, KMatrix4x4()));
    EXPECT_NEAR(view().GetCamera()->GetFieldOfView(), 45.0f, 1e-3f);

    // 70 differs from the 45 that Home set, so a Front view that touched the field of view would
    // show up.
    kestrel().SetFieldOfView(70.0f, true, false);
    kestrel().SetStandardView(StandardView::kFront, 0, false);
    Transforms(scale, orbit, pan);
    EXPECT_TRUE(SameMatrix(orbit, KMatrix4x4()));
    EXPECT_NEAR(view().GetCamera()->GetFieldOfView(), 70.0f, 1e-3f);
}

TEST_F(ViewCameras, TheSideViewsTurnTheSceneAQuarter) {
    struct Case {
        StandardView kind;
        int axis;
        float angle;
        // Only the bottom view expects a pan, of 1 along z.
        float panZ;
    };
    // Opposite sides turn about the same axis by a quarter turn, pi/2, with opposite signs.
    const Case cases[] = {
        {StandardView::kTop, 0, 1.5707964f, 0.0f},
        {StandardView::kBottom, 0, -1.5707964f, 1.0f},
        {StandardView::kLeftSide, 1, 1.5707964f, 0.0f},
        {StandardView::kRightSide, 1, -1.5707964f, 0.0f},
    };
    for (const Case& c : cases) {
        // The scene is disturbed before each view, so any zoom, turn or pan that the view failed
        // to replace would fail the comparison.
        Adorn(2);
        kestrel().SetStandardView(c.kind, 0, false);
        KMatrix4x4 scale, orbit, pan;
        Transforms(scale, orbit, pan);
        KMatrix4x4 expectedPan;
        expectedPan.SetTranslation(0.0f, 0.0f, c.panZ);
        EXPECT_TRUE(SameMatrix(scale, KMatrix4x4())) << static_cast<int>(c.kind);
        EXPECT_TRUE(SameMatrix(orbit, Turn(c.axis, c.angle))) << static_cast<int>(c.kind);
        EXPECT_TRUE(SameMatrix(pan, expectedPan)) << static_cast<int>(c.kind);
    }
}

TEST_F(ViewCameras, FiveStoredViewsKeepTheLastFourAndRestoreAllThreeTransforms) {
    // The window's way: with all four slots used it removes the earliest.
    for (int n = 1; n <= 5; ++n) {
        Adorn(n);
        std::int16_t slot = static_cast<std::int16_t>(n - 1);
        // Views 1 to 4 fill slots 0 to 3. For the fifth, slot 0 is removed, the others move down
        // and the last slot takes the new view, leaving 2, 3, 4, 5. Slot s therefore holds view s
        // + 2.
        if (n > VKestrelView::kCustomViewCount) {
            kestrel().RemoveCustomView(0);
            slot = VKestrelView::kCustomViewCount - 1;
        }
        kestrel().StoreCustomView(slot);
    }
    for (std::int16_t slot = 0; slot < VKestrelView::kCustomViewCount; ++slot)
        EXPECT_EQ(PanX(slot), static_cast<float>(slot + 2)) << "slot " << slot;

    KMatrix4x4 expectScale, expectOrbit, expectPan;
    // Slot 0 now holds view 2, so the same adornment gives the transforms it should restore.
    Adorn(2);
    Transforms(expectScale, expectOrbit, expectPan);
    // Going to Front first moves the scene away from the expected state, so the custom view has to
    // restore it.
    kestrel().SetStandardView(StandardView::kFront, 0, false);
    kestrel().SetStandardView(StandardView::kCustomView, 0, false);
    KMatrix4x4 scale, orbit, pan;
    Transforms(scale, orbit, pan);
    EXPECT_TRUE(SameMatrix(scale, expectScale));
    EXPECT_TRUE(SameMatrix(orbit, expectOrbit));
    EXPECT_TRUE(SameMatrix(pan, expectPan));

    // Removing a middle slot moves the later ones down and clears the last.
    kestrel().RemoveCustomView(1);
    // The slots held 2, 3, 4, 5; without slot 1 they read 2, 4, 5 and the freed last slot is
    // identity in all three matrices.
    EXPECT_EQ(PanX(0), 2.0f);
    EXPECT_EQ(PanX(1), 4.0f);
    EXPECT_EQ(PanX(2), 5.0f);
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(SameMatrix(kestrel().GetCustomView(3)[t], KMatrix4x4()));
}

TEST_F(ViewCameras, OutOfRangeKindsAndSlotsChangeNothing) {
    Adorn(4);
    kestrel().StoreCustomView(0);
    KMatrix4x4 scale, orbit, pan;
    Transforms(scale, orbit, pan);
    // Slots run from 0 to 3, so 4 and -1 lie just outside. The kinds 0 and 8 are outside the
    // accepted ones as well.
    kestrel().SetStandardView(StandardView::kCustomView, 4, true);
    kestrel().SetStandardView(StandardView::kCustomView, -1, true);
    kestrel().SetStandardView(static_cast<StandardView>(0), 0, true);
    kestrel().SetStandardView(static_cast<StandardView>(8), 0, true);
    kestrel().StoreCustomView(4);
    kestrel().RemoveCustomView(-1);
    kestrel().RemoveCustomView(4);
    KMatrix4x4 s, o, p;
    Transforms(s, o, p);
    EXPECT_TRUE(SameMatrix(s, scale));
    EXPECT_TRUE(SameMatrix(o, orbit));
    EXPECT_TRUE(SameMatrix(p, pan));
    // Slot 0 still holds its view, so neither the store nor the two removals fell back on a valid
    // slot.
    EXPECT_EQ(PanX(0), 4.0f);
    EXPECT_EQ(kestrel().GetCustomView(4), nullptr);
}

TEST_F(ViewCameras, PathEditingClearsTheSelectionAndMakesTheViewCurrent) {
    VCLight* light = scene().AddLight(&view());
    ASSERT_NE(light, nullptr);
    view().GetSelection()->Select(light, 0, false);
    ASSERT_EQ(view().GetSelection()->GetCount(), 1u);
    // The current view is cleared so that the check below can only pass if entering sets it again.
    K3DView::SetCurrent(nullptr);
    kestrel().EnterPathEditing();
    EXPECT_EQ(view().GetSelection()->GetCount(), 0u);
    EXPECT_EQ(K3DView::GetCurrent(), &view());

    view().GetSelection()->Select(light, 0, false);
    K3DView::SetCurrent(nullptr);
    // Leaving clears the selection even with false, but then the current view stays as it was,
    // here null. With true the view becomes current again.
    kestrel().LeavePathEditing(false);
    EXPECT_EQ(view().GetSelection()->GetCount(), 0u);
    EXPECT_EQ(K3DView::GetCurrent(), nullptr);
    kestrel().LeavePathEditing(true);
    EXPECT_EQ(K3DView::GetCurrent(), &view());
}

// --- Custom paths --------------------------------------------------------------

VCustomPathData* NamedPath(const char* name, float x) {
    // The caller owns the record; the tests put it straight into a unique_ptr.
    auto* record = new VCustomPathData();
    // All points shift with x, so a record can be told by its first point. Points carry 1 as
    // fourth component, the two directions below carry 0.
    const KVector3D points[4] = {
        {x, 0, 0, 1}, {x + 1, 1, 0, 1}, {x + 2, 1, 0, 1}, {x + 3, 0, 0, 1}};
    // Four points and eight knots make a cubic curve: the knot count is the point count plus the
    // order, 4. The fourfold end knots make it start and end on the outer points.
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_TRUE(
        record->Set(4, points, 8, knots, false, KVector3D(1, 0, 0, 0), KVector3D(0, 1, 0, 0)));
    std::snprintf(record->name, sizeof record->name, "%s", name);
    // Any recognisable value would do here; the list test reads it back to see that the field is
    // carried over.
    record->editKind = 1;
    return record;
}

TEST_F(ViewCameras, CustomPathsAreAddedFoundCopiedAndDeletedByNumber) {
    EXPECT_EQ(kestrel().GetCustomPathCount(), 0u);
    for (const auto& [name, x] : {std::pair{"Path 1", 0.0f}, std::pair{"Path 2", 10.0f}}) {
        // The source is destroyed at the end of each pass, so the lookups below depend on the list
        // holding its own copy.
        std::unique_ptr<VCustomPathData> source(NamedPath(name, x));
        ASSERT_TRUE(kestrel().AddCustomPath(*source));
    }
    ASSERT_EQ(kestrel().GetCustomPathCount(), 2u);
    EXPECT_STREQ(kestrel().GetCustomPath(2)->name, "Path 2");
    EXPECT_EQ(kestrel().GetCustomPath(2)->points[0].x, 10.0f);
    EXPECT_EQ(kestrel().GetCustomPath(2)->editKind, 1);
    // Paths are numbered from 1, so 0 and count + 1 both give null.
    EXPECT_EQ(kestrel().GetCustomPath(0), nullptr);
    EXPECT_EQ(kestrel().GetCustomPath(3), nullptr);

    VCustomPathData copy;
    ASSERT_TRUE(kestrel().CopyCustomPath(1, copy));
    EXPECT_STREQ(copy.name, "Path 1");
    EXPECT_EQ(copy.knotCount, 8);
    EXPECT_NE(copy.points, kestrel().GetCustomPath(1)->points) << "the arrays are copied";
    EXPECT_FALSE(kestrel().CopyCustomPath(3, copy));
    EXPECT_TRUE(kestrel().CustomPathNameMatches(1, "Path 1"));
    EXPECT_FALSE(kestrel().CustomPathNameMatches(1, "Path 2"));
    EXPECT_FALSE(kestrel().CustomPathNameMatches(5, "Path 1"));

    // The buffer is both input and output: it goes in with the base name and comes back with the
    // number appended. "Path 1" and "Path 2" are taken, so 3 is the first free number, while
    // "Wave" starts at 1.
    char name[VKestrelView::kCustomPathNameSize] = "Path";
    EXPECT_EQ(kestrel().MakeCustomPathName(name), 3);
    EXPECT_STREQ(name, "Path 3");
    std::snprintf(name, sizeof name, "Wave");
    EXPECT_EQ(kestrel().MakeCustomPathName(name), 1);
    EXPECT_STREQ(name, "Wave 1");

    EXPECT_FALSE(kestrel().DeleteCustomPath(0));
    EXPECT_FALSE(kestrel().DeleteCustomPath(3));
    EXPECT_TRUE(kestrel().DeleteCustomPath(1));
    // Deleting renumbers the rest: the former path 2 is now path 1, so a number kept from before a
    // deletion may name another path.
    ASSERT_EQ(kestrel().GetCustomPathCount(), 1u);
    EXPECT_STREQ(kestrel().GetCustomPath(1)->name, "Path 2");
}

TEST_F(ViewCameras, ALongNameStillGetsADistinctNumber) {
    // A name filling the buffer: the number must survive, or every candidate
    // would be the same name and the search would never end.
    std::string longName(VKestrelView::kCustomPathNameSize - 1, 'n');
    char name[VKestrelView::kCustomPathNameSize];
    std::snprintf(name, sizeof name, "%s", longName.c_str());
    EXPECT_EQ(kestrel().MakeCustomPathName(name), 1);
    // Adding the first result takes its number, which forces the second search on to 2.
    std::unique_ptr<VCustomPathData> first(NamedPath(name, 0.0f));
    ASSERT_TRUE(kestrel().AddCustomPath(*first));
    // The call above rewrote the buffer, so the full-length base is put back before the second
    // search.
    std::snprintf(name, sizeof name, "%s", longName.c_str());
    EXPECT_EQ(kestrel().MakeCustomPathName(name), 2);
    EXPECT_LT(std::strlen(name), VKestrelView::kCustomPathNameSize);
    // The base is shortened to make room, so the name ends in a space and the number and still
    // leaves space for the terminator.
    EXPECT_EQ(std::string(name).substr(std::strlen(name) - 2), " 2");
}

} // namespace
