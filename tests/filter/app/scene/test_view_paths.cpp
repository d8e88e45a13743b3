// The view's path: the analytic presets, conversion into an editable Bezier
// path, and custom paths saved, loaded and carried through the custom paths
// file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "KestrelViewFixture.h"
#include "support/test_paths.h"
#include "app/persist/VKestrelWorkspace.h"
#include "app/scene/VKestrelModel.h"
#include "app/scene/VKestrelView.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/pathedit/VCBezierCurveModel.h"
#include "model/pathedit/VCNURBSCurveModel.h"
#include "model/pathedit/VCustomPathData.h"
#include "model/paths/AnalyticPaths.h"
#include "model/paths/VNurbsCurvePath.h"
#include "model/text/VAlignedText.h"
#include "model/text/VCurveData.h"

namespace {

// The cast comes before the subtraction, so a text with fewer than two objects gives a negative
// number instead of wrapping round to a huge one, and the tests' greater-than-zero checks still
// fail on it.
int PlacedGroups(const VAlignedText& text) {
    return static_cast<int>(text.CountObjects()) - 2;
}

class ViewPaths : public KestrelView {
protected:
    void SetUp() override {
        // Runs before the base SetUp, so the folder is already switched while the base fixture
        // sets itself up.
        cvtest::use_own_settings_folder(); // paths go through the settings files
        KestrelView::SetUp();
    }
    // Null both when there is no path model and when the model is of another kind, so a non-null
    // result is the tests' proof that the path is an editable Bezier one.
    VCBezierCurveModel* BezierPath() {
        return dynamic_cast<VCBezierCurveModel*>(kestrel().GetPathModel());
    }
    // Dereferences the view's text unchecked, so call it only while the view has one.
    int Placed() { return PlacedGroups(*kestrel().GetAlignedText()); }
};

TEST_F(ViewPaths, PresetsReplaceThePathAndItsModel) {
    const std::uint32_t models = scene().GetModelCount();
    const int placed = Placed();
    ASSERT_GT(placed, 0);
    // Preset 1 comes last on purpose: the checks after the loop measure the straight line and need
    // it to be the current path. A missing curve fails its case too, since dynamic_cast of null
    // gives null.
    struct Case {
        std::int32_t preset;
        bool (*is)(VCurve*);
    } cases[] = {
        {2, [](VCurve* c) { return dynamic_cast<VCurveEllipse*>(c) != nullptr; }},
        {3, [](VCurve* c) { return dynamic_cast<VCurveSinCurve*>(c) != nullptr; }},
        {4, [](VCurve* c) { return dynamic_cast<VCurveDecayingSin*>(c) != nullptr; }},
        {5, [](VCurve* c) { return dynamic_cast<VCurveNormal*>(c) != nullptr; }},
        {6, [](VCurve* c) { return dynamic_cast<VCurveHelix*>(c) != nullptr; }},
        {7, [](VCurve* c) { return dynamic_cast<VCurveSphericalHelix*>(c) != nullptr; }},
        {8, [](VCurve* c) { return dynamic_cast<VCurveVortex*>(c) != nullptr; }},
        {1, [](VCurve* c) { return dynamic_cast<VCurveAxis*>(c) != nullptr; }},
    };
    for (const Case& c : cases) {
        kestrel().SetAnalyticPath(c.preset);
        EXPECT_TRUE(c.is(kestrel().GetPathCurve())) << "preset " << c.preset;
        // The count stays level only if each new path model goes in as the previous one comes out;
        // a leftover would raise it by one per preset.
        EXPECT_EQ(scene().GetModelCount(), models) << "the old path model left the scene";
        EXPECT_FALSE(kestrel().HasCurvePath());
        EXPECT_TRUE(kestrel().IsAnalyticPathModel());
    }
    // Preset 1 is the straight line the view starts with.
    KVector3D p;
    ASSERT_TRUE(kestrel().GetPathCurve()->PointAtLength(0.0f, p));
    EXPECT_NEAR(p.x, -24.0f, 1e-4f);
    EXPECT_NEAR(kestrel().GetPathCurve()->Length(), 48.0f, 1e-3f);
    // Back on the starting line, the text places as many groups as before the eight changes, so
    // none of the paths in between left a mark on the layout.
    EXPECT_EQ(Placed(), placed);

    // Another number sets no curve: no path, no text on it.
    kestrel().SetAnalyticPath(9);
    EXPECT_EQ(kestrel().GetPathCurve(), nullptr);
    EXPECT_EQ(kestrel().GetPathModel(), nullptr);
    // The old path model is taken out and nothing replaces it, hence one fewer than at the start.
    EXPECT_EQ(scene().GetModelCount(), models - 1);
}

TEST_F(ViewPaths, SavingALineOrAnAnalyticPathStoresTheStraightPath) {
    kestrel().SetAnalyticPath(3);
    // With null as the third argument the record is made from the view's current path; a record
    // passed there is stored instead, as the last test does.
    kestrel().SaveCustomPath(1, "Wavy", nullptr);
    ASSERT_EQ(kestrel().GetCustomPathCount(), 1u);
    const VCustomPathData& saved = *kestrel().GetCustomPath(1);
    EXPECT_STREQ(saved.name, "Wavy");
    ASSERT_EQ(saved.pointCount, 4);
    const float xs[4] = {-6, -4, 4, 6};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(saved.points[i].x, xs[i]);
    // Eight knots over four points make degree 8 - 4 - 1 = 3. With knots[3] at 0 and knots[4] at
    // 1, four knots sit at each end, which is a single cubic Bezier segment.
    ASSERT_EQ(saved.knotCount, 8);
    EXPECT_EQ(saved.knots[3], 0.0);
    EXPECT_EQ(saved.knots[4], 1.0);
    EXPECT_FALSE(saved.closed);
    EXPECT_EQ(saved.editKind, 1);
    EXPECT_EQ(saved.startTangent.x, 1.0f);
    EXPECT_EQ(saved.startNormal.y, 1.0f);

    // Beyond count + 1 nothing happens.
    kestrel().SaveCustomPath(3, "Far", nullptr);
    // With one record stored, index 2 would append the next; index 3 would leave a gap and is
    // refused.
    EXPECT_EQ(kestrel().GetCustomPathCount(), 1u);
}

TEST_F(ViewPaths, AnAnalyticPathConvertsIntoAnEditableBezierPath) {
    kestrel().SetAnalyticPath(3);
    const std::uint32_t models = scene().GetModelCount();
    ASSERT_TRUE(kestrel().ConvertAnalyticPath());
    ASSERT_NE(BezierPath(), nullptr);
    EXPECT_TRUE(kestrel().HasCurvePath());
    EXPECT_FALSE(kestrel().IsAnalyticPathModel());
    // Conversion swaps the analytic model for the Bezier one, so the scene neither gains nor loses
    // a model.
    EXPECT_EQ(scene().GetModelCount(), models);
    EXPECT_GT(Placed(), 0);
    // The converted wave runs through the analytic one's ends.
    KVector3D start;
    ASSERT_TRUE(kestrel().GetPathCurve()->PointAtLength(0.0f, start));
    EXPECT_NEAR(start.x, -12.0f, 1e-3f);
    EXPECT_NEAR(start.y, -3.0f, 1e-3f);
    // A drawn path converts no further.
    EXPECT_FALSE(kestrel().ConvertAnalyticPath());
    EXPECT_EQ(kestrel().GetPathModel(), BezierPath());
}

TEST_F(ViewPaths, AClosedBezierPathSavedAndLoadedIsClosedAndBezier) {
    kestrel().SetAnalyticPath(2);
    ASSERT_TRUE(kestrel().ConvertAnalyticPath());
    ASSERT_NE(BezierPath(), nullptr);
    ASSERT_TRUE(BezierPath()->IsClosed());
    kestrel().SaveCustomPath(1, "Ring", nullptr);
    ASSERT_EQ(kestrel().GetCustomPathCount(), 1u);
    EXPECT_TRUE(kestrel().GetCustomPath(1)->closed);
    EXPECT_EQ(kestrel().GetCustomPath(1)->editKind, 1);

    // Going back to the open line first means the checks below can pass only through the load, not
    // through the ring still being in place.
    kestrel().SetAnalyticPath(1);
    char name[VKestrelView::kCustomPathNameSize] = {};
    ASSERT_TRUE(kestrel().LoadCustomPath(1, name));
    EXPECT_STREQ(name, "Ring");
    ASSERT_NE(BezierPath(), nullptr);
    EXPECT_TRUE(BezierPath()->IsClosed());
    EXPECT_TRUE(kestrel().GetPathCurve()->IsClosed());
    EXPECT_GT(Placed(), 0);
}

TEST_F(ViewPaths, SavingOverARecordKeepsItsNameAndReplacesItsPoints) {
    kestrel().SetAnalyticPath(1);
    kestrel().SaveCustomPath(1, "First", nullptr);
    kestrel().SaveCustomPath(2, "Second", nullptr);
    kestrel().SetAnalyticPath(6);
    ASSERT_TRUE(kestrel().ConvertAnalyticPath());
    // Index 2 is already taken, so this overwrites that record's points, while the name passed in
    // is dropped.
    kestrel().SaveCustomPath(2, "Ignored", nullptr);
    const VCustomPathData& second = *kestrel().GetCustomPath(2);
    EXPECT_STREQ(second.name, "Second");
    // The straight path stored for an unconverted preset has exactly four points, so more than
    // four shows that the drawn path was saved.
    EXPECT_GT(second.pointCount, 4) << "the helix's points, not the straight path";
    EXPECT_EQ(kestrel().GetCustomPath(1)->pointCount, 4);

    char name[VKestrelView::kCustomPathNameSize] = "Second";
    // The result is the first number whose numbered name is free. No record is called "Second 1",
    // so it is 1, even though a plain "Second" exists.
    EXPECT_EQ(kestrel().MakeCustomPathName(name), 1);
    // GetCustomPath hands out the stored record itself, so writing to its name renames it. With
    // "Path 1" and "Path 2" taken, "Path" then becomes "Path 3".
    std::strcpy(kestrel().GetCustomPath(1)->name, "Path 1");
    std::strcpy(kestrel().GetCustomPath(2)->name, "Path 2");
    std::strcpy(name, "Path");
    EXPECT_EQ(kestrel().MakeCustomPathName(name), 3);
    EXPECT_STREQ(name, "Path 3");
}

TEST_F(ViewPaths, RecordsThatDoNotFitLoadNothing) {
    kestrel().SetAnalyticPath(3);
    VCustomPathData bad;
    const KVector3D points[4] = {KVector3D(0, 0, 0, 1), KVector3D(1, 0, 0, 1),
                                 KVector3D(2, 0, 0, 1), KVector3D(3, 0, 0, 1)};
    const double knots[6] = {0, 0, 0.25, 0.75, 1, 1};
    ASSERT_TRUE(bad.Set(4, points, 6, knots, false, KVector3D(), KVector3D()));
    std::strcpy(bad.name, "Bad");
    ASSERT_TRUE(kestrel().AddCustomPath(bad));
    const std::uint32_t models = scene().GetModelCount();
    char name[VKestrelView::kCustomPathNameSize] = {};
    // Records are numbered from 1 and only one is stored, so 2 lies past the end and 0 before the
    // start.
    EXPECT_FALSE(kestrel().LoadCustomPath(2, name));
    EXPECT_FALSE(kestrel().LoadCustomPath(0, name));
    // Six knots over four points: degree 1, a valid polyline; it loads.
    EXPECT_TRUE(kestrel().LoadCustomPath(1, name));
    VCustomPathData worse;
    const double three[3] = {0, 0.5, 1};
    // Three knots over four points would give degree 3 - 4 - 1 = -2, which no curve has. Set and
    // AddCustomPath still accept the record; it is refused only on loading.
    ASSERT_TRUE(worse.Set(4, points, 3, three, false, KVector3D(), KVector3D()));
    ASSERT_TRUE(kestrel().AddCustomPath(worse));
    VCurve* before = kestrel().GetPathCurve();
    EXPECT_FALSE(kestrel().LoadCustomPath(2, name));
    EXPECT_EQ(kestrel().GetPathCurve(), before) << "a failed load keeps the current path";
    // The count was taken before one successful load and three failed ones: the first replaced the
    // path model and the others left it alone.
    EXPECT_EQ(scene().GetModelCount(), models);
}

TEST_F(ViewPaths, APathConvertedInOneRunIsLaidOutInTheNext) {
    // First run: convert a wave, name it and store it through the file.
    kestrel().SetAnalyticPath(3);
    ASSERT_TRUE(kestrel().ConvertAnalyticPath());
    kestrel().SaveCustomPath(1, "Custom Path  1", nullptr);
    const int placedBefore = Placed();
    {
        // The block ends this workspace before the next one is created, so the second has only the
        // file to get the record from.
        VKestrelWorkspace workspace(false);
        auto* copy = new VCustomPathData();
        ASSERT_TRUE(kestrel().CopyCustomPath(1, *copy));
        workspace.AddCustomPath(copy);
        workspace.SaveCustomPaths();
    }
    // Next run: the file's record (no start frame) becomes a view's path.
    VKestrelWorkspace next(false);
    ASSERT_TRUE(next.LoadCustomPaths());
    ASSERT_EQ(next.CustomPathCount(), 1);
    kestrel().SetAnalyticPath(1);
    // Index 0 with a record given appends it under its own name. The view still holds the record
    // saved earlier, so the one from the file becomes number 2.
    kestrel().SaveCustomPath(0, nullptr, next.GetCustomPath(1));
    ASSERT_EQ(kestrel().GetCustomPathCount(), 2u);
    char name[VKestrelView::kCustomPathNameSize] = {};
    ASSERT_TRUE(kestrel().LoadCustomPath(2, name));
    EXPECT_STREQ(name, "Custom Path  1");
    ASSERT_NE(BezierPath(), nullptr);
    EXPECT_EQ(Placed(), placedBefore) << "every character is laid out along the loaded path";
    KVector3D point, tangent, second, third;
    ASSERT_TRUE(kestrel().GetPathCurve()->FrameAtLength(1.0f, point, tangent, second, third));
    // A zero or NaN vector fails this as well, so it catches a frame that could not be built from
    // the record's missing start directions.
    EXPECT_NEAR(std::hypot(second.x, second.y, second.z), 1.0f, 1e-3f) << "a sound start frame";
}

} // namespace
