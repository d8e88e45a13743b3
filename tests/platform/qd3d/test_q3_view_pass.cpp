// Pass protocol, view state scoped by groups, and renderer classes, seen
// through the recording renderer.
#include "q3_view_support.h"

#include "qd3d/q3_recording_renderer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const TQ3ObjectType kTriangleOnly[] = {kQ3GeometryTypeTriangle};

// Fixture that gives each test a freshly registered renderer class and one instance of it. The log
// belongs to that instance: log_ is a borrowed pointer, so it must not be read once renderer_ has
// been disposed.
class ViewPassTest : public Q3Test {
protected:
    void SetUp() override {
        Q3Test::SetUp();
        cls_ = Q3RecordingRenderer_Register("Test:Recording", "Recording Nick", kTriangleOnly, 1, &type_);
        ASSERT_NE(cls_, nullptr);
        renderer_ = Q3Renderer_NewFromType(type_);
        ASSERT_NE(renderer_, nullptr);
        log_ = Q3RecordingRenderer_Log(renderer_);
        ASSERT_NE(log_, nullptr);
    }
    // The instance goes before its class is unregistered. Views and holds that are locals of a
    // test body have been destroyed by the time this runs, so their references to the renderer are
    // gone too.
    void TearDown() override {
        Q3Object_Dispose(renderer_);
        EXPECT_EQ(Q3RecordingRenderer_Unregister(cls_), kQ3Success);
        Q3Test::TearDown();
    }
    // A right triangle in the z = 0 plane with no attributes on its vertices or as a whole, so
    // whatever attributes a test sees at a submit come from the view's state.
    static TQ3GeometryObject Triangle() {
        TQ3TriangleData d{{{{1, 0, 0}, nullptr}, {{0, 1, 0}, nullptr}, {{0, 0, 0}, nullptr}}, nullptr};
        return Q3Triangle_New(&d);
    }
    // Updates recorded for one key after the geometry call number n.
    std::vector<const Q3RecordedCall *> UpdatesAfterGeometry(size_t n, TQ3XMethodType meta, TQ3Int32 key) const {
        // The result points into log_->calls. It is good only as long as nothing more is recorded
        // and the log is not cleared, so tests ask for it after rendering has ended.
        std::vector<const Q3RecordedCall *> out;
        size_t seen = 0;
        // Counts geometry calls and keeps the matching updates that lie between call n and call n
        // + 1. With n = 1 the updates before the first triangle are skipped and those after the
        // second are ignored; n = 0 would give the updates made before any geometry.
        for (const Q3RecordedCall &c : log_->calls) {
            if (c.method == kQ3XMethodTypeRendererSubmitGeometryMetaHandler)
                ++seen;
            else if (seen == n && c.method == meta && c.key == key)
                out.push_back(&c);
        }
        return out;
    }
    TQ3XObjectClass cls_ = nullptr;
    TQ3ObjectType type_ = 0;
    TQ3RendererObject renderer_ = nullptr;
    Q3RecordingLog *log_ = nullptr;
};

TQ3Point3D Through(const TQ3Matrix4x4 &m, TQ3Point3D p) {
    TQ3Point3D out;
    Q3Point3D_Transform(&p, &m, &out);
    return out;
}

// Submits a group within a group and checks the state twice: as it stood at each triangle, and as
// the update calls between the two triangles described it. The second check matters to a renderer
// that follows the updates and never asks the view.
TEST_F(ViewPassTest, NestedGroupsDeliverTheStateInForceAndNothingLeaksOutOfAGroup) {
    ViewRig rig(8, 8, 2);
    ASSERT_EQ(Q3View_SetRenderer(rig.view, renderer_), kQ3Success);
    const TQ3ColorRGB red{1, 0, 0};
    const TQ3ColorRGB half{0.5f, 0.5f, 0.5f};
    const TQ3Vector3D shift{1, 0, 0}, grow{2, 2, 2};
    Q3Hold root(Q3DisplayGroup_New());
    TQ3GroupObject inner = Q3DisplayGroup_New();
    // Everything set here must end with this group. The triangle comes last because state applies
    // to what is submitted after it.
    AddAll(inner, {Q3ScaleTransform_New(&grow), SetWith(kQ3AttributeTypeTransparencyColor, &half), Q3FillStyle_New(kQ3FillStyleEdges),
                   Q3PickIDStyle_New(7), Triangle()});
    // Red and the translation stand before the inner group, so they hold for both triangles. The
    // last triangle is what shows whether the inner group left anything behind.
    AddAll(root, {SetWith(kQ3AttributeTypeDiffuseColor, &red), Q3TranslateTransform_New(&shift), inner, Triangle()});

    ASSERT_EQ(Q3View_StartRendering(rig.view), kQ3Success);
    ASSERT_EQ(Q3DisplayGroup_Submit(root, rig.view), kQ3Success);
    ASSERT_EQ(Q3View_EndRendering(rig.view), kQ3ViewStatusDone);

    auto geometry = log_->geometry();
    // Fatal, because entries 0 and 1 are indexed below. For the first triangle (1,0,0) doubles to
    // (2,0,0) and then shifts to (3,0,0); with the two transforms in the wrong order it would land
    // at (4,0,0).
    ASSERT_EQ(geometry.size(), 2u);
    // inside: scale acts first, then the outer translation
    ExpectPointNear(Through(geometry[0]->localToWorld, {1, 0, 0}), 3, 0, 0);
    EXPECT_EQ(geometry[0]->fill, kQ3FillStyleEdges);
    EXPECT_EQ(geometry[0]->pickID, 7u);
    TQ3ColorRGB got{};
    // The inner group's own set holds only transparency. Finding red here as well shows that
    // attribute sets from outer and inner levels are merged, not replaced.
    EXPECT_EQ(Q3AttributeSet_Get(geometry[0]->stateSet, kQ3AttributeTypeDiffuseColor, &got), kQ3Success);
    EXPECT_EQ(got.r, 1.0f);
    EXPECT_EQ(Q3AttributeSet_Contains(geometry[0]->stateSet, kQ3AttributeTypeTransparencyColor), kQ3True);
    // after the inner group: only the translation, no transparency, filled
    ExpectPointNear(Through(geometry[1]->localToWorld, {1, 0, 0}), 2, 0, 0);
    EXPECT_EQ(geometry[1]->fill, kQ3FillStyleFilled);
    EXPECT_EQ(geometry[1]->pickID, 0u);
    EXPECT_EQ(Q3AttributeSet_Contains(geometry[1]->stateSet, kQ3AttributeTypeDiffuseColor), kQ3True);
    EXPECT_EQ(Q3AttributeSet_Contains(geometry[1]->stateSet, kQ3AttributeTypeTransparencyColor), kQ3False);

    // the group's end told the renderer the restored values again
    auto fills = UpdatesAfterGeometry(1, kQ3XMethodTypeRendererUpdateStyleMetaHandler, kQ3StyleTypeFill);
    // Exactly one: a missing update would leave the renderer drawing edges, and a second would be
    // a needless repeat.
    ASSERT_EQ(fills.size(), 1u);
    // Starts at a value that differs from the expected style, so the comparison cannot pass by
    // luck. The recorded value is raw bytes, hence the copy into a typed variable.
    TQ3Uns32 fill = 99;
    std::memcpy(&fill, fills[0]->value.data(), sizeof fill);
    EXPECT_EQ(fill, TQ3Uns32(kQ3FillStyleFilled));
    auto transparency = UpdatesAfterGeometry(1, kQ3XMethodTypeRendererUpdateAttributeMetaHandler, kQ3AttributeTypeTransparencyColor);
    ASSERT_EQ(transparency.size(), 1u);
    // An attribute that goes back to being unset is still announced, with no value. Without that
    // call the renderer would go on using the inner group's transparency.
    EXPECT_FALSE(transparency[0]->hasValue) << "transparency no longer set";
    auto matrices = UpdatesAfterGeometry(1, kQ3XMethodTypeRendererUpdateMatrixMetaHandler, TQ3Int32(kQ3XMethodTypeRendererUpdateMatrixLocalToWorld));
    ASSERT_EQ(matrices.size(), 1u);
    // The restored matrix holds just the translation, which takes (1,0,0) to (2,0,0). The inner
    // scale would show as 3.
    TQ3Matrix4x4 restored;
    std::memcpy(&restored, matrices[0]->value.data(), sizeof restored);
    ExpectPointNear(Through(restored, {1, 0, 0}), 2, 0, 0);
    // diffuse red did not change at the group's end: not announced again
    EXPECT_TRUE(UpdatesAfterGeometry(1, kQ3XMethodTypeRendererUpdateAttributeMetaHandler, kQ3AttributeTypeDiffuseColor).empty());
}

// A renderer that keeps the pointers its update methods are given and
// reads through them at each geometry, as a renderer that only copies
// values when it needs them does. Metahandlers carry no context, so the
// kept pointers live here.
struct KeptState {
    // Null until the matching update method has run. ReadKept follows this pointer and antiAlias
    // without a test, so it relies on the view announcing both before the first geometry; diffuse
    // may stay null and is tested.
    const TQ3Matrix4x4 *localToWorld = nullptr;
    const TQ3ColorRGB *diffuse = nullptr;
    const TQ3AntiAliasStyleData *antiAlias = nullptr;
    // One reading per submitted triangle: what the kept pointers led to, beside what the view
    // itself reported at that moment.
    struct Seen {
        TQ3Matrix4x4 kept, actual;
        bool hasDiffuse;
        TQ3ColorRGB kept_diffuse, actual_diffuse;
        TQ3AntiAliasStyleData kept_anti;
    };
    std::vector<Seen> seen;
};
// Shared by the callbacks below and by every scene of the test, which resets it before each pass.
KeptState kept;

// Stores the address and copies nothing. Copying here would hide the very thing the test is about,
// which is whether the memory is still good at a later geometry.
TQ3Status KeepMatrix(TQ3ViewObject, void *, const void *value) {
    kept.localToWorld = static_cast<const TQ3Matrix4x4 *>(value);
    return kQ3Success;
}
TQ3Status KeepDiffuse(TQ3ViewObject, void *, const void *value) {
    kept.diffuse = static_cast<const TQ3ColorRGB *>(value);
    return kQ3Success;
}
TQ3Status KeepAntiAlias(TQ3ViewObject, void *, const void *value) {
    kept.antiAlias = static_cast<const TQ3AntiAliasStyleData *>(value);
    return kQ3Success;
}
// Reads through the pointers during the submit itself, while the view's state for this triangle is
// in force, and asks the view for the same values. The comparison is left to the test body.
TQ3Status ReadKept(TQ3ViewObject view, void *, TQ3GeometryObject, const void *) {
    // Zeroed first, so the diffuse fields have defined values even when no colour was ever
    // announced.
    KeptState::Seen s{};
    s.kept = *kept.localToWorld;
    Q3View_GetLocalToWorldMatrixState(view, &s.actual);
    s.hasDiffuse = Q3View_GetAttributeState(view, kQ3AttributeTypeDiffuseColor, &s.actual_diffuse) == kQ3Success;
    if (kept.diffuse)
        s.kept_diffuse = *kept.diffuse;
    s.kept_anti = *kept.antiAlias;
    kept.seen.push_back(s);
    return kQ3Success;
}
// Answers for one matrix and returns null for the others, which this renderer does not follow. The
// cast goes through the generic function pointer type, so the method must have exactly the
// signature the view calls it with.
TQ3XFunctionPointer KeptMatrixMeta(TQ3Int32 key) {
    return key == TQ3Int32(kQ3XMethodTypeRendererUpdateMatrixLocalToWorld) ? reinterpret_cast<TQ3XFunctionPointer>(KeepMatrix) : nullptr;
}
TQ3XFunctionPointer KeptAttributeMeta(TQ3Int32 key) {
    return key == kQ3AttributeTypeDiffuseColor ? reinterpret_cast<TQ3XFunctionPointer>(KeepDiffuse) : nullptr;
}
TQ3XFunctionPointer KeptStyleMeta(TQ3Int32 key) {
    return key == kQ3StyleTypeAntiAlias ? reinterpret_cast<TQ3XFunctionPointer>(KeepAntiAlias) : nullptr;
}
TQ3XFunctionPointer KeptGeometryMeta(TQ3Int32 key) {
    return key == kQ3GeometryTypeTriangle ? reinterpret_cast<TQ3XFunctionPointer>(ReadKept) : nullptr;
}
// First of two lookups: the method type selects a metahandler, and that metahandler turns a key
// into the actual method. For a triangle the path is KeptMeta, KeptGeometryMeta, ReadKept. Types
// not listed give null, so this class has no start or end methods for frames and passes.
TQ3XFunctionPointer KeptMeta(TQ3XMethodType type) {
    switch (type) {
    case kQ3XMethodTypeRendererUpdateMatrixMetaHandler: return reinterpret_cast<TQ3XFunctionPointer>(KeptMatrixMeta);
    case kQ3XMethodTypeRendererUpdateAttributeMetaHandler: return reinterpret_cast<TQ3XFunctionPointer>(KeptAttributeMeta);
    case kQ3XMethodTypeRendererUpdateStyleMetaHandler: return reinterpret_cast<TQ3XFunctionPointer>(KeptStyleMeta);
    case kQ3XMethodTypeRendererSubmitGeometryMetaHandler: return reinterpret_cast<TQ3XFunctionPointer>(KeptGeometryMeta);
    default: return nullptr;
    }
}

// Runs three scenes in which the storage behind an announced value could move or vanish without a
// new announcement, and checks that pointers kept from the last update still lead to the current
// state.
TEST_F(ViewPassTest, PointersGivenToUpdateMethodsStayValidUntilTheValueIsAnnouncedAgain) {
    TQ3ObjectType keptType = 0;
    // A class of its own, since the recording renderer of the fixture keeps a log and not the
    // pointers. That renderer takes no part in this test.
    TQ3XObjectClass keptClass = Q3XObjectHierarchy_RegisterClass(kQ3SharedTypeRenderer, &keptType, "Test:KeepsPointers", KeptMeta, nullptr, 0, 0);
    ASSERT_NE(keptClass, nullptr);
    const TQ3ColorRGB red{1, 0, 0}, blue{0, 0, 1}, white{1, 1, 1};
    const TQ3Vector3D shift{1, 2, 3};
    // The quality 0.25 has an exact binary form, so it can be compared with plain equality at the
    // end.
    const TQ3AntiAliasStyleData smooth{kQ3On, kQ3AntiAliasModeMaskEdges, 0.25f};
    // each scene: what the adorners submit before the scene group, then the group
    const struct {
        const char *what;
        bool antiAlias; // the anti-alias style is submitted
        // Called after rendering has started and before the group, so what it submits sits at the
        // outermost level of the pass.
        std::function<void(TQ3ViewObject)> before;
        std::function<TQ3GroupObject()> scene;
    } cases[] = {
        {"a transform and a style before a group: the state stack grows under the kept pointers", true,
         [&](TQ3ViewObject v) {
             // These values are announced at the outermost level and then not again while three
             // nested groups open. Any storage that grows with the nesting has to leave the
             // announced addresses usable.
             Q3TranslateTransform_Submit(&shift, v);
             Q3Hold anti(Q3AntiAliasStyle_New(&smooth));
             Q3Style_Submit(anti, v);
         },
         [&] {
             TQ3GroupObject g = Q3DisplayGroup_New(), inner = Q3DisplayGroup_New(), deeper = Q3DisplayGroup_New();
             AddAll(deeper, {Triangle()});
             AddAll(inner, {deeper});
             AddAll(g, {inner, Triangle()});
             return g;
         }},
        {"a second attribute set at the same level replaces the set the diffuse colour came from", false,
         [](TQ3ViewObject) {},
         [&] {
             // The second set holds only a specular colour. Diffuse stays red and need not be
             // announced again, so its kept pointer must survive the change of sets.
             TQ3GroupObject g = Q3DisplayGroup_New();
             AddAll(g, {SetWith(kQ3AttributeTypeDiffuseColor, &red), SetWith(kQ3AttributeTypeSpecularColor, &white), Triangle()});
             return g;
         }},
        {"a group's end restores a colour equal to the one set last inside it", false,
         [](TQ3ViewObject) {},
         [&] {
             // The colours run red outside, then blue and red inside, then back to the outer red.
             // The last announced value equals the restored one, so no new update need follow, yet
             // the kept pointer came from inside the group that has just ended.
             TQ3GroupObject g = Q3DisplayGroup_New(), inner = Q3DisplayGroup_New();
             AddAll(inner, {SetWith(kQ3AttributeTypeDiffuseColor, &blue), SetWith(kQ3AttributeTypeDiffuseColor, &red), Triangle()});
             AddAll(g, {SetWith(kQ3AttributeTypeDiffuseColor, &red), inner, Triangle()});
             return g;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ViewRig rig(8, 8, 2);
        Q3Hold renderer(Q3Renderer_NewFromType(keptType));
        ASSERT_EQ(Q3View_SetRenderer(rig.view, renderer), kQ3Success);
        Q3Hold scene(c.scene());
        // Must come before the start of rendering, because the start already announces state into
        // these pointers. Resetting any later would leave ReadKept with null pointers.
        kept = KeptState{};
        ASSERT_EQ(Q3View_StartRendering(rig.view), kQ3Success);
        c.before(rig.view);
        ASSERT_EQ(Q3DisplayGroup_Submit(scene, rig.view), kQ3Success);
        ASSERT_EQ(Q3View_EndRendering(rig.view), kQ3ViewStatusDone);
        // Without this, a scene that drew nothing would pass the loop below unnoticed, and back()
        // would be called on an empty vector.
        ASSERT_FALSE(kept.seen.empty());
        for (const KeptState::Seen &s : kept.seen) {
            EXPECT_EQ(std::memcmp(&s.kept, &s.actual, sizeof s.kept), 0) << "local-to-world read through the kept pointer";
            if (s.hasDiffuse) {
                // Red and blue are enough to tell the colours used here apart: red is (1, 0) in
                // these two channels and blue is (0, 1).
                EXPECT_EQ(s.kept_diffuse.r, s.actual_diffuse.r);
                EXPECT_EQ(s.kept_diffuse.b, s.actual_diffuse.b);
            }
        }
        if (c.antiAlias) {
            // The last triangle is the telling one: it is read after the nested groups have closed
            // again.
            EXPECT_EQ(kept.seen.back().kept_anti.quality, 0.25f);
        }
    }
    // The view and renderer of each scene are released at the end of its loop turn, so none made
    // here remain when the class is taken away.
    EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(keptClass), kQ3Success);
}

// Submits nothing, so the whole log comes from starting and ending the pass. It shows that a
// renderer can rely on the announcements alone for its initial state.
TEST_F(ViewPassTest, StartPassAnnouncesTheWholeStateAndTheDefaultAttributeSet) {
    ViewRig rig(8, 8, 2);
    Q3View_SetRenderer(rig.view, renderer_);
    const TQ3ColorRGB green{0, 1, 0};
    Q3Hold defaults(SetWith(kQ3AttributeTypeDiffuseColor, &green));
    Q3View_SetDefaultAttributeSet(rig.view, defaults);
    ASSERT_EQ(Q3View_StartRendering(rig.view), kQ3Success);
    Q3View_EndRendering(rig.view);
    // Guards the two fixed indexes below: the frame must open before the pass does, and the state
    // follows.
    ASSERT_GE(log_->calls.size(), 2u);
    EXPECT_EQ(log_->calls[0].method, TQ3XMethodType(kQ3XMethodTypeRendererStartFrame));
    EXPECT_EQ(log_->calls[1].method, TQ3XMethodType(kQ3XMethodTypeRendererStartPass));
    const struct {
        TQ3XMethodType meta;
        TQ3Int32 key;
        bool hasValue;
    } expected[] = {
        {kQ3XMethodTypeRendererUpdateMatrixMetaHandler, TQ3Int32(kQ3XMethodTypeRendererUpdateMatrixLocalToWorld), true},
        {kQ3XMethodTypeRendererUpdateMatrixMetaHandler, TQ3Int32(kQ3XMethodTypeRendererUpdateMatrixWorldToFrustum), true},
        {kQ3XMethodTypeRendererUpdateShaderMetaHandler, TQ3Int32(kQ3XMethodTypeRendererUpdateShaderIllumination), true},
        {kQ3XMethodTypeRendererUpdateStyleMetaHandler, kQ3StyleTypeBackfacing, true},
        {kQ3XMethodTypeRendererUpdateStyleMetaHandler, kQ3StyleTypeInterpolation, true},
        {kQ3XMethodTypeRendererUpdateAttributeMetaHandler, kQ3AttributeTypeDiffuseColor, true},
        {kQ3XMethodTypeRendererUpdateAttributeMetaHandler, kQ3AttributeTypeTransparencyColor, false},
    };
    for (const auto &e : expected) {
        // Finds the first record for the key wherever it stands; the order of the announcements
        // among themselves is not checked. Transparency is expected with no value, so an unset
        // attribute is announced as well.
        auto it = std::find_if(log_->calls.begin(), log_->calls.end(), [&](const Q3RecordedCall &c) { return c.method == e.meta && c.key == e.key; });
        ASSERT_NE(it, log_->calls.end()) << std::hex << e.meta << " " << e.key;
        EXPECT_EQ(it->hasValue, e.hasValue) << std::hex << e.key;
    }
    EXPECT_EQ(log_->calls.back().method, TQ3XMethodType(kQ3XMethodTypeRendererEndPass));
}

// Plays scripted answers from the renderer's end-of-pass method and checks how often the caller
// has to submit. One list entry is used per pass, and once the list has run out the answer is
// done: a single retraverse therefore makes two passes, while an error stops after the first.
TEST_F(ViewPassTest, EndPassStatusDrivesTheSubmitLoop) {
    const struct {
        std::vector<TQ3ViewStatus> answers;
        int passes;
        TQ3ViewStatus last;
    } cases[] = {
        {{}, 1, kQ3ViewStatusDone},
        {{kQ3ViewStatusRetraverse}, 2, kQ3ViewStatusDone},
        {{kQ3ViewStatusRetraverse, kQ3ViewStatusRetraverse}, 3, kQ3ViewStatusDone},
        {{kQ3ViewStatusError}, 1, kQ3ViewStatusError},
    };
    // restart: the loop starts every pass with Q3View_StartRendering, as the
    // filter's submit loop does; otherwise it submits again straight away
    for (bool restart : {false, true}) {
    for (const auto &c : cases) {
        SCOPED_TRACE(restart ? "StartRendering before every pass" : "StartRendering once");
        ViewRig rig(8, 8, 2);
        Q3View_SetRenderer(rig.view, renderer_);
        // The same renderer serves all eight runs, so the log is emptied to keep the counts below
        // to one run.
        log_->clear();
        log_->endPassAnswers = c.answers;
        Q3Hold tri(Triangle());
        TQ3ViewStatus status;
        int passes = 0;
        // The limit of ten ends the loop if the status never stops asking for another pass; the
        // count check then fails instead of the test hanging.
        do {
            if (restart || passes == 0) {
                ASSERT_EQ(Q3View_StartRendering(rig.view), kQ3Success) << "pass " << passes + 1;
            }
            // Counted before the shift is made, so pass 1 moves by 1 and pass 2 by 2. Were the
            // first shift carried over, the second triangle would land at 3.
            ++passes;
            const TQ3Vector3D shift{float(passes), 0, 0};
            Q3TranslateTransform_Submit(&shift, rig.view); // must not carry over into the next pass
            Q3Geometry_Submit(tri, rig.view);
            status = Q3View_EndRendering(rig.view);
        } while (status == kQ3ViewStatusRetraverse && passes < 10);
        EXPECT_EQ(passes, c.passes);
        EXPECT_EQ(status, c.last);
        auto geometry = log_->geometry();
        // Fatal, since the loop below indexes one triangle per pass.
        ASSERT_EQ(int(geometry.size()), c.passes);
        for (int i = 0; i < c.passes; ++i)
            ExpectPointNear(Through(geometry[size_t(i)]->localToWorld, {0, 0, 0}), float(i + 1), 0, 0);
        auto count = [&](TQ3XMethodType m) { return std::count_if(log_->calls.begin(), log_->calls.end(), [&](const Q3RecordedCall &k) { return k.method == m; }); };
        // Holds in both loop styles: starting again after a retraverse continues the open frame
        // and begins just another pass.
        EXPECT_EQ(count(kQ3XMethodTypeRendererStartFrame), 1) << "one frame however many passes";
        EXPECT_EQ(count(kQ3XMethodTypeRendererStartPass), c.passes);
        // the view is free again
        EXPECT_EQ(Q3Geometry_Submit(tri, rig.view), kQ3Failure);
        // Also tried after the error answer, so a failed rendering must leave the view able to
        // begin something else.
        EXPECT_EQ(Q3View_StartBoundingBox(rig.view, kQ3ComputeBoundsExact), kQ3Success) << "a new pass of another kind";
        TQ3BoundingBox box;
        EXPECT_EQ(Q3View_EndBoundingBox(rig.view, &box), kQ3ViewStatusDone);
    }
    }
    Q3Error_Get(nullptr);
}

// One view goes through the refusals in sequence, and the order matters: each check depends on
// whether a renderer is set and a pass is running at that point.
TEST_F(ViewPassTest, PassesRefuseMisuse) {
    ViewRig rig(8, 8, 2);
    Q3Hold tri(Triangle());
    EXPECT_EQ(Q3View_StartRendering(rig.view), kQ3Failure) << "no renderer";
    Q3View_SetRenderer(rig.view, renderer_);
    EXPECT_EQ(Q3Geometry_Submit(tri, rig.view), kQ3Failure) << "outside a pass";
    ASSERT_EQ(Q3View_StartRendering(rig.view), kQ3Success);
    EXPECT_EQ(Q3View_StartRendering(rig.view), kQ3Failure) << "a pass is running";
    EXPECT_EQ(Q3View_StartBoundingBox(rig.view, kQ3ComputeBoundsExact), kQ3Failure);
    EXPECT_EQ(Q3View_SetCamera(rig.view, rig.camera), kQ3Failure) << "no changes during a pass";
    EXPECT_EQ(Q3Pop_Submit(rig.view), kQ3Failure) << "pop without push";
    // A matched pair still works right after the refused pop, so the refusal left the state stack
    // usable.
    EXPECT_EQ(Q3Push_Submit(rig.view), kQ3Success);
    EXPECT_EQ(Q3Pop_Submit(rig.view), kQ3Success);
    Q3Hold plain(Q3Group_New());
    EXPECT_EQ(Q3Object_Submit(plain, rig.view), kQ3Failure) << "plain groups are not drawable";
    // Five calls have been refused since the pass began, and it still ends as done: a refused call
    // does not spoil the pass.
    EXPECT_EQ(Q3View_EndRendering(rig.view), kQ3ViewStatusDone);
    EXPECT_EQ(Q3View_EndRendering(rig.view), kQ3ViewStatusError) << "no pass";
    TQ3Matrix4x4 m;
    EXPECT_EQ(Q3View_GetFrustumToWindowMatrixState(rig.view, &m), kQ3Failure) << "only inside a pass";
    Q3Error_Get(nullptr);
}

TEST_F(ViewPassTest, FrustumToWindowMatrixMapsTheFrustumOntoThePane) {
    ViewRig rig(40, 30, 2);
    Q3View_SetRenderer(rig.view, renderer_);
    ASSERT_EQ(Q3View_StartRendering(rig.view), kQ3Success);
    TQ3Matrix4x4 m;
    ASSERT_EQ(Q3View_GetFrustumToWindowMatrixState(rig.view, &m), kQ3Success);
    // The frustum spans -1 to 1 in x and y, with y up, while window y runs down. For this 40 by 30
    // pane that gives x' = (x + 1) * 20 and y' = (1 - y) * 15, with z unchanged. The centre point
    // catches a map that is right only at the corners.
    ExpectPointNear(Through(m, {-1, 1, 0}), 0, 0, 0);
    ExpectPointNear(Through(m, {1, -1, 1}), 40, 30, 1);
    ExpectPointNear(Through(m, {0, 0, 0.5f}), 20, 15, 0.5f);
    Q3View_EndRendering(rig.view);
}

struct IdleRecord {
    std::vector<std::pair<TQ3Uns32, TQ3Uns32>> calls;
    bool refuse = false;
};

TQ3Status RecordIdle(TQ3ViewObject, const void *data, TQ3Uns32 current, TQ3Uns32 completed) {
    // The view passes application data as const. The record behind it is a non-const local of the
    // test, so casting const away in order to write to it is well defined.
    auto *r = static_cast<IdleRecord *>(const_cast<void *>(data));
    r->calls.emplace_back(current, completed);
    // Failure is how the application asks for the rendering to be cancelled.
    return r->refuse ? kQ3Failure : kQ3Success;
}

TEST_F(ViewPassTest, IdleProgressReachesTheApplicationAndAFailureCancels) {
    for (bool refuse : {false, true}) {
        ViewRig rig(8, 8, 2);
        Q3View_SetRenderer(rig.view, renderer_);
        IdleRecord idle;
        idle.refuse = refuse;
        Q3View_SetIdleProgressMethod(rig.view, RecordIdle, &idle);
        log_->clear();
        Q3Hold tri(Triangle());
        ASSERT_EQ(Q3View_StartRendering(rig.view), kQ3Success);
        // The renderer's side of the exchange: the application's answer comes straight back, so a
        // renderer can stop its own work early.
        EXPECT_EQ(Q3XView_IdleProgress(rig.view, 3, 9), refuse ? kQ3Failure : kQ3Success);
        // Succeeds even after the cancel. The submit loop does not learn of it here but from the
        // status at the end of the pass, and the empty log shows that the triangle was dropped.
        EXPECT_EQ(Q3Geometry_Submit(tri, rig.view), kQ3Success);
        EXPECT_EQ(Q3View_EndRendering(rig.view), refuse ? kQ3ViewStatusCancelled : kQ3ViewStatusDone);
        // One call exactly: the view adds no progress reports of its own to the one made above.
        ASSERT_EQ(idle.calls.size(), 1u);
        EXPECT_EQ(idle.calls[0], std::make_pair(TQ3Uns32(3), TQ3Uns32(9)));
        EXPECT_EQ(log_->geometry().size(), refuse ? 0u : 1u) << "a cancelled pass draws nothing more";
    }
}

TQ3Status RecordStatus(TQ3ViewObject, const void *data, const char *status) {
    static_cast<std::vector<std::string> *>(const_cast<void *>(data))->push_back(status);
    // The opposite of the progress method, where the same answer cancels. Returning failure here
    // lets the test prove that the rendering goes on regardless.
    return kQ3Failure; // heard, and cancels nothing
}

TEST_F(ViewPassTest, IdleStatusLinesReachTheApplicationInAPassOrOutOfOne) {
    ViewRig rig(8, 8, 2);
    Q3View_SetRenderer(rig.view, renderer_);
    // With no method set there is nobody to tell, and that counts as success.
    EXPECT_EQ(Q3XView_IdleStatus(rig.view, "before any method"), kQ3Success);
    std::vector<std::string> lines;
    Q3View_SetIdleStatusMethod(rig.view, RecordStatus, &lines);
    // This failure is the method's own answer handed back. The null line below fails too, but for
    // another reason: it never reaches the method, as the final list of lines shows.
    EXPECT_EQ(Q3XView_IdleStatus(rig.view, "before the pass"), kQ3Failure);
    EXPECT_EQ(Q3XView_IdleStatus(rig.view, nullptr), kQ3Failure);
    log_->clear();
    Q3Hold tri(Triangle());
    ASSERT_EQ(Q3View_StartRendering(rig.view), kQ3Success);
    Q3XView_IdleStatus(rig.view, "in the pass");
    EXPECT_EQ(Q3Geometry_Submit(tri, rig.view), kQ3Success);
    EXPECT_EQ(Q3View_EndRendering(rig.view), kQ3ViewStatusDone);
    EXPECT_EQ(log_->geometry().size(), 1u) << "a status line cancels nothing";
    Q3View_SetIdleStatusMethod(rig.view, nullptr, nullptr);
    EXPECT_EQ(Q3XView_IdleStatus(rig.view, "after the method went"), kQ3Success);
    // Two lines out of five attempts: the one before a method was set, the null one and the one
    // after removal are absent.
    EXPECT_EQ(lines, (std::vector<std::string>{"before the pass", "in the pass"}));
}

TEST_F(ViewPassTest, RendererClassesAreListedMadeByTypeAndRoutedToTheirMethods) {
    TQ3SubClassData sub{};
    ASSERT_EQ(Q3ObjectHierarchy_GetSubClassData(kQ3SharedTypeRenderer, &sub), kQ3Success);
    // Copied before the class data is emptied, because the array belongs to that data.
    std::vector<TQ3ObjectType> types(sub.classTypes, sub.classTypes + sub.numClasses);
    Q3ObjectHierarchy_EmptySubClassData(&sub);
    for (TQ3ObjectType t : {TQ3ObjectType(kQ3RendererTypeInteractive), TQ3ObjectType(kQ3RendererTypeWireFrame), TQ3ObjectType(kQ3RendererTypeGeneric), type_})
        EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << std::hex << t;

    const struct {
        TQ3ObjectType type;
        bool interactive, configure;
        const char *nickname;
    } cases[] = {
        {kQ3RendererTypeInteractive, true, false, "Interactive"},
        {kQ3RendererTypeWireFrame, false, false, "WireFrame"},
        {kQ3RendererTypeGeneric, false, false, "Generic"},
        {type_, false, true, "Recording Nick"},
    };
    for (const auto &c : cases) {
        Q3Hold r(Q3Renderer_NewFromType(c.type));
        ASSERT_NE(r.object, nullptr);
        EXPECT_EQ(Q3Renderer_GetType(r), c.type);
        EXPECT_EQ(Q3Renderer_IsInteractive(r), c.interactive ? kQ3True : kQ3False);
        EXPECT_EQ(Q3Renderer_HasModalConfigure(r), c.configure ? kQ3True : kQ3False);
        TQ3ObjectClassNameString nick;
        EXPECT_EQ(Q3RendererClass_GetNickNameString(c.type, nick), kQ3Success);
        EXPECT_STREQ(nick, c.nickname);
    }
    // Neither the abstract parent nor a class outside the renderer branch can be made this way;
    // both give null instead of an object.
    EXPECT_EQ(Q3Renderer_NewFromType(kQ3SharedTypeRenderer), nullptr) << "the base class itself";
    EXPECT_EQ(Q3Renderer_NewFromType(kQ3ShapeTypeGeometry), nullptr) << "not a renderer class";

    // configuration data and configure go to the class's methods
    unsigned char block[8] = {'C', 'r', 'V', 'n', 1, 2, 3, 4};
    EXPECT_EQ(Q3Renderer_SetConfigurationData(renderer_, block, sizeof block), kQ3Success);
    TQ3Uns32 size = 0;
    // A null buffer of length 0 asks for the size alone, so a caller can allocate before fetching
    // the data.
    EXPECT_EQ(Q3Renderer_GetConfigurationData(renderer_, nullptr, 0, &size), kQ3Success);
    EXPECT_EQ(size, sizeof block);
    unsigned char back[16] = {};
    // The buffer is larger than the data: 16 bytes are offered and 8 are filled.
    EXPECT_EQ(Q3Renderer_GetConfigurationData(renderer_, back, sizeof back, &size), kQ3Success);
    EXPECT_EQ(std::memcmp(back, block, sizeof block), 0);
    log_->configureCancels = kQ3True;
    TQ3Boolean cancelled = kQ3False;
    EXPECT_EQ(Q3Renderer_ModalConfigure(renderer_, TQ3DialogAnchor{nullptr}, &cancelled), kQ3Success);
    EXPECT_EQ(cancelled, kQ3True);
    EXPECT_EQ(log_->calls.back().method, TQ3XMethodType(kQ3XMethodTypeRendererModalConfigure));
    Q3Hold interactive(Q3Renderer_NewFromType(kQ3RendererTypeInteractive));
    EXPECT_EQ(Q3Renderer_GetConfigurationData(interactive, back, sizeof back, &size), kQ3Failure) << "no such method";

    // views switch renderers between passes
    Q3Hold view(Q3View_New());
    EXPECT_EQ(Q3View_SetRendererByType(view, kQ3RendererTypeInteractive), kQ3Success);
    // An unknown type is refused and must leave the present renderer in place, which the type
    // check below confirms.
    EXPECT_EQ(Q3View_SetRendererByType(view, Q3_FOUR_CHAR('n', 'o', 'n', 'e')), kQ3Failure);
    TQ3RendererObject current = nullptr;
    EXPECT_EQ(Q3View_GetRenderer(view, &current), kQ3Success);
    EXPECT_EQ(Q3Renderer_GetType(current), TQ3ObjectType(kQ3RendererTypeInteractive));
    // The getter returned a reference of the caller's own, so it has to be released here.
    Q3Object_Dispose(current);
    EXPECT_EQ(Q3View_SetRenderer(view, renderer_), kQ3Success);
    EXPECT_EQ(Q3View_SetRenderer(view, renderer_), kQ3Success) << "the same renderer again";
    Q3Error_Get(nullptr);
}

} // namespace
