// GDI mapping modes: the logical-to-device transformation, drawing through
// it (fills, lines, polygons, blits, DIB stretches, pixels, clip boxes) and
// the place a window is offered before it moves (WM_WINDOWPOSCHANGING).
#include "user_test_support.h"

#include <cstring>
#include <vector>

namespace {

using user_test::UserTest;

// A 32-bit memory context of the given size, black, freed at the end.
class MappingTest : public UserTest {
protected:
    // Contexts go first because a bitmap still selected into a context cannot be deleted. Memory
    // never selects the old bitmap back, so deleting the context is what lets go of each bitmap.
    void TearDown() override {
        for (HDC dc : contexts)
            DeleteDC(dc);
        for (HGDIOBJ o : bitmaps)
            DeleteObject(o);
        UserTest::TearDown();
    }
    // The negative height makes the section top-down, and 32-bit rows need no padding, so pixels[y
    // * width + x] is device pixel (x, y) counted from the top left. The pointer handed back
    // belongs to the bitmap and is valid only until TearDown deletes it.
    HDC Memory(int width, int height, uint32_t **pixels = nullptr) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void *bits = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_NE(b, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, b);
        contexts.push_back(dc);
        bitmaps.push_back(b);
        if (pixels)
            *pixels = static_cast<uint32_t *>(bits);
        return dc;
    }
    // The device pixels that are not black, as a picture of '#' and '.'.
    static std::string Picture(const uint32_t *pixels, int width, int height) {
        std::string out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                out += pixels[y * width + x] ? '#' : '.';
            out += '\n';
        }
        return out;
    }
    // A context scaling logical units by (sx, sy) / 1 through MM_ANISOTROPIC.
    static void Scale(HDC dc, int windowX, int windowY, int viewportX, int viewportY) {
        // SetMapMode answers the previous mode, so this also requires a context still in MM_TEXT,
        // and Scale works once per context. The mode has to come first, since extents set in
        // MM_TEXT are ignored.
        ASSERT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
        ASSERT_TRUE(SetWindowExtEx(dc, windowX, windowY, nullptr));
        ASSERT_TRUE(SetViewportExtEx(dc, viewportX, viewportY, nullptr));
    }
    std::vector<HDC> contexts;
    std::vector<HGDIOBJ> bitmaps;
};

// Each axis follows device = (logical - window origin) * viewport extent / window extent +
// viewport origin. With y turned up, logical 4 gives 4 * -20 / 10 + 100 = 92. In the picture case
// 101 * 320 / 640 is 50.5 and 99 * 240 / 480 is 49.5, and the expected 51 and 50 show that halves
// round up.
TEST_F(MappingTest, PointsMapThroughOriginsAndExtentsBothWays) {
    HDC dc = Memory(4, 4);
    const struct {
        const char *what;
        int mode;
        POINT windowOrg, viewportOrg;
        SIZE windowExt, viewportExt;
        POINT logical, device;
    } cases[] = {
        {"text mode is the identity", MM_TEXT, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {7, -3}, {7, -3}},
        {"origins shift", MM_TEXT, {10, 20}, {1, 2}, {1, 1}, {1, 1}, {15, 25}, {6, 7}},
        {"picture 640 x 480 in a 320 x 240 client",
         MM_ANISOTROPIC,
         {0, 0},
         {0, 0},
         {640, 480},
         {320, 240},
         {101, 99},
         {51, 50}},
        {"y turned up", MM_ANISOTROPIC, {0, 0}, {0, 100}, {10, 10}, {20, -20}, {3, 4}, {6, 92}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one context, so each sets the mode and both origins again. The mode
        // precedes the extents because MM_TEXT would drop them.
        SetMapMode(dc, c.mode);
        SetWindowOrgEx(dc, c.windowOrg.x, c.windowOrg.y, nullptr);
        SetViewportOrgEx(dc, c.viewportOrg.x, c.viewportOrg.y, nullptr);
        SetWindowExtEx(dc, c.windowExt.cx, c.windowExt.cy, nullptr);
        SetViewportExtEx(dc, c.viewportExt.cx, c.viewportExt.cy, nullptr);
        POINT p = c.logical;
        ASSERT_TRUE(LPtoDP(dc, &p, 1));
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
        ASSERT_TRUE(DPtoLP(dc, &p, 1));
        // The way back may miss by one unit, because rounding to a device pixel loses the
        // fraction: 101 became 51, which maps back to 102.
        EXPECT_NEAR(p.x, c.logical.x, 1);
        EXPECT_NEAR(p.y, c.logical.y, 1);
    }
}

TEST_F(MappingTest, ExtentsBelongToTheScalableModesAndFixedModesFollowTheScreen) {
    HDC dc = Memory(4, 4);
    SIZE size{};
    // The call reports success although nothing changes; the extent read back is still 1.
    EXPECT_TRUE(SetWindowExtEx(dc, 50, 50, nullptr)) << "ignored in MM_TEXT";
    GetWindowExtEx(dc, &size);
    EXPECT_EQ(size.cx, 1);
    EXPECT_EQ(SetMapMode(dc, 99), 0) << "unknown mode";
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);

    SetMapMode(dc, MM_ANISOTROPIC);
    EXPECT_FALSE(SetViewportExtEx(dc, 0, 10, nullptr)) << "a zero extent";
    // The last argument receives the extent being replaced, here the 1 that the earlier ignored
    // call left in place.
    EXPECT_TRUE(SetWindowExtEx(dc, 200, 100, &size));
    EXPECT_EQ(size.cx, 1) << "the previous extent";

    // MM_LOMETRIC: tenths of a millimetre, y up; the screen is 96 pixels per inch.
    SetMapMode(dc, MM_LOMETRIC);
    // 254 tenths of a millimetre are 25.4 mm, one inch, hence 96 pixels. The y axis points up in
    // this mode, so -254 lies below the origin and gives a positive device y.
    POINT p{254, -254}; // one inch right, one inch down
    LPtoDP(dc, &p, 1);
    EXPECT_NEAR(p.x, 96, 1);
    EXPECT_NEAR(p.y, 96, 1);

    // MM_ISOTROPIC keeps the smaller scale on both axes.
    SetMapMode(dc, MM_ISOTROPIC);
    // The window extent is set before the viewport extent, since the viewport is fitted against
    // it. The scales asked for are 400 / 100 = 4 and 200 / 100 = 2; the smaller wins, so the
    // viewport width shrinks from 400 to 200.
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 400, 200, nullptr);
    GetViewportExtEx(dc, &size);
    EXPECT_EQ(size.cx, 200);
    EXPECT_EQ(size.cy, 200);
}

TEST_F(MappingTest, FillsLinesAndPolygonsTakeLogicalCoordinates) {
    uint32_t *pixels = nullptr;
    HDC dc = Memory(8, 6, &pixels);
    Scale(dc, 4, 3, 8, 6); // each logical unit two pixels square
    // Doubled, this is device (2, 2) to (6, 4). Right and bottom edges are left out, so columns 2
    // to 5 and rows 2 and 3 turn white.
    RECT r{1, 1, 3, 2};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(Picture(pixels, 8, 6),
              "........\n"
              "........\n"
              "..####..\n"
              "..####..\n"
              "........\n"
              "........\n");
    // The clearing rectangle is logical too: 4 x 3 units cover all 8 x 6 pixels.
    PatBlt(dc, 0, 0, 4, 3, BLACKNESS);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 3, 0); // device (0, 0) to (6, 0), the last pixel left out
    EXPECT_EQ(Picture(pixels, 8, 1), "######..\n");
    PatBlt(dc, 0, 0, 4, 3, BLACKNESS);
    // Without a pen only the interior is drawn, with the white brush a new context starts with. An
    // outline would reach the right and bottom edges and spoil the picture.
    SelectObject(dc, GetStockObject(NULL_PEN));
    const POINT square[4] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    Polygon(dc, square, 4); // device (2, 2) to (6, 6)
    EXPECT_EQ(Picture(pixels, 8, 6),
              "........\n"
              "........\n"
              "..####..\n"
              "..####..\n"
              "..####..\n"
              "..####..\n");
    EXPECT_EQ(SetPixel(dc, 3, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
    // A COLORREF keeps red in its lowest byte, while a 32-bit DIB pixel is 0x00RRGGBB, so the same
    // red reads as 0x000000FF through GetPixel and 0x00FF0000 in memory.
    EXPECT_EQ(pixels[6], 0x00FF0000u) << "logical (3, 0) is device (6, 0)";
    EXPECT_EQ(GetPixel(dc, 3, 0), RGB(255, 0, 0));

    HRGN clip = CreateRectRgn(2, 2, 6, 4); // device pixels
    SelectClipRgn(dc, clip);
    // SelectClipRgn works with a copy of the region, so the handle can be deleted at once while
    // the clipping stays in force.
    DeleteObject(clip);
    RECT box{};
    // The region was given in device pixels and is not mapped on the way in, but the box is mapped
    // on the way out: (2, 2) to (6, 4) halves to (1, 1) to (3, 2).
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 3);
    EXPECT_EQ(box.bottom, 2) << "the clip box is logical";
}

TEST_F(MappingTest, BlitsAndDibStretchesScaleToTheMappedRectangle) {
    uint32_t *source = nullptr, *target = nullptr;
    HDC from = Memory(2, 2, &source);
    // Top row red and green, bottom row blue and white: four different colours, so a swapped row
    // or column shows.
    source[0] = 0xFF0000u, source[1] = 0x00FF00u, source[2] = 0x0000FFu, source[3] = 0xFFFFFFu;
    HDC to = Memory(4, 4, &target);
    Scale(to, 2, 2, 4, 4);
    // The size is in the target's logical units. 2 x 2 units are 4 x 4 pixels there but 2 x 2
    // pixels in the unscaled source, so each source pixel becomes a 2 x 2 block.
    ASSERT_TRUE(BitBlt(to, 0, 0, 2, 2, from, 0, 0, SRCCOPY));
    const uint32_t doubled[16] = {0xFF0000u, 0xFF0000u, 0x00FF00u, 0x00FF00u, 0xFF0000u, 0xFF0000u,
                                  0x00FF00u, 0x00FF00u, 0x0000FFu, 0x0000FFu, 0xFFFFFFu, 0xFFFFFFu,
                                  0x0000FFu, 0x0000FFu, 0xFFFFFFu, 0xFFFFFFu};
    EXPECT_EQ(std::memcmp(target, doubled, sizeof doubled), 0);

    // Shrinking takes every other pixel; a viewport turned upside down
    // turns the picture.
    std::memcpy(target, doubled, sizeof doubled);
    // From here on source points at the pixels of the new small context, no longer at those of the
    // first one.
    HDC small = Memory(2, 2, &source);
    SetMapMode(small, MM_ANISOTROPIC);
    SetWindowExtEx(small, 2, 2, nullptr);
    // With extent -2 and origin 2, logical y 0 lands on device 2 and logical y 2 on device 0. The
    // target rectangle therefore runs upwards and the bottom source row, blue and white, is stored
    // first.
    SetViewportExtEx(small, 2, -2, nullptr);
    SetViewportOrgEx(small, 0, 2, nullptr);
    ASSERT_TRUE(BitBlt(small, 0, 0, 2, 2, to, 0, 0, SRCCOPY)) << "4 x 4 source pixels through the source's mapping";
    EXPECT_EQ(source[0], 0x0000FFu);
    EXPECT_EQ(source[1], 0xFFFFFFu);
    EXPECT_EQ(source[2], 0xFF0000u);
    EXPECT_EQ(source[3], 0x00FF00u);

    // One DIB row of two pixels drawn at logical row 1 covers device rows 2 and 3.
    PatBlt(to, 0, 0, 2, 2, BLACKNESS);
    const uint32_t row[2] = {0x123456u, 0x654321u};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // The answer is the number of source rows read, 1, not the two device rows written.
    EXPECT_EQ(StretchDIBits(to, 0, 1, 2, 1, 0, 0, 2, 1, row, &info, DIB_RGB_COLORS, SRCCOPY), 1);
    const uint32_t expected[16] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0x123456u, 0x123456u, 0x654321u, 0x654321u, 0x123456u, 0x123456u, 0x654321u, 0x654321u};
    EXPECT_EQ(std::memcmp(target, expected, sizeof expected), 0);
}

// A window that answers WM_GETMINMAXINFO and, when asked, halves every
// width it is offered.
struct Offers {
    bool halve = false;
    // Counts the WM_WINDOWPOSCHANGING messages received since the last reset.
    int changing = 0;
};
// Shared by the test and OfferedProc, which has no other link to it. The test resets it before
// use, so no count or flag carries over.
Offers offers;

LRESULT OfferedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING) {
        // lParam points at the sender's own structure, so a changed width is what the sender goes
        // on with. The message still continues to DefWindowProcA below.
        ++offers.changing;
        if (offers.halve)
            reinterpret_cast<WINDOWPOS *>(lParam)->cx /= 2;
    }
    if (message == WM_GETMINMAXINFO) {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        info->ptMinTrackSize = POINT{50, 40};
        info->ptMaxTrackSize = POINT{300, 200};
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(MappingTest, AWindowIsOfferedItsNewPlaceAndKeptWithinItsTrackingSizes) {
    offers = Offers{};
    WNDCLASSA cls{};
    cls.lpfnWndProc = OfferedProc;
    cls.lpszClassName = "Offered";
    ASSERT_NE(RegisterClassA(&cls), 0);
    HWND sizable =
        CreateWindowExA(0, "Offered", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "Offered", "", WS_CHILD, 0, 0, 10, 10, sizable, nullptr, nullptr, nullptr);
    // Each row gives the size asked for, extra flags and the size expected. In the halving row 240
    // becomes 120, inside the limits of 50 to 300. With SWP_NOSENDCHANGING the procedure never
    // sees the offer, so 240 stays although halve is set.
    const struct {
        const char *what;
        HWND hwnd;
        bool halve;
        int width, height;
        UINT flags;
        int expectWidth, expectHeight;
    } cases[] = {
        {"too large: the tracking maximum", sizable, false, 1000, 1000, 0, 300, 200},
        {"too small: the tracking minimum", sizable, false, 1, 1, 0, 50, 40},
        {"the procedure changes the place", sizable, true, 240, 100, 0, 120, 100},
        {"not asked", sizable, true, 240, 100, SWP_NOSENDCHANGING, 240, 100},
        {"a child is not held to tracking sizes", child, false, 1000, 1000, 0, 1000, 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        offers.halve = c.halve;
        // SWP_NOMOVE makes the two zero coordinates meaningless; only the size is applied.
        ASSERT_TRUE(SetWindowPos(c.hwnd, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER | c.flags));
        RECT r{};
        GetWindowRect(c.hwnd, &r);
        EXPECT_EQ(r.right - r.left, c.expectWidth);
        EXPECT_EQ(r.bottom - r.top, c.expectHeight);
    }
    // Clears the count left by the cases above and switches halving off, so that the count
    // afterwards is MoveWindow's alone.
    offers = Offers{};
    MoveWindow(sizable, 0, 0, 120, 80, TRUE);
    EXPECT_EQ(offers.changing, 1) << "MoveWindow offers the place too";
    // Destroying the parent destroys the child with it. Both must be gone before the class can be
    // unregistered.
    DestroyWindow(sizable);
    UnregisterClassA("Offered", nullptr);
}

} // namespace
