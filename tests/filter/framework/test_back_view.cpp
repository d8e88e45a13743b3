// The back view: buffers, the background switch, compositing and the copy to
// the window, resizing with centring.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "BoxView.h"
#include "Q3FrameworkTest.h"
#include "ServiceDoubles.h"
#include "WindowRig.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/DDCDrawContext.h"
#include "framework/DPixmapDrawContext.h"
#include "framework/DViewerObject.h"
#include "framework/WGWorld.h"

namespace {

// Drives a K3DBackView inside a real child window and reads pixels back from both the window and
// the render buffer. Each test gets a fresh 200 by 100 window and view, changes size, background
// or clearing, then draws and checks which draw context is installed in the viewer. The background
// is painted in this one colour, so a pixel shows whether it came from the background, the render
// or the window's own clear. Window pixels are compared without the top byte, hence the 0xFFFFFF
// masks. The global gBackViewUsesHostBuffers is shared by all tests and is put back to 0 around
// each.
constexpr std::uint32_t kBackground = 0xFF2060A0u;

// Paints the background the way the application does: into the buffer that
// is drawn over (the background buffer, or the render buffer itself when the
// render does not clear it).
class BackView : public BoxViewOf<K3DBackView> {
public:
    using BoxViewOf::BoxViewOf;
    void DrawBackground() override {
        // Counted before the null check, so a call that finds no buffer to paint still shows in
        // the count.
        ++backgrounds;
        KGWorld* target = IsClearingWithColor() ? GetBackgroundBuffer() : GetRenderBuffer();
        if (target == nullptr) return;
        for (int y = 0; y < target->GetHeight(); ++y) {
            // Rows are found through the row bytes, which may be larger than four times the width;
            // stepping by width alone would then slant the picture.
            auto* row = reinterpret_cast<std::uint32_t*>(
                reinterpret_cast<std::uint8_t*>(target->GetBaseAddress()) +
                y * target->GetRowBytes());
            for (int x = 0; x < target->GetWidth(); ++x) row[x] = kBackground;
        }
    }
    int backgrounds = 0;
};

class BackViewTest : public Q3ElementsTest {
protected:
    // The switch is cleared before the view exists, and the window comes before the view because
    // the view is built on the rig's child window.
    void SetUp() override {
        Q3ElementsTest::SetUp();
        gBackViewUsesHostBuffers = 0;
        rig = std::make_unique<WindowRig>(200, 100);
        view = std::make_unique<BackView>(rig->child);
        view->SetUp();
    }
    // Takes things down in the reverse order: the view goes while its window still exists, and the
    // base class finishes last.
    void TearDown() override {
        view.reset();
        rig.reset();
        gBackViewUsesHostBuffers = 0;
        Q3ElementsTest::TearDown();
    }
    // Returns the viewer's current draw context for comparing identities only.
    // Q3View_GetDrawContext hands out a new reference, which is dropped at once, so the result is
    // borrowed and must not be disposed by the caller.
    TQ3DrawContextObject Installed() {
        TQ3DrawContextObject context = nullptr;
        Q3View_GetDrawContext(view->GetViewer()->GetQ3Object(), &context);
        if (context != nullptr) Q3Object_Dispose(context);
        return context;
    }
    // Reads all 32 bits of a render buffer pixel, top byte included. It checks neither the buffer
    // pointer nor the coordinates, so call it only while a render buffer exists.
    std::uint32_t RenderPixel(int x, int y) {
        const KGWorld* w = view->GetRenderBuffer();
        return reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<const std::uint8_t*>(w->GetBaseAddress()) + y * w->GetRowBytes())[x];
    }

    std::unique_ptr<WindowRig> rig;
    std::unique_ptr<BackView> view;
};

TEST_F(BackViewTest, ResizingWithCentringMovesTheWindowByHalfTheDifference) {
    // The new size comes first, then the old one. The window shrinks by 50 and 10, so its corner
    // moves right by 25 and down by 5.
    view->ResizeBuffers(150, 90, 200, 100, true);
    RECT r = rig->ChildInParent();
    EXPECT_EQ(r.left, WindowRig::kChildX + 25);
    EXPECT_EQ(r.top, WindowRig::kChildY + 5);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 90);
    ASSERT_NE(view->GetRenderBuffer(), nullptr);
    EXPECT_EQ(view->GetRenderBuffer()->GetWidth(), 150);
    EXPECT_EQ(view->GetBackgroundBuffer()->GetHeight(), 90);

    // A difference of one pixel halves to 0 in whole numbers, so the window stays where it is.
    view->ResizeBuffers(150, 90, 151, 91, true);
    r = rig->ChildInParent();
    EXPECT_EQ(r.left, WindowRig::kChildX + 25) << "moved by (0, 0)";
    EXPECT_EQ(r.top, WindowRig::kChildY + 5);
}

TEST_F(BackViewTest, AfterAResizeTheSceneIsDrawnInTheWindowsOwnFrame) {
    view->ResizeBuffers(150, 90, 200, 100, true);
    TQ3Area pane{};
    // The pane starts at 0, 0 although the window itself was moved within its parent: it is
    // measured in the window's own coordinates.
    view->GetWindowDrawContext()->GetPane(&pane);
    EXPECT_EQ(pane.min.x, 0.0f);
    EXPECT_EQ(pane.min.y, 0.0f);
    EXPECT_EQ(pane.max.x, 150.0f);
    EXPECT_EQ(pane.max.y, 90.0f);
    EXPECT_NEAR(view->GetCamera()->GetAspectRatio(), 150.0f / 90.0f, 1e-6f);
    view->Draw();
    // The window's centre is the corner of four pixels: their mean is the
    // face's shade there (a pixel's own centre lies half a pixel off, where
    // the lighting of this small box already differs by a level or two).
    int sum = 0;
    // For 150 by 90 the centre point is (75, 45), so the pixels around it are columns 74 and 75 in
    // rows 44 and 45. The low byte is enough because the face is grey.
    for (const auto& [x, y] :
         {std::pair{74, 44}, std::pair{75, 44}, std::pair{74, 45}, std::pair{75, 45}})
        sum += static_cast<int>(rig->Pixel(x, y) & 0xFF);
    EXPECT_NEAR(sum / 4.0, kFrontFaceGrey * 255.0f, 1) << "the box at the window's centre";
    // The corners lie outside the box and show the white the window is cleared to.
    EXPECT_EQ(rig->Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(rig->Pixel(149, 89), 0xFFFFFFu);
}

TEST_F(BackViewTest, AFailedResizeLeavesTheViewDrawingIntoItsWindow) {
    // Showing the background first means there are buffers and a pixmap context to lose. At four
    // bytes a pixel, 9000 pixels need 36000 bytes a row.
    view->SetShowBackground(true);
    // Rows of 9000 pixels do not fit the buffers' 16-bit row bytes.
    EXPECT_EQ(ThrownCode([&] { view->ResizeBuffers(9000, 90, 9000, 90, false); }), kFailNil);
    EXPECT_EQ(view->GetRenderBuffer(), nullptr);
    EXPECT_EQ(view->GetPixmapDrawContext(), nullptr);
    // With the pixmap context gone, the viewer must have the window's context again, or the next
    // draw would have no target.
    EXPECT_EQ(Installed(), view->GetWindowDrawContext()->GetQ3Object());
    view->Draw();
    EXPECT_EQ(view->passes, 1);
    EXPECT_TRUE(view->IsReady());
}

TEST_F(BackViewTest, ARefusedSizeLeavesTheWindowAndTheViewAsTheyWere) {
    view->ResizeBuffers(150, 90, 200, 100, true);
    const RECT before = rig->ChildInParent();
    // The pointer is kept to show that a refused size does not even reallocate the buffers.
    KGWorld* render = view->GetRenderBuffer();
    // One case is negative both ways, the other two have a single zero side, so width and height
    // are each refused on their own.
    for (const auto& size : {std::pair<std::int16_t, std::int16_t>{-5, -5}, {0, 90}, {150, 0}}) {
        SCOPED_TRACE(size.first);
        EXPECT_EQ(ThrownCode([&] { view->ResizeBuffers(size.first, size.second, 200, 100, true); }),
                  kFailNil);
        const RECT r = rig->ChildInParent();
        EXPECT_EQ(r.left, before.left);
        EXPECT_EQ(r.top, before.top);
        EXPECT_EQ(r.right, before.right);
        EXPECT_EQ(r.bottom, before.bottom);
        EXPECT_EQ(view->GetRenderBuffer(), render);
    }
    // The view still draws its box at the window's centre, and after a
    // valid resize at the new centre.
    for (const auto& [w, h] : {std::pair<std::int16_t, std::int16_t>{150, 90}, {120, 80}}) {
        SCOPED_TRACE(w);
        // The first round draws at the size left by the refused calls; only the second round
        // resizes.
        if (w != 150) view->ResizeBuffers(w, h, 200, 100, true);
        view->Draw();
        // The mean of the four pixels meeting at the window's centre.
        int sum = 0;
        // Offsets -1 and 0 pick the pixels on both sides of the centre: for 120 by 80 these are
        // columns 59 and 60 in rows 39 and 40.
        for (int dy = -1; dy <= 0; dy++)
            for (int dx = -1; dx <= 0; dx++)
                sum += static_cast<int>(rig->Pixel(w / 2 + dx, h / 2 + dy) & 0xFF);
        EXPECT_NEAR(sum / 4.0, kFrontFaceGrey * 255.0f, 1);
        EXPECT_EQ(rig->Pixel(0, 0), 0xFFFFFFu);
    }
}

TEST_F(BackViewTest, ShownBackgroundUncoveredPixelsAreTheBackgroundCoveredOnesTheRender) {
    view->SetShowBackground(true);
    ASSERT_NE(view->GetPixmapDrawContext(), nullptr);
    // While the background is shown the scene is rendered off screen, so the pixmap context has to
    // be the installed one.
    EXPECT_EQ(Installed(), view->GetPixmapDrawContext()->GetQ3Object());
    view->Draw();
    EXPECT_EQ(view->backgrounds, 1);
    EXPECT_EQ(RenderPixel(0, 0), 0u) << "the render clears to transparent black";
    // The middle of the 200 by 100 view, where the box covers the background.
    const std::uint32_t rendered = RenderPixel(100, 50);
    EXPECT_EQ(rendered >> 24, 0xFFu) << "the box is opaque";
    // The corner was rendered with a zero top byte, so the painted background shows through there,
    // while the opaque centre keeps the render's colour.
    EXPECT_EQ(rig->Pixel(0, 0), kBackground & 0xFFFFFFu);
    EXPECT_EQ(rig->Pixel(199, 99), kBackground & 0xFFFFFFu);
    EXPECT_EQ(rig->Pixel(100, 50), rendered & 0xFFFFFFu);

    view->SetShowBackground(false);
    EXPECT_EQ(Installed(), view->GetWindowDrawContext()->GetQ3Object());
}

TEST_F(BackViewTest, WithoutClearingTheRenderBufferIsCopiedUnchanged) {
    // With clearing off, DrawBackground paints the render buffer itself and the scene is drawn on
    // top, so there is nothing to combine afterwards.
    view->SetClearWithColor(false);
    view->SetShowBackground(true);
    EXPECT_EQ(view->GetPixmapDrawContext()->GetData().clearImageMethod, kQ3ClearMethodNone);
    view->Draw();
    EXPECT_EQ(RenderPixel(0, 0), kBackground) << "the render landed on the painted buffer";
    // Steps of 7 and 9 sample 15 rows by 23 columns, enough to hit both box and background without
    // reading every pixel.
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 200; x += 9)
            ASSERT_EQ(rig->Pixel(x, y), RenderPixel(x, y) & 0xFFFFFFu) << x << "," << y;
}

TEST_F(BackViewTest, ClearingTurnedOnWhileHiddenKeepsTheWindowContext) {
    view->SetShowBackground(true);
    view->SetShowBackground(false);
    // Toggling while hidden still updates the pixmap context's clear method, but must not install
    // that context, since the window is being drawn to directly.
    view->SetClearWithColor(false);
    view->SetClearWithColor(true);
    EXPECT_EQ(Installed(), view->GetWindowDrawContext()->GetQ3Object());
    EXPECT_EQ(view->GetPixmapDrawContext()->GetData().clearImageMethod, kQ3ClearMethodWithColor);
    view->SetBackgroundColor(0.0f, 0.0f, 0.0f);
    view->Draw();
    EXPECT_EQ(rig->Pixel(0, 0), 0u) << "cleared to the new black";
}

TEST_F(BackViewTest, WithTheExternalSwitchShowingStoresTheSettingOnly) {
    // Set after SetUp but before the first show, so that showing finds the switch on and creates
    // no buffers.
    gBackViewUsesHostBuffers = 1;
    view->SetShowBackground(true);
    EXPECT_TRUE(view->IsShowingBackground());
    EXPECT_EQ(view->GetRenderBuffer(), nullptr);
    EXPECT_EQ(view->GetBackgroundBuffer(), nullptr);

    view->SetClearWithColor(false);
    // With the switch on it is the resize that makes the render buffer and installs the pixmap
    // context.
    view->ResizeBuffers(120, 80, 120, 80, false);
    EXPECT_NE(view->GetRenderBuffer(), nullptr);
    EXPECT_EQ(view->GetBackgroundBuffer(), nullptr) << "the application owns the background";
    EXPECT_EQ(Installed(), view->GetPixmapDrawContext()->GetQ3Object());
    EXPECT_EQ(view->GetPixmapDrawContext()->GetData().clearImageMethod, kQ3ClearMethodNone);
    // Taken before drawing, at the centre of the 120 by 80 view where the box would appear if the
    // result were copied to the window.
    const std::uint32_t before = rig->Pixel(60, 40);
    view->Draw();
    EXPECT_EQ(view->backgrounds, 1) << "painted by the application's override";
    EXPECT_EQ(rig->Pixel(60, 40), before) << "not presented: the application shows it";
}

TEST_F(BackViewTest, TheMousePointIsTheLocalOneWhileTheBackgroundIsShown) {
    // The two entries are alternative positions of the same mouse point: the first is chosen while
    // the background is hidden, the second while it is shown.
    const WPoint points[2] = {{1, 2}, {3, 4}};
    WPoint out{};
    view->MapPoint(&out, points);
    EXPECT_EQ(out.v, 1);
    view->SetShowBackground(true);
    view->MapPoint(&out, points);
    EXPECT_EQ(out.v, 3);
}

} // namespace
