// Picking in a 100 x 100 view with the default camera: which hit is chosen
// among scene objects and selection handles, what the hooks see, and the
// records of the hits.
#include <cmath>
#include <cstring>
#include <vector>

#include "Q3FrameworkTest.h"
#include "SceneViewer.h"
#include "TestMarker.h"
#include "framework/DDisplayGroup.h"
#include "framework/DHitData.h"
#include "framework/DPickObject.h"
#include "framework/DStyleObject.h"
#include "framework/FailureCodes.h"
#include "framework/K3DPicker.h"

namespace {

// Pick identifier that shares a bit with kHandleBits, so hits carrying it count as selection
// handles. The model's identifier 3 does not.
constexpr std::uint32_t kHandle = 0x1000000;

// Compares bytes, not values, so 0.0 and -0.0 differ. It suits matrices expected to come through
// exactly, not ones computed with rounding.
bool SameMatrix(const KMatrix4x4& a, const KMatrix4x4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// Accepts the hits its filter accepts (every hit unless told) and writes down
// what the hooks saw.
class TestPicker : public K3DPicker {
public:
    K3DObject* GetPickedObject() override { return nullptr; }
    bool AcceptHit(DHitData& hit) override {
        // Recorded before the throw and before the verdict, so refused hits and the one that fails
        // are listed too.
        accepted.push_back(hit.GetPickID());
        if (throwInAccept) ThrowFailure(kFailAssert);
        return acceptHandlesOnly ? (hit.GetPickID() & kHandleBits) != 0 : true;
    }
    void HitChosen(DHitData& hit) override { chosen.push_back(hit.GetPickID()); }
    void BeginHits() override { ++begins; }
    void EndHits() override { ++ends; }

    // Every identifier offered to AcceptHit, in order, whether or not it was accepted. The lists
    // and counters add up over picks until a test clears them.
    std::vector<std::uint32_t> accepted;
    std::vector<std::uint32_t> chosen;
    int begins = 0;
    int ends = 0;
    bool acceptHandlesOnly = false;
    bool throwInAccept = false;
};

// A display group of one box under a pick identifier.
class PickableBox : public DDisplayGroup {
public:
    PickableBox(std::uint32_t id, TQ3Point3D corner, float size) {
        // The identifier must come before the box, since a style applies to what is submitted
        // after it.
        Add(DPickIDStyle(id));
        TQ3GeometryObject box = NewBox(corner, size, size, size);
        AddObject(box);
        // The group keeps its own reference, so the one from NewBox is given back here.
        Q3Object_Dispose(box);
    }
};

// Supplies a scene and a picker on the viewer. A test puts its groups in scene_ and calls PickAt;
// the picker then has the viewer submit them through the callback set in SetUp.
class Picking : public SceneViewerTest<100, 100> {
protected:
    void SetUp() override {
        SceneViewerTest::SetUp();
        // The callback reads scene_ at each submission, so a test can change the scene between
        // picks without setting it again.
        viewer_->scene = [this](DViewerObject& viewer) {
            for (DDisplayGroup* group : scene_) group->SubmitToViewer(viewer);
        };
        picker_.SetViewer(viewer_.get());
    }
    void PickAt(std::int16_t h, std::int16_t v) {
        // WPoint takes the vertical coordinate first, hence the swapped order; the click goes in
        // the first element.
        const WPoint points[2] = {WPoint{v, h}, WPoint{0, 0}};
        picker_.Pick(points);
    }

    // Not owned: the groups are locals of the tests and must outlive each pick that submits them.
    std::vector<DDisplayGroup*> scene_;
    TestPicker picker_;
};

TEST_F(Picking, AHandleInFrontOfAModelChoosesTheModel) {
    PickableBox model(3, {-1.0f, -1.0f, -1.0f}, 2.0f);
    // The handle's front face is at z = 5 + 1 = 6 and the model's at -1 + 2 = 1. The distances of
    // 24 and 29 put the camera at z = 30, so the handle is nearer by 5.
    PickableBox handle(kHandle, {-0.5f, -0.5f, 5.0f}, 1.0f);
    scene_ = {&model, &handle};
    PickAt(50, 50);
    // Only the model is offered to AcceptHit, because scene objects are tried before handles.
    // HitChosen still receives the handle, as the nearest hit, while distance and point describe
    // the model.
    EXPECT_EQ(picker_.accepted, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(picker_.chosen, (std::vector<std::uint32_t>{kHandle})) << "the nearest hit of all";
    EXPECT_NEAR(picker_.GetDistance(), 29.0f, 1e-3f);
    EXPECT_NEAR(picker_.GetPoint().z, 1.0f, 1e-4f);
    EXPECT_EQ(picker_.GetPoint().w, 1.0f);
    EXPECT_TRUE(SameMatrix(picker_.GetMatrix(), KMatrix4x4()));
    EXPECT_EQ(picker_.begins, 1);
    EXPECT_EQ(picker_.ends, 1);
    EXPECT_EQ(picker_.GetPickedSelection(), nullptr);

    // Scene objects refused: the first accepted hit of any kind, without
    // HitChosen.
    picker_.accepted.clear();
    picker_.chosen.clear();
    picker_.acceptHandlesOnly = true;
    PickAt(50, 50);
    // The model is offered first and refused; only then does the search take in handles and accept
    // the nearer one, at 30 - 6 = 24.
    EXPECT_EQ(picker_.accepted, (std::vector<std::uint32_t>{3, kHandle}));
    EXPECT_TRUE(picker_.chosen.empty());
    EXPECT_NEAR(picker_.GetDistance(), 24.0f, 1e-3f);
}

TEST_F(Picking, AHandleAloneIsChosen) {
    PickableBox handle(kHandle, {-0.5f, -0.5f, 5.0f}, 1.0f);
    scene_ = {&handle};
    PickAt(50, 50);
    EXPECT_EQ(picker_.accepted, (std::vector<std::uint32_t>{kHandle}));
    // With no scene object the handle comes from the same fallback, which does not call HitChosen.
    EXPECT_TRUE(picker_.chosen.empty());
    EXPECT_NEAR(picker_.GetDistance(), 24.0f, 1e-3f);
}

TEST_F(Picking, AClickOnTheBackgroundRunsNoHook) {
    PickableBox model(3, {-1.0f, -1.0f, -1.0f}, 2.0f);
    scene_ = {&model};
    PickAt(50, 50);
    // A non-zero distance from a first pick makes the zero below prove a reset.
    EXPECT_GT(picker_.GetDistance(), 0.0f);
    picker_.accepted.clear();
    // The box reaches only about 3 pixels from the centre, so a click 45 pixels off in both
    // directions misses it.
    PickAt(5, 5);
    EXPECT_EQ(picker_.GetDistance(), 0.0f);
    EXPECT_EQ(picker_.begins, 1) << "no hooks for the background";
    EXPECT_EQ(picker_.ends, 1);
    EXPECT_TRUE(picker_.accepted.empty());
    EXPECT_EQ(picker_.GetPickedObject(), nullptr);
}

TEST_F(Picking, AFailureWhileReadingHitsStillEndsThem) {
    PickableBox model(3, {-1.0f, -1.0f, -1.0f}, 2.0f);
    scene_ = {&model};
    // The failure must reach the caller, yet EndHits has to run so that it still pairs with
    // BeginHits.
    picker_.throwInAccept = true;
    EXPECT_EQ(ThrownCode([&] { PickAt(50, 50); }), kFailAssert);
    EXPECT_EQ(picker_.begins, 1);
    EXPECT_EQ(picker_.ends, 1);
}

TEST_F(Picking, TheTestMarkerIsHitWithinTwoPixels) {
    // One pixel at the origin's depth is 2 x 30 tan(0.5) / 100 across.
    const float pixel = 2.0f * 30.0f * std::tan(0.5f) / 100.0f;
    // With a pixel of about 0.33 units, the marker lies about 0.49 and then 0.98 units from the
    // click, one on each side of the two-pixel tolerance.
    for (const float offset : {1.5f, 3.0f}) {
        TestMarker marker;
        marker.CreateAt(KVector3D(offset * pixel, 0.0f, 0.0f));
        DDisplayGroup group;
        group.Add(DPickIDStyle(5));
        group.Add(marker);
        // The group dies with this pass of the loop, so scene_ has to be set again before the next
        // pick.
        scene_ = {&group};
        picker_.accepted.clear();
        PickAt(50, 50);
        EXPECT_EQ(picker_.accepted.size(), offset < 2.0f ? 1u : 0u) << offset << " pixels away";
    }
}

// A fresh hit record, and one read from a pick, which owns its object and path.
TEST_F(Picking, HitRecordsStartEmptyAndOwnWhatTheyRead) {
    const DHitData empty;
    EXPECT_EQ(empty.GetObject(), nullptr);
    EXPECT_EQ(empty.GetPathDepth(), 0u);
    EXPECT_EQ(empty.GetPathRootGroup(), nullptr);
    EXPECT_EQ(empty.GetDistance(), 0.0f);
    EXPECT_EQ(empty.GetPickID(), 0u);
    // Starts as the identity, so the zeros checked below must have been written by the call.
    KMatrix4x4 m;
    empty.GetLocalToWorldMatrix(m);
    EXPECT_TRUE(SameMatrix(m, KMatrix4x4(0.0f)));

    PickableBox model(3, {-1.0f, -1.0f, -1.0f}, 2.0f);
    DPointPickObject pick(WPoint{50, 50});
    TQ3WindowPointPickData data{};
    ASSERT_EQ(Q3WindowPointPick_GetData(pick.GetQ3Object(), &data), kQ3Success);
    EXPECT_EQ(data.vertexTolerance, 2.0f);
    EXPECT_EQ(data.edgeTolerance, 2.0f);
    EXPECT_EQ(data.data.mask, DPickObject::kAllDetails);
    const TQ3ViewObject view = rig_->viewer.GetQ3Object();
    // Hits can be read only after the submission is closed by EndPicking; the model goes straight
    // to the view here, without the viewer's scene callback.
    ASSERT_EQ(Q3View_StartPicking(view, pick.GetQ3Object()), kQ3Success);
    model.Submit(view);
    ASSERT_EQ(Q3View_EndPicking(view), kQ3ViewStatusDone);
    ASSERT_EQ(pick.GetNumHits(), 1u);
    DHitData hit;
    pick.GetHit(0, hit);
    // Reading twice into one record makes it replace an object and a path it already owns.
    pick.GetHit(0, hit);
    EXPECT_EQ(hit.GetPickID(), 3u);
    EXPECT_EQ(hit.GetPathRootGroup(), model.GetQ3Object());
    // The path holds just the root group. Position 0 is the box's place in it, and an index past
    // the depth gives null.
    EXPECT_EQ(hit.GetPathDepth(), 1u);
    EXPECT_NE(hit.GetPathPosition(0), nullptr);
    EXPECT_EQ(hit.GetPathPosition(1), nullptr);
    EXPECT_EQ(Q3Object_IsType(hit.GetObject(), kQ3GeometryTypeBox), kQ3True);
    EXPECT_NEAR(hit.GetDistance(), 29.0f, 1e-3f);
    KVector3D at;
    hit.GetXYZ(at);
    EXPECT_NEAR(at.z, 1.0f, 1e-4f);
    hit.GetLocalToWorldMatrix(m);
    EXPECT_TRUE(SameMatrix(m, KMatrix4x4()));
    // Adding a detail that is already in the mask leaves the mask unchanged.
    pick.AddDetails(kQ3PickDetailMaskXYZ);
    EXPECT_EQ(pick.GetPickData().mask, DPickObject::kAllDetails);
    // Only index 0 exists. The record is emptied before the fetch, so a failed read can't leave
    // the previous hit looking current.
    EXPECT_EQ(ThrownCode([&] { pick.GetHit(1, hit); }), kFailQ3Status);
    EXPECT_EQ(hit.GetObject(), nullptr) << "the record was cleared first";
    Q3Error_Get(nullptr);
}

} // namespace
