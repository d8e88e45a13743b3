// Window views, 3D views, offscreen buffers and the scene's view-matrix loop.
#include <gtest/gtest.h>

#include "BoxView.h"
#include "Q3FrameworkTest.h"
#include "WindowRig.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/DDCDrawContext.h"
#include "framework/DPixmapDrawContext.h"
#include "framework/DViewerObject.h"
#include "framework/VCViewMatrix.h"
#include "framework/WGWorld.h"

namespace {

class ViewTest : public Q3ElementsTest {};

TEST_F(ViewTest, OffscreenRowsArePaddedToFourBytesAndMustFitSixteenBits) {
    WindowRig rig(40, 30);
    // 5 pixels of 4 bytes make 20. At 24 bits 15 bytes are padded to 16. 8191 * 4 = 32764 still
    // fits below 32767, but 8192 * 4 = 32768 does not and gives -1.
    EXPECT_EQ(WGWorld::RowBytesFor(5, 32), 20);
    EXPECT_EQ(WGWorld::RowBytesFor(5, 24), 16);
    EXPECT_EQ(WGWorld::RowBytesFor(8191, 32), 32764);
    EXPECT_EQ(WGWorld::RowBytesFor(8192, 32), -1);
    // The rectangle lists top, left, bottom, right, so this one is 5 wide and 3 high.
    const PIRect five{0, 0, 3, 5};
    KGWorld world32(five, 32, rig.child);
    EXPECT_EQ(world32.GetRowBytes(), 20);
    EXPECT_EQ(world32.GetWidth(), 5);
    EXPECT_EQ(world32.GetHeight(), 3);
    EXPECT_NE(world32.GetBaseAddress(), nullptr);
    KGWorld world24(five, 24, nullptr);
    EXPECT_EQ(world24.GetRowBytes(), 16);
    // The -1 that RowBytesFor gives for this width becomes an exception here, so a KGWorld that
    // exists has a usable row length.
    EXPECT_EQ(ThrownCode([&] { KGWorld wide(PIRect{0, 0, 1, 8192}, 32, rig.child); }), kFailNil);
    // A rectangle without height is refused with the same code.
    EXPECT_EQ(ThrownCode([&] { KGWorld empty(PIRect{0, 0, 0, 5}, 32, rig.child); }), kFailNil);
}

TEST_F(ViewTest, APixmapContextDescribesTheOffscreenBuffer) {
    WindowRig rig(40, 30);
    KGWorld world(PIRect{0, 0, 50, 100}, 32, rig.child);
    // Image, size and row bytes are taken from the buffer. The context goes on pointing at its
    // pixels, so the buffer is declared first and outlives it.
    DPixmapDrawContext context(&world);
    TQ3Pixmap pixmap{};
    ASSERT_EQ(Q3PixmapDrawContext_GetPixmap(context.GetQ3Object(), &pixmap), kQ3Success);
    EXPECT_EQ(pixmap.image, world.GetBaseAddress());
    EXPECT_EQ(pixmap.width, 100u);
    EXPECT_EQ(pixmap.height, 50u);
    EXPECT_EQ(pixmap.rowBytes, 400u);
    EXPECT_EQ(pixmap.pixelSize, 32u);
    EXPECT_EQ(context.GetData().clearImageColor.a, 0.0f);
}

TEST_F(ViewTest, AWindowViewMovesAndResizesInItsParent) {
    WindowRig rig(200, 150);
    WView view;
    RECT frame{1, 2, 3, 4};
    // The answer is true although there is no window and the frame was not filled, so the result
    // alone does not tell a caller that the numbers are valid.
    EXPECT_TRUE(view.CalcLocalFrame(frame));
    EXPECT_EQ(frame.left, 1) << "no window: untouched";
    EXPECT_EQ(frame.bottom, 4);
    view.SetWindow(rig.child);
    EXPECT_TRUE(view.CalcLocalFrame(frame));
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, 200);
    EXPECT_EQ(frame.bottom, 150);
    // A move by nothing must leave the child in place. This would fail if the view mixed up screen
    // and parent coordinates when reading its position.
    view.MoveBy(0, 0, true);
    RECT r = rig.ChildInParent();
    EXPECT_EQ(r.left, WindowRig::kChildX);
    EXPECT_EQ(r.top, WindowRig::kChildY);
    // Moves are relative to the current place, while ResizeTo sets absolute sizes and keeps the
    // top left corner.
    view.MoveBy(5, -7, false);
    view.ResizeTo(120, 80, false);
    r = rig.ChildInParent();
    EXPECT_EQ(r.left, WindowRig::kChildX + 5);
    EXPECT_EQ(r.top, WindowRig::kChildY - 7);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 80);
}

TEST_F(ViewTest, A3DViewDrawsALitBoxIntoItsWindow) {
    WindowRig rig(200, 150);
    BoxView view(rig.child);
    view.SetUp();
    // SetUp gives the camera the proportions of the window, here 4 to 3; otherwise the picture
    // would be stretched.
    EXPECT_NEAR(view.GetCamera()->GetAspectRatio(), 200.0f / 150.0f, 1e-6f);
    view.Refresh(false);
    EXPECT_EQ(view.passes, 1);
    EXPECT_TRUE(view.IsReady());
    EXPECT_EQ(rig.Pixel(0, 0), 0xFFFFFFu) << "cleared to the context's white";
    EXPECT_EQ(rig.Pixel(199, 149), 0xFFFFFFu);
    const std::uint32_t centre = rig.Pixel(100, 75);
    // The cast cuts off the fraction, so the comparison below allows one step either way. A grey
    // must show the same value in all three colour bytes.
    const int expected = static_cast<int>(kFrontFaceGrey * 255.0f);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((centre >> shift) & 0xFF), expected, 1) << std::hex << centre;
}

TEST_F(ViewTest, ARedrawDuringADrawAndAnyDrawAfterAFailureDoNothing) {
    WindowRig rig(60, 40);
    BoxView view(rig.child);
    view.SetUp();
    // The callback asks for a draw from inside a draw. Without a guard each pass would start
    // another and never end.
    view.duringPass = [&] { view.Draw(); };
    view.Draw();
    EXPECT_EQ(view.passes, 1) << "the nested redraw was dropped";
    EXPECT_FALSE(view.IsDrawing());

    // A failure inside the pass must leave Draw as an exception, yet still clear the drawing flag
    // on the way out. The view also stops being ready, which blocks later draws.
    view.duringPass = [] { ThrowFailure(kFailNil); };
    EXPECT_EQ(ThrownCode([&] { view.Draw(); }), kFailNil);
    EXPECT_FALSE(view.IsReady());
    EXPECT_FALSE(view.IsDrawing());
    view.duringPass = nullptr;
    view.Draw();
    // One pass from the first draw and one from the draw that failed; the last call added none.
    EXPECT_EQ(view.passes, 2) << "a failed view stays blank";
}

TEST_F(ViewTest, TheCurrentViewIsClearedWhenItGoes) {
    WindowRig rig(60, 40);
    {
        BoxView view(rig.child);
        // The current view is kept as a bare pointer, so a view that is destroyed has to remove
        // itself or the pointer would dangle.
        K3DView::SetCurrent(&view);
        EXPECT_EQ(K3DView::GetCurrent(), &view);
    }
    EXPECT_EQ(K3DView::GetCurrent(), nullptr);
    BoxView kept(rig.child);
    K3DView::SetCurrent(&kept);
    { BoxView other(rig.child); }
    // A view going away must compare itself with the current one before clearing it.
    EXPECT_EQ(K3DView::GetCurrent(), &kept) << "another view going leaves it current";
    K3DView::SetCurrent(nullptr);
}

// A 3D view whose scene lies under a translation by (5, 0, 0).
class ShiftedView : public BoxView {
public:
    using BoxView::BoxView;
    // Starts from the identity because setting the translation leaves the other entries as they
    // are.
    void GetViewTransform(KMatrix4x4& out) override {
        out.SetIdentity();
        out.SetTranslation(5.0f, 0.0f, 0.0f);
    }
};

TEST_F(ViewTest, TheSceneViewMatrixAppliesTheViewTransformAndThePlainFormsDoNot) {
    WindowRig rig(200, 150);
    ShiftedView view(rig.child);
    view.SetUp();
    VCViewMatrix matrix;
    matrix.SetViewer(&view);
    KVector3D origin(0.0f, 0.0f, 0.0f, 1.0f);
    matrix.WorldToView(origin);
    KVector3D five(5.0f, 0.0f, 0.0f, 1.0f);
    // The qualified name calls the base class's version, which knows no view transform. It
    // therefore gets the point the transform would have made, (0, 0, 0) moved to (5, 0, 0), and
    // both routes must meet.
    matrix.DGetViewMatrixLoop::WorldToView(five);
    EXPECT_FLOAT_EQ(origin.x, five.x);
    EXPECT_FLOAT_EQ(origin.y, five.y);
    EXPECT_FLOAT_EQ(origin.z, five.z);
    EXPECT_FLOAT_EQ(origin.x, 5.0f) << "the camera sits on the z axis";

    KVector3D plain(0.0f, 0.0f, 0.0f, 1.0f);
    matrix.WorldToViewPlain(plain);
    EXPECT_FLOAT_EQ(plain.x, 0.0f);
    // Only the camera's shift of -30 is left, without the 5 in x.
    EXPECT_FLOAT_EQ(plain.z, -30.0f);

    // View to world removes the transform again.
    KVector3D back = origin;
    // The steps run in reverse: (5, 0, -30) goes back through the camera to (5, 0, 0) and then
    // through the transform to the origin.
    matrix.ViewToWorld(back);
    EXPECT_NEAR(back.x, 0.0f, 1e-5f);
    EXPECT_NEAR(back.z, 0.0f, 1e-5f);
}

// Every pixel of a 32-bit buffer set by f(x, y).
template <class F>
void Fill(KGWorld& world, F f) {
    for (int y = 0; y < world.GetHeight(); ++y) {
        // Steps by row bytes and not by width, since rows can carry padding. The addition is done
        // on a byte pointer, as on a 32-bit pointer it would go four times too far.
        auto* row = reinterpret_cast<std::uint32_t*>(
            reinterpret_cast<std::uint8_t*>(world.GetBaseAddress()) + y * world.GetRowBytes());
        for (int x = 0; x < world.GetWidth(); ++x) row[x] = f(x, y);
    }
}

std::uint32_t PixelOf(const KGWorld& world, int x, int y) {
    // Finds the row by bytes as Fill does, then counts x in whole 32-bit pixels. Coordinates are
    // not checked, so callers must stay within the buffer.
    return reinterpret_cast<const std::uint32_t*>(
        reinterpret_cast<const std::uint8_t*>(world.GetBaseAddress()) + y * world.GetRowBytes())[x];
}

TEST_F(ViewTest, CopyFromPutsTheOtherBufferAtItsBounds) {
    WindowRig rig(40, 30);
    KGWorld target(PIRect{0, 0, 8, 10}, 32, rig.child);
    // A buffer of 4 x 3 pixels whose bounds lie at (3, 2) - (7, 5).
    KGWorld source(PIRect{2, 3, 5, 7}, 32, rig.child);
    ASSERT_EQ(source.GetWidth(), 4);
    ASSERT_EQ(source.GetHeight(), 3);
    Fill(target, [](int, int) { return 0xFF102030u; });
    // Each source pixel holds its own position, so a shifted or flipped copy would show: column 2
    // of row 1 is 0x102.
    Fill(source, [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x); });
    EXPECT_EQ(target.CopyFrom(source), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // The right and bottom sides, 7 and 5, are outside. Target pixel (3, 2) should hold
            // source pixel (0, 0), and (6, 4) should hold (3, 2), that is 0x203.
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
            const std::uint32_t want =
                inside ? 0xFF000000u | static_cast<std::uint32_t>((y - 2) << 8 | (x - 3))
                       : 0xFF102030u;
            // The top byte is masked off on both sides, as only the three colour bytes are
            // compared.
            EXPECT_EQ(PixelOf(target, x, y) & 0xFFFFFFu, want & 0xFFFFFFu) << x << "," << y;
        }
}

// Models drawn twice their size and 1 to the right: p -> 2 p + (1, 0, 0).
class ScaledView : public BoxView {
public:
    using BoxView::BoxView;
    // With row vectors the translation in row 3 is added after the scaling and is not doubled
    // itself: x = -0.5 becomes -1 + 1 = 0.
    void GetViewTransform(KMatrix4x4& out) override {
        out.SetIdentity();
        out.Set(0, 0, 2.0f);
        out.Set(1, 1, 2.0f);
        out.Set(2, 2, 2.0f);
        out.SetTranslation(1.0f, 0.0f, 0.0f);
    }
};

TEST_F(ViewTest, UnderAViewTransformLengthsScaleAndTheSphereIsMetInModelCoordinates) {
    WindowRig rig(200, 150);
    ScaledView view(rig.child);
    view.SetUp();
    VCViewMatrix matrix;
    matrix.SetViewer(&view);
    // A length in the models' coordinates is twice as long in the view (the
    // camera adds no scale); the plain form leaves it.
    float length = 1.5f, plain = 1.5f;
    // The factor is 2, so 1.5 becomes 3. The translation has no part in it, since a length has no
    // position.
    matrix.ScaleLengthToView(length);
    matrix.ScaleLengthToViewPlain(plain);
    EXPECT_NEAR(length, 3.0f, 1e-5f);
    EXPECT_NEAR(plain, 1.5f, 1e-5f);

    // The sphere of radius 1 about (-0.5, 0, 0) is, in the camera's world,
    // the sphere of radius 2 about the origin, which the camera at
    // (0, 0, 30) sees straight through its window's centre: it meets it at
    // z = -2 and 2 there, that is at z = -1 and 1 in the models'
    // coordinates.
    KVector3D far, near;
    // Vertical first again: 75 and 100 are the middle of a window 150 high and 200 wide. Centre
    // and radius are passed in model coordinates, and the results come back in them too.
    matrix.IntersectWindowRayWithSphere(WPoint{75, 100}, KVector3D(-0.5f, 0.0f, 0.0f), 1.0f, far,
                                        near);
    // Divides by w first, so the checks hold whatever w the way back through the transform leaves.
    far.Homogenize();
    near.Homogenize();
    // Undoing the transform on (0, 0, -2) gives x = (0 - 1) / 2 = -0.5 and z = -2 / 2 = -1.
    EXPECT_NEAR(far.x, -0.5f, 1e-4f);
    EXPECT_NEAR(far.y, 0.0f, 1e-4f);
    EXPECT_NEAR(far.z, -1.0f, 1e-4f);
    EXPECT_NEAR(near.x, -0.5f, 1e-4f);
    EXPECT_NEAR(near.y, 0.0f, 1e-4f);
    EXPECT_NEAR(near.z, 1.0f, 1e-4f);
}

} // namespace
