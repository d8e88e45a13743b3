// Draw contexts over Win32 device contexts, headless: the region the
// renderer sees, the pane, double buffering, and a lit box drawn into a
// child window.
#include "box_window.h"
#include "q3_test_support.h"

#include "win32/win_headless.h"

namespace {

constexpr uint32_t kClear = 0x000C143Fu; // (0.05, 0.08, 0.25) x 255, truncated, as 0x00RRGGBB

class Win32DrawContextTest : public Q3Test {
protected:
    void TearDown() override {
        EXPECT_EQ(w32::headless::LiveWindows(), 0u) << "a window was left alive";
        w32::headless::Reset();
        Q3Test::TearDown();
    }
    static uint32_t Pixel(HDC dc, int x, int y) {
        W32Pixels p{};
        EXPECT_TRUE(W32GetDCPixels(dc, &p));
        return static_cast<const uint32_t *>(p.bits)[size_t(y) * size_t(p.rowBytes / 4) + size_t(x)];
    }
};

TEST_F(Win32DrawContextTest, TheRegionIsTheClientAreaInRgb32AndTheTypeIsItsOwn) {
    BoxWindow w;
    ASSERT_NE(w.drawContext, nullptr);
    EXPECT_EQ(Q3DrawContext_GetType(w.drawContext), TQ3ObjectType(kQ3DrawContextTypeWin32DC));
    EXPECT_NE(Q3DrawContext_GetType(w.drawContext), TQ3ObjectType(kQ3DrawContextTypePixmap));
    HDC got = nullptr;
    EXPECT_EQ(Q3Win32DCDrawContext_GetDC(w.drawContext, &got), kQ3Success);
    EXPECT_EQ(got, w.dc);
    TQ3XDrawRegion region = nullptr;
    ASSERT_EQ(Q3XDrawContext_GetDrawRegion(w.drawContext, &region), kQ3Success);
    TQ3XDrawRegion next = region;
    EXPECT_EQ(Q3XDrawRegion_GetNextRegion(region, &next), kQ3Success);
    EXPECT_EQ(next, nullptr) << "one region";
    TQ3XDrawRegionDescriptor *d = nullptr;
    ASSERT_EQ(Q3XDrawRegion_Start(region, kQ3XDrawRegionServicesClearFlag, &d), kQ3Success);
    EXPECT_EQ(d->pixelType, kQ3XDevicePixelTypeRGB32);
    EXPECT_EQ(d->width, TQ3Uns32(BoxWindow::kChildWidth));
    EXPECT_EQ(d->height, TQ3Uns32(BoxWindow::kChildHeight));
    EXPECT_EQ(Pixel(w.dc, 0, 0), 0x00FFFFFFu) << "double buffered: the back image is cleared, not the window";
    EXPECT_EQ(Q3XDrawRegion_End(region), kQ3Success);
    EXPECT_EQ(Pixel(w.dc, 0, 0), kClear) << "shown at the end of the frame";

    TQ3Win32DCDrawContextData bad{};
    bad.hdc = reinterpret_cast<HDC>(&bad);
    EXPECT_EQ(Q3Win32DCDrawContext_New(&bad), nullptr);
    Q3Error_Get(nullptr);
}

TEST_F(Win32DrawContextTest, TheInteractiveRendererDrawsALitBoxIntoTheChildWindow) {
    BoxWindow w;
    ASSERT_TRUE(w.Render());
    const int cx = BoxWindow::kChildWidth / 2, cy = BoxWindow::kChildHeight / 2;
    EXPECT_EQ(Pixel(w.dc, 0, 0), kClear);
    EXPECT_EQ(Pixel(w.dc, BoxWindow::kChildWidth - 1, BoxWindow::kChildHeight - 1), kClear);
    uint32_t centre = Pixel(w.dc, cx, cy);
    EXPECT_NE(centre, kClear) << "the box covers the centre";
    // three faces at three brightnesses: the lit orange material shows more
    // red than blue everywhere on it
    int boxPixels = 0;
    std::vector<uint32_t> shades;
    for (int y = 0; y < BoxWindow::kChildHeight; ++y)
        for (int x = 0; x < BoxWindow::kChildWidth; ++x) {
            uint32_t p = Pixel(w.dc, x, y);
            if (p == kClear)
                continue;
            ++boxPixels;
            EXPECT_GT((p >> 16) & 0xFF, p & 0xFF) << x << "," << y;
            if (std::find(shades.begin(), shades.end(), p) == shades.end() && shades.size() < 8)
                shades.push_back(p);
        }
    EXPECT_GT(boxPixels, 1500);
    EXPECT_LT(boxPixels, BoxWindow::kChildWidth * BoxWindow::kChildHeight / 2);
    EXPECT_GE(shades.size(), 3u) << "faces lit differently";

    // the top window shows the child's pixels at the child's place
    std::vector<DWORD> composed(size_t(BoxWindow::kWidth) * BoxWindow::kHeight);
    ASSERT_TRUE(W32ComposeWindow(w.top, composed.data(), BoxWindow::kWidth, BoxWindow::kHeight));
    EXPECT_EQ(composed[size_t(BoxWindow::kChildY + cy) * BoxWindow::kWidth + BoxWindow::kChildX + cx], centre);
    EXPECT_EQ(composed[0], 0x00C0C0C0u) << "the top window's button-face background";
}

TEST_F(Win32DrawContextTest, APaneInClientCoordinatesIsTheOnlyPartDrawnWithOrWithoutDoubleBuffering) {
    for (TQ3Boolean doubleBuffer : {kQ3True, kQ3False}) {
        SCOPED_TRACE(doubleBuffer);
        BoxWindow w;
        ASSERT_EQ(Q3DrawContext_SetDoubleBufferState(w.drawContext, doubleBuffer), kQ3Success);
        TQ3Area pane{{40, 30}, {120, 90}};
        ASSERT_EQ(Q3DrawContext_SetPane(w.drawContext, &pane), kQ3Success);
        PatBlt(w.dc, 0, 0, BoxWindow::kChildWidth, BoxWindow::kChildHeight, WHITENESS);
        ASSERT_TRUE(w.Render());
        EXPECT_EQ(Pixel(w.dc, 39, 30), 0x00FFFFFFu);
        EXPECT_EQ(Pixel(w.dc, 40, 29), 0x00FFFFFFu);
        EXPECT_EQ(Pixel(w.dc, 120, 89), 0x00FFFFFFu);
        EXPECT_EQ(Pixel(w.dc, 40, 30), kClear);
        EXPECT_EQ(Pixel(w.dc, 119, 89), kClear);
        EXPECT_NE(Pixel(w.dc, 80, 60), kClear) << "the box, centred in the pane";
        EXPECT_NE(Pixel(w.dc, 80, 60), 0x00FFFFFFu);
    }
}

} // namespace
