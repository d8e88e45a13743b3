// Viewer objects, draw contexts, viewer styles and the style and shader
// wrappers.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Q3FrameworkTest.h"
#include "ViewerRig.h"
#include "framework/DScopedReference.h"
#include "framework/DShaderObject.h"
#include "framework/DStyleObject.h"
#include "framework/DViewerStyle.h"
#include "framework/FailureCodes.h"
#include "framework/NameTagAttributes.h"

namespace {

using Viewer = Q3FrameworkTest;

TEST_F(Viewer, ANewViewerRendersWithTheInteractiveRenderer) {
    DViewerObject viewer;
    DScopedReference renderer;
    viewer.GetRenderer(renderer.Out());
    ASSERT_NE(renderer.Get(), nullptr);
    EXPECT_EQ(Q3Renderer_GetType(renderer.Get()), Q3_FOUR_CHAR('c', 't', 'w', 'n'));
    EXPECT_EQ(Q3Object_IsType(viewer.GetQ3Object(), kQ3ObjectTypeView), kQ3True);
}

TEST_F(Viewer, SetNamePutsTheNameIntoTheDefaultSet) {
    // The name is stored as a custom attribute element, so its class has to be registered before
    // SetName can have an effect.
    ASSERT_TRUE(RegisterNameAttribute());
    {
        // This block ends before the class is unregistered, so the viewer, the sets and the
        // strings held here are released while the class still exists.
        DViewerObject viewer;
        viewer.SetName("Scene");
        DScopedReference set;
        ASSERT_EQ(Q3View_GetDefaultAttributeSet(viewer.GetQ3Object(), set.Out()), kQ3Success);
        ASSERT_NE(set.Get(), nullptr);
        NameAttributeElement element{nullptr};
        ASSERT_EQ(Q3AttributeSet_Get(set.Get(), name_attribute_type, &element), kQ3Success);
        // Getting the element hands out a reference to the string, which this object releases at
        // the end of the block.
        DScopedReference string(element.string);
        char* text = nullptr;
        ASSERT_EQ(Q3CString_GetString(element.string, &text), kQ3Success);
        EXPECT_STREQ(text, "Scene");
        // Q3CString_GetString allocates a copy of the characters, which has to be freed this way.
        // Freeing also resets the pointer, so text can be used again below.
        Q3CString_EmptyData(&text);

        // A second name replaces the first in the same set, which keeps its
        // other attributes.
        const TQ3ColorRGB grey{0.5f, 0.5f, 0.5f};
        // The colour marks the set. If SetName replaced the whole set and not just the name, the
        // colour would be missing afterwards.
        Q3AttributeSet_Add(set.Get(), kQ3AttributeTypeDiffuseColor, &grey);
        Q3View_SetDefaultAttributeSet(viewer.GetQ3Object(), set.Get());
        viewer.SetName("Renamed");
        DScopedReference after;
        Q3View_GetDefaultAttributeSet(viewer.GetQ3Object(), after.Out());
        EXPECT_EQ(Q3AttributeSet_Contains(after.Get(), kQ3AttributeTypeDiffuseColor), kQ3True);
        NameAttributeElement renamed{nullptr};
        ASSERT_EQ(Q3AttributeSet_Get(after.Get(), name_attribute_type, &renamed), kQ3Success);
        DScopedReference renamedString(renamed.string);
        ASSERT_EQ(Q3CString_GetString(renamed.string, &text), kQ3Success);
        EXPECT_STREQ(text, "Renamed");
        Q3CString_EmptyData(&text);
    }
    EXPECT_EQ(UnregisterNameAttribute(), kQ3Success);
}

TEST_F(Viewer, SetNameWithoutTheElementClassChangesNothingAndNeverThrows) {
    DViewerObject viewer;
    // A code of 0 means that nothing was thrown. SetName accepts a null name as quietly as it
    // accepts the missing element class.
    EXPECT_EQ(ThrownCode([&] { viewer.SetName("Scene"); }), 0);
    EXPECT_EQ(ThrownCode([&] { viewer.SetName(nullptr); }), 0);
    DScopedReference set;
    Q3View_GetDefaultAttributeSet(viewer.GetQ3Object(), set.Out());
    // No empty set is left behind either: the view still has none.
    EXPECT_EQ(set.Get(), nullptr);
    Q3Error_Get(nullptr);
}

TEST_F(Viewer, ThePixmapContextDescribesTheBuffer) {
    // 100 pixels of 4 bytes make 400 bytes per row, so the rows are packed without padding.
    std::vector<std::uint32_t> pixels(100 * 50);
    DPixmapDrawContext context(pixels.data(), 100, 50, 400);
    TQ3Pixmap pixmap{};
    ASSERT_EQ(Q3PixmapDrawContext_GetPixmap(context.GetQ3Object(), &pixmap), kQ3Success);
    EXPECT_EQ(pixmap.image, pixels.data());
    EXPECT_EQ(pixmap.width, 100u);
    EXPECT_EQ(pixmap.height, 50u);
    EXPECT_EQ(pixmap.rowBytes, 400u);
    EXPECT_EQ(pixmap.pixelSize, 32u);
    EXPECT_EQ(pixmap.pixelType, 1);
    EXPECT_EQ(pixmap.bitOrder, kQ3EndianLittle);
    EXPECT_EQ(pixmap.byteOrder, kQ3EndianLittle);
    // Starts at all ones, so the zeros expected below must come from the context. The method
    // variable further down starts at a wrong value for the same reason.
    TQ3ColorARGB clear{1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(Q3DrawContext_GetClearImageColor(context.GetQ3Object(), &clear), kQ3Success);
    EXPECT_EQ(clear.a, 0.0f);
    EXPECT_EQ(clear.r, 0.0f);
    EXPECT_EQ(clear.g, 0.0f);
    EXPECT_EQ(clear.b, 0.0f);
    TQ3DrawContextClearImageMethod method = kQ3ClearMethodNone;
    Q3DrawContext_GetClearImageMethod(context.GetQ3Object(), &method);
    EXPECT_EQ(method, kQ3ClearMethodWithColor);

    // The same image with other row bytes changes nothing.
    context.SetImage(pixels.data(), 800);
    // With the same image address the call changes nothing at all, so new row bytes for an
    // unchanged buffer cannot be set this way.
    Q3PixmapDrawContext_GetPixmap(context.GetQ3Object(), &pixmap);
    EXPECT_EQ(pixmap.rowBytes, 400u);
    // Another image takes its row bytes; 0 keeps them.
    std::vector<std::uint32_t> wider(200 * 50);
    // 200 pixels of 4 bytes fill exactly these 800 bytes.
    context.SetImage(wider.data(), 800);
    Q3PixmapDrawContext_GetPixmap(context.GetQ3Object(), &pixmap);
    EXPECT_EQ(pixmap.image, wider.data());
    EXPECT_EQ(pixmap.rowBytes, 800u);
    // What is kept is the context's current 800, not the 400 it was built with. A caller going
    // back to a buffer of another width has to pass its row bytes.
    context.SetImage(pixels.data(), 0);
    Q3PixmapDrawContext_GetPixmap(context.GetQ3Object(), &pixmap);
    EXPECT_EQ(pixmap.image, pixels.data());
    EXPECT_EQ(pixmap.rowBytes, 800u);
    // A null image is ignored, together with the row bytes that come with it.
    context.SetImage(nullptr, 400);
    Q3PixmapDrawContext_GetPixmap(context.GetQ3Object(), &pixmap);
    EXPECT_EQ(pixmap.image, pixels.data());

    // This setting reaches both the stored data and the live draw context, unlike the colour
    // below.
    context.SetClearWithColor(false);
    EXPECT_EQ(context.GetData().clearImageMethod, kQ3ClearMethodNone);
    Q3DrawContext_GetClearImageMethod(context.GetQ3Object(), &method);
    EXPECT_EQ(method, kQ3ClearMethodNone);
    // The arguments run red, green, blue, alpha, whereas TQ3ColorARGB stores alpha first. The
    // colour goes to the live context, so GetData is no way to read back the current one.
    context.SetClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    Q3DrawContext_GetClearImageColor(context.GetQ3Object(), &clear);
    EXPECT_EQ(clear.a, 1.0f);
    EXPECT_EQ(clear.r, 0.25f);
    EXPECT_EQ(clear.b, 0.75f);
    EXPECT_EQ(context.GetData().clearImageColor.a, 0.0f) << "the data keeps its colour";
    // The area is given as its minimum corner and then its maximum corner, each as x and y.
    const TQ3Area pane{{10.0f, 5.0f}, {60.0f, 45.0f}};
    context.SetPane(&pane);
    TQ3Area back{};
    context.GetPane(&back);
    EXPECT_EQ(back.max.x, 60.0f);
}

TEST_F(Viewer, AWideBufferKeepsItsRowBytes) {
    // 40000 bytes per row does not fit 16 signed bits.
    std::vector<std::uint32_t> pixels(10000 * 2);
    // 40000 is above 32767 and would turn into -25536 in a signed 16-bit field.
    DPixmapDrawContext context(pixels.data(), 10000, 2, 40000);
    TQ3Pixmap pixmap{};
    ASSERT_EQ(Q3PixmapDrawContext_GetPixmap(context.GetQ3Object(), &pixmap), kQ3Success);
    EXPECT_EQ(pixmap.rowBytes, 40000u);
}

TEST_F(Viewer, ABufferWithShortRowsIsRefused) {
    std::vector<std::uint32_t> pixels(100 * 50);
    // A row needs at least 100 * 4 = 400 bytes, so 399 is the largest value that is too small.
    EXPECT_EQ(ThrownCode([&] { DPixmapDrawContext(pixels.data(), 100, 50, 399); }), kFailNil);
    EXPECT_EQ(ThrownCode([&] { DPixmapDrawContext(nullptr, 100, 50, 400); }), kFailNil);
    // 0x40000000 * 4 is 2 to the power of 32, which wraps to 0 in 32 bits. Row bytes of 0 would
    // then look long enough, so the check has to be made in a wider type or by division.
    EXPECT_EQ(ThrownCode([&] { DPixmapDrawContext(pixels.data(), 0x40000000u, 1, 0); }), kFailNil)
        << "width x 4 past 32 bits";
    // A width of 0 needs 0 bytes and so meets the row length rule; the refusal comes from the 3D
    // system making no object, reported with the same code.
    EXPECT_EQ(ThrownCode([&] { DPixmapDrawContext(pixels.data(), 0, 50, 400); }), kFailNil)
        << "a pixmap the 3D system does not make";
    Q3Error_Get(nullptr);
}

TEST_F(Viewer, MatricesComeFromTheCameraWithoutKeepingIt) {
    ViewerRig rig(100, 50);
    TQ3Matrix4x4 worldToView{};
    rig.viewer.GetWorldToViewMatrix(&worldToView);
    // The camera stands at z = 30 and looks at the origin, so world points move by -30 in z and
    // are not turned.
    EXPECT_FLOAT_EQ(worldToView.value[3][2], -30.0f);
    EXPECT_FLOAT_EQ(worldToView.value[0][0], 1.0f);
    TQ3Matrix4x4 viewToFrustum{};
    rig.viewer.GetViewToFrustumMatrix(&viewToFrustum);
    // Aspect 2, field of view 1 radian across the height, the shorter side.
    EXPECT_NEAR(viewToFrustum.value[0][0], 0.5 / std::tan(0.5), 1e-5);
    EXPECT_NEAR(viewToFrustum.value[1][1], 1.0 / std::tan(0.5), 1e-5);
    TQ3Matrix4x4 window{};
    // The window matrix can be had only while a pass is running. The two matrices above come from
    // the camera and need no pass.
    EXPECT_EQ(ThrownCode([&] { rig.viewer.GetFrustumToWindowMatrix(&window); }), kFailQ3Status)
        << "outside a pass";

    DViewerObject bare;
    EXPECT_EQ(ThrownCode([&] { bare.GetWorldToViewMatrix(&worldToView); }), kFailQ3Status)
        << "no camera";
}

TEST_F(Viewer, APickAfterAPickIDStyleReportsTheIdentifier) {
    ViewerRig rig(100, 50);
    DPickIDStyle pickID(4711);
    // The box runs from -1 to 1 on each axis, so it surrounds the origin, which the camera looks
    // at. The pick point (50, 25) is the middle of the window and hits it.
    DScopedReference box(NewBox({-1.0f, -1.0f, -1.0f}, 2.0f, 2.0f, 2.0f));
    TQ3WindowPointPickData data{};
    // The detail mask has to name the pick ID, since a pick keeps only the details asked for. The
    // final 0 asks for all hits.
    data.data = {kQ3PickSortNearToFar, kQ3PickDetailMaskPickID, 0};
    data.point = {50.0f, 25.0f};
    data.vertexTolerance = data.edgeTolerance = 2.0f;
    DScopedReference pick(Q3WindowPointPick_New(&data));
    const TQ3ViewObject view = rig.viewer.GetQ3Object();
    ASSERT_EQ(Q3View_StartPicking(view, pick.Get()), kQ3Success);
    do {
        // A style applies to what is submitted after it, so it goes before the box. Both are
        // submitted again in each round, because a retraversal starts the scene from the
        // beginning.
        pickID.Submit(&rig.viewer);
        Q3Geometry_Submit(box.Get(), view);
    } while (Q3View_EndPicking(view) == kQ3ViewStatusRetraverse);
    TQ3Uns32 hits = 0;
    Q3Pick_GetNumHits(pick.Get(), &hits);
    ASSERT_EQ(hits, 1u);
    TQ3Uns32 id = 0;
    ASSERT_EQ(Q3Pick_GetPickDetailData(pick.Get(), 0, kQ3PickDetailMaskPickID, &id), kQ3Success);
    EXPECT_EQ(id, 4711u);
}

TEST_F(Viewer, ViewerStyleSubmitsInsideAPassOnly) {
    ViewerRig rig(16, 8);
    DViewerStyle style;
    TQ3InterpolationStyle interpolation = kQ3InterpolationStyleNone;
    // The variable starts at None, so Vertex must have come from the style itself.
    style.Interpolation().Get(interpolation);
    EXPECT_EQ(interpolation, kQ3InterpolationStyleVertex);
    // No pass has been started yet, so the view refuses the submission and the wrapper turns that
    // into an exception. Code that submits styles must do so between start and end of a pass.
    EXPECT_EQ(ThrownCode([&] { style.Submit(&rig.viewer); }), kFailQ3Status);
    const TQ3ViewObject view = rig.viewer.GetQ3Object();
    ASSERT_EQ(Q3View_StartRendering(view), kQ3Success);
    do {
        EXPECT_EQ(ThrownCode([&] { style.Submit(&rig.viewer); }), 0);
        TQ3SubdivisionStyleData subdivision{};
        // The state has to be read inside the loop, after Submit, since it belongs to the running
        // pass. Starting from zeros, the two counts of 20 can only come from the style.
        Q3View_GetSubdivisionStyleState(view, &subdivision);
        EXPECT_EQ(subdivision.method, kQ3SubdivisionMethodConstant);
        EXPECT_EQ(subdivision.c1, 20.0f);
        EXPECT_EQ(subdivision.c2, 20.0f);
    } while (Q3View_EndRendering(view) == kQ3ViewStatusRetraverse);
}

// Written by RecordIdle and read by the test: each pair is one report as (current, completed), and
// refuse selects the answer given. The view passes back its address, so the record must live as
// long as the method is set.
struct IdleCalls {
    std::vector<std::pair<TQ3Uns32, TQ3Uns32>> calls;
    bool refuse = false;
};

TQ3Status RecordIdle(TQ3ViewObject, const void* data, TQ3Uns32 current, TQ3Uns32 completed) {
    // The callback type takes const data. Casting that away is allowed because the record it
    // points to is a non-const local of the test.
    auto* record = static_cast<IdleCalls*>(const_cast<void*>(data));
    record->calls.emplace_back(current, completed);
    return record->refuse ? kQ3Failure : kQ3Success;
}

// The method set through the wrapper hears the renderer's progress with its
// data; refusing cancels the pass; a null method stops the reports.
TEST_F(Viewer, TheIdleProgressMethodHearsTheRendererAndCanCancel) {
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        ViewerRig rig(16, 8);
        IdleCalls idle;
        idle.refuse = refuse;
        rig.viewer.SetIdleProgressMethod(RecordIdle, &idle);
        const TQ3ViewObject view = rig.viewer.GetQ3Object();
        ASSERT_EQ(Q3View_StartRendering(view), kQ3Success);
        // Plays the renderer's part and reports step 2 of 7. The method's refusal comes back as
        // the result, which is how a renderer learns that it should stop.
        EXPECT_EQ(Q3XView_IdleProgress(view, 2, 7), refuse ? kQ3Failure : kQ3Success);
        // After a refusal the pass ends as cancelled and not as done, and it asks for no further
        // traversal.
        EXPECT_EQ(Q3View_EndRendering(view), refuse ? kQ3ViewStatusCancelled : kQ3ViewStatusDone);
        ASSERT_EQ(idle.calls.size(), 1u);
        EXPECT_EQ(idle.calls[0], std::make_pair(TQ3Uns32(2), TQ3Uns32(7)));

        // idle is destroyed before rig at the end of the round, so unsetting the method also keeps
        // the view from holding an address that is no longer valid.
        rig.viewer.SetIdleProgressMethod(nullptr, nullptr);
        ASSERT_EQ(Q3View_StartRendering(view), kQ3Success);
        EXPECT_EQ(Q3XView_IdleProgress(view, 3, 7), kQ3Success);
        EXPECT_EQ(Q3View_EndRendering(view), kQ3ViewStatusDone);
        // Still the one report from the first pass: the second pass ran to its end without calling
        // RecordIdle.
        EXPECT_EQ(idle.calls.size(), 1u);
    }
}

TEST_F(Viewer, StylesStartWithTheirDefaultsAndAnswerWhatWasSet) {
    DBackfacingStyle backfacing;
    // Starts at a value other than the expected default, so a Get that wrote nothing would fail.
    // The variables for the other styles are set up alike.
    TQ3BackfacingStyle b = kQ3BackfacingStyleFlip;
    backfacing.Get(b);
    EXPECT_EQ(b, kQ3BackfacingStyleBoth);
    backfacing.Set(kQ3BackfacingStyleRemove);
    backfacing.Get(b);
    EXPECT_EQ(b, kQ3BackfacingStyleRemove);

    DSubdivisionStyle subdivision;
    TQ3SubdivisionStyleData s{};
    subdivision.GetData(s);
    EXPECT_EQ(s.method, kQ3SubdivisionMethodConstant);
    EXPECT_EQ(s.c1, 20.0f);
    EXPECT_EQ(s.c2, 20.0f);
    EXPECT_EQ(ThrownCode([&] {
                  // The second count, 4, is valid, so the refusal is due to the 0 alone.
                  subdivision.SetData({kQ3SubdivisionMethodConstant, 0.0f, 4.0f});
              }),
              kFailQ3Status)
        << "a count below 1";

    DReceiveShadowsStyle shadows;
    TQ3Boolean receives = kQ3False;
    shadows.Get(receives);
    EXPECT_EQ(receives, kQ3True);
    DFillStyle fill;
    TQ3FillStyle f = kQ3FillStylePoints;
    fill.Get(f);
    EXPECT_EQ(f, kQ3FillStyleFilled);
    fill.Set(kQ3FillStyleEdges);
    fill.Get(f);
    EXPECT_EQ(f, kQ3FillStyleEdges);
    DOrientationStyle orientation;
    TQ3OrientationStyle o = kQ3OrientationStyleClockwise;
    orientation.Get(o);
    EXPECT_EQ(o, kQ3OrientationStyleCounterClockwise);

    DScopedReference set(Q3AttributeSet_New());
    // The highlight style is built on an attribute set and has no default, so the set has to exist
    // first.
    DHighlightStyle highlight(set.Get());
    EXPECT_EQ(Q3Style_GetType(highlight.GetQ3Object()), kQ3StyleTypeHighlight);

    DNullIllumination unlit;
    DLambertIllumination lambert;
    DPhongIllumination phong;
    EXPECT_EQ(Q3IlluminationShader_GetType(unlit.GetQ3Object()), kQ3IlluminationTypeNULL);
    EXPECT_EQ(Q3IlluminationShader_GetType(lambert.GetQ3Object()), kQ3IlluminationTypeLambert);
    EXPECT_EQ(Q3IlluminationShader_GetType(phong.GetQ3Object()), kQ3IlluminationTypePhong);
    Q3Error_Get(nullptr);
}

TEST(ViewerWithoutTheSystem, WrappersThatCannotBeMadeThrow) {
    // The 3D system is closed: nothing can be made.
    EXPECT_EQ(ThrownCode([] { DViewerObject viewer; }), kFailQ3Status);
    EXPECT_EQ(ThrownCode([] { DBackfacingStyle style; }), kFailNil);
    EXPECT_EQ(ThrownCode([] { DPhongIllumination shader; }), kFailNil);
    // A texture shader makes no shader, so it is made even now, holds none
    // and submits nothing.
    DTextureShader texture;
    EXPECT_EQ(texture.GetQ3Object(), nullptr);
    // With no shader held there is nothing to submit, so even a null view causes no failure. The
    // cast gives the null pointer the type of a view object and so settles which Submit is meant.
    EXPECT_EQ(ThrownCode([&] { texture.Submit(static_cast<TQ3ViewObject>(nullptr)); }), 0);
    Q3Error_Get(nullptr);
}

} // namespace
