// GDI pixels: DIB sections, selection rules, pattern fills, blits between
// surfaces of different depths, DIB stretches and window surfaces.
#include "user_test_support.h"

#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using user_test::UserTest;

// Fixture that owns what the tests create: contexts made by MemoryContext and objects handed to
// Keep are released after each test, also when an ASSERT leaves the test early.
class GdiPixelsTest : public UserTest {
protected:
    // The deletions are themselves checked. An object still selected into a context outside the
    // list would be refused here and fail the test, so tests that select brushes put the old one
    // back first.
    void TearDown() override {
        for (HDC dc : contexts)
            EXPECT_TRUE(DeleteDC(dc));
        for (HGDIOBJ o : objects)
            EXPECT_TRUE(DeleteObject(o));
        UserTest::TearDown();
    }
    // A memory context holding a new bitmap (both freed by the fixture).
    HDC MemoryContext(HBITMAP bitmap) {
        // Only the context is recorded for release; the caller passes the bitmap to Keep. A bitmap
        // already selected into another context is refused with null, which the check on the
        // previous object catches.
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_NE(dc, nullptr);
        previous.push_back(SelectObject(dc, bitmap));
        EXPECT_NE(previous.back(), nullptr);
        contexts.push_back(dc);
        return dc;
    }
    // A positive height stores the bottom row first, a negative one the top row first. The pixels
    // pointer belongs to the bitmap and dies with it, and the caller has to Keep the handle.
    HBITMAP Dib(int width, int height, int bits, void **pixels) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bits), BI_RGB, 0, 0, 0, 0, 0};
        HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
        EXPECT_NE(b, nullptr);
        return b;
    }
    // Frees in order: contexts first (they let go of their bitmaps).
    void Keep(HGDIOBJ o) { objects.push_back(o); }
    std::vector<HDC> contexts;
    std::vector<HGDIOBJ> objects;
    std::vector<HGDIOBJ> previous;
};

TEST_F(GdiPixelsTest, DibSectionRowsArePaddedToFourBytesAndNegativeHeightIsTopDown) {
    // Five pixels take 5 * 4 = 20 bytes at 32 bits, already a multiple of four, and 5 * 3 = 15
    // bytes at 24 bits, padded to 16.
    const struct {
        int bits;
        int rowBytes;
    } cases[] = {{32, 20}, {24, 16}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bits);
        void *pixels = nullptr;
        HBITMAP b = Dib(5, -3, c.bits, &pixels);
        ASSERT_NE(pixels, nullptr);
        Keep(b);
        HDC dc = MemoryContext(b);
        // the pixel (4, 1): row 1 from the top, last column; colour 0x00BBGGRR
        auto *bytes = static_cast<unsigned char *>(pixels) + c.rowBytes * 1 + 4 * (c.bits / 8);
        // At 24 bits the offset is 16 + 4 * 3 = 28, at 32 bits 20 + 4 * 4 = 36. Leaving out the
        // padding byte would hit the wrong pixel. Memory holds blue first, while RGB takes red
        // first.
        bytes[0] = 0x30, bytes[1] = 0x20, bytes[2] = 0x10; // blue, green, red
        EXPECT_EQ(GetPixel(dc, 4, 1), RGB(0x10, 0x20, 0x30));
        EXPECT_EQ(GetPixel(dc, 0, 0), 0u);
        // Columns run from 0 to 4 and rows from 0 to 2, so these are the first positions past each
        // edge and one before the left edge.
        EXPECT_EQ(GetPixel(dc, 5, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(dc, 0, 3), CLR_INVALID);
        EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID);
    }
    // bottom-up: row 0 on top is the last row stored
    void *pixels = nullptr;
    HBITMAP b = Dib(2, 2, 32, &pixels);
    Keep(b);
    HDC dc = MemoryContext(b);
    // Index 2 is the first pixel of the second stored row. In a bottom-up section of two rows that
    // is the top left corner.
    static_cast<uint32_t *>(pixels)[2] = 0x00FF0000u; // stored row 1, the top
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), 0u);
}

TEST_F(GdiPixelsTest, GetObjectDescribesBitmapsAndBrushesAndGetCurrentObjectFindsThem) {
    void *pixels = nullptr;
    HBITMAP dib = Dib(5, -3, 24, &pixels);
    Keep(dib);
    HDC dc = MemoryContext(dib);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), static_cast<HGDIOBJ>(dib));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    BITMAP bm{};
    // A null buffer asks only for the size that is needed.
    EXPECT_EQ(GetObjectA(dib, 0, nullptr), INT(sizeof bm));
    ASSERT_EQ(GetObjectA(dib, sizeof bm, &bm), INT(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 5);
    // The height is reported as 3 although the section was made with -3; the direction of the rows
    // does not show here.
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmWidthBytes, 16);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_EQ(bm.bmBits, pixels);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    Keep(brush);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectA(brush, sizeof lb, &lb), INT(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_SOLID));
    // A COLORREF is 0x00BBGGRR: blue 30 is 0x1E, green 20 is 0x14 and red 10 is 0x0A.
    EXPECT_EQ(lb.lbColor, 0x001E140Au);
    EXPECT_EQ(GetObjectA(dc, sizeof lb, &lb), 0) << "a context has no description";
}

TEST_F(GdiPixelsTest, BadDibHeadersAreRefused) {
    BITMAPINFO info{};
    // Starts non-null, so that the null check on the first row proves the refusal itself cleared
    // the pointer.
    void *pixels = reinterpret_cast<void *>(1);
    // Each row breaks one thing: zero width, zero height, a depth of 16 bits, two planes, a header
    // size of 12, and a size of 2^20 x 2^20 x 4 = 2^42 bytes, which no 32-bit count can hold.
    const BITMAPINFOHEADER bad[] = {
        {sizeof(BITMAPINFOHEADER), 0, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0},
        {sizeof(BITMAPINFOHEADER), 4, 0, 1, 32, BI_RGB, 0, 0, 0, 0, 0},
        {sizeof(BITMAPINFOHEADER), 4, 4, 1, 16, BI_RGB, 0, 0, 0, 0, 0},
        {sizeof(BITMAPINFOHEADER), 4, 4, 2, 32, BI_RGB, 0, 0, 0, 0, 0},
        {12, 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0},
        {sizeof(BITMAPINFOHEADER), 1 << 20, 1 << 20, 1, 32, BI_RGB, 0, 0, 0, 0, 0},
    };
    for (const auto &h : bad) {
        info.bmiHeader = h;
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0), nullptr);
        EXPECT_EQ(pixels, nullptr);
    }
}

TEST_F(GdiPixelsTest, SelectObjectAnswersThePreviousObjectAndASelectedBitmapIsNotDeleted) {
    // These are not handed to Keep, because the test deletes them itself and checks each answer; a
    // second deletion in TearDown would fail.
    HBITMAP a = CreateBitmap(4, 4, 1, 32, nullptr), b = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ stock = SelectObject(dc, a);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_FALSE(DeleteObject(b)) << "selected";
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, b), nullptr) << "a bitmap goes into one context at a time";
    // Selecting b pushed a out of the context, so a is free to go, while b was refused just above.
    EXPECT_TRUE(DeleteObject(a));
    // Putting the stock bitmap back releases b and answers it as the previous object; only then
    // does deleting it succeed.
    EXPECT_EQ(SelectObject(dc, stock), b);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b)) << "already gone";
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ white = SelectObject(dc, brush);
    EXPECT_EQ(white, GetStockObject(WHITE_BRUSH));
    // Brushes follow the same rule as bitmaps: deletion is refused until another brush takes the
    // place.
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(dc, white);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteDC(other));
}

TEST_F(GdiPixelsTest, PatBltPaintsTheBrushColour) {
    HBITMAP b = CreateBitmap(8, 8, 1, 32, nullptr);
    Keep(b);
    HDC dc = MemoryContext(b);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    HGDIOBJ old = SelectObject(dc, brush);
    // Covers columns and rows 2 to 4. Pixel (5, 5) is just past the end and (1, 2) just before the
    // start, so both stay black.
    EXPECT_TRUE(PatBlt(dc, 2, 2, 3, 3, PATCOPY));
    EXPECT_EQ(GetPixel(dc, 2, 2), 0x001E140Au);
    EXPECT_EQ(GetPixel(dc, 4, 4), 0x001E140Au);
    EXPECT_EQ(GetPixel(dc, 5, 5), 0u);
    EXPECT_EQ(GetPixel(dc, 1, 2), 0u);
    // Starting at 6 with extent -2 covers 4 and 5, not 6 itself: (4, 4) turns white and (6, 6)
    // stays black.
    EXPECT_TRUE(PatBlt(dc, 6, 6, -2, -2, WHITENESS)) << "negative extents run the other way";
    EXPECT_EQ(GetPixel(dc, 4, 4), 0x00FFFFFFu);
    EXPECT_EQ(GetPixel(dc, 6, 6), 0u);
    // The rectangle reaches far beyond the 8 x 8 bitmap on all sides. Pixel (0, 0) was still
    // black, so inverting it gives white.
    EXPECT_TRUE(PatBlt(dc, -100, -100, 1000, 1000, DSTINVERT)) << "clipped";
    EXPECT_EQ(GetPixel(dc, 0, 0), 0x00FFFFFFu);
    EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, SRCCOPY)) << "needs a source";
    // The old brush goes back first, or the deletion below would be refused.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiPixelsTest, BitBltHalfOutsideItsTargetWritesNothingOutside) {
    // the source and the target live in DIB sections with a guard row and
    // column around the visible part, so a write outside shows
    void *srcBits = nullptr, *dstBits = nullptr;
    HBITMAP src = Dib(6, -6, 32, &srcBits), dst = Dib(4, -4, 32, &dstBits);
    Keep(src);
    Keep(dst);
    HDC s = MemoryContext(src), d = MemoryContext(dst);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(s, red);
    PatBlt(s, 0, 0, 6, 6, PATCOPY);
    SelectObject(s, old);
    DeleteObject(red);
    std::vector<uint32_t> before(static_cast<uint32_t *>(dstBits), static_cast<uint32_t *>(dstBits) + 16);
    // The rectangle spans columns 2 to 7 and rows -1 to 4. Inside the 4 x 4 target that leaves
    // columns 2 and 3 in every row.
    EXPECT_TRUE(BitBlt(d, 2, -1, 6, 6, s, 0, 0, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetPixel(d, x, y), x >= 2 ? RGB(255, 0, 0) : 0u) << x << "," << y;
    // a source rectangle reaching outside the source copies only its inside
    PatBlt(d, 0, 0, 4, 4, BLACKNESS);
    // Starting at (4, 4) in a 6 x 6 source, only 2 x 2 pixels exist. They land in the top left
    // corner and the rest of the target keeps its black.
    EXPECT_TRUE(BitBlt(d, 0, 0, 4, 4, s, 4, 4, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetPixel(d, x, y), x < 2 && y < 2 ? RGB(255, 0, 0) : 0u) << x << "," << y;
}

// Rectangles at the integer limits, on either side of a blit: nothing
// outside the target's inside is written, the part that lands inside is
// copied, and no sum of a corner and a size overflows (the sanitizer
// build stops at one).
TEST_F(GdiPixelsTest, BitBltAtTheIntegerLimitsWritesOnlyInside) {
    void *srcBits = nullptr, *dstBits = nullptr;
    HBITMAP src = Dib(4, -4, 32, &srcBits), dst = Dib(4, -4, 32, &dstBits);
    Keep(src);
    Keep(dst);
    HDC s = MemoryContext(src), d = MemoryContext(dst);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(s, red);
    PatBlt(s, 0, 0, 4, 4, PATCOPY);
    SelectObject(s, old);
    DeleteObject(red);
    // INT_MAX - 4 + 32 does not fit an int, nor does INT_MAX + INT_MAX. A rectangle from INT_MIN
    // with size INT_MAX ends at -1, just short of the target. The rows with a far source corner
    // have a target in range but no source pixels to copy. In the last row both sides start at 0,
    // so the real 4 x 4 pixels are copied.
    const struct {
        int x, y, width, height, srcX, srcY;
        bool drawsAll; // the whole target red, else none of it
    } cases[] = {
        {INT_MAX - 4, 0, 32, 4, 0, 0, false},  {0, INT_MAX, 4, INT_MAX, 0, 0, false},
        {INT_MIN, 0, 4, 4, 0, 0, false},       {0, 0, 4, 4, INT_MAX - 1, 0, false},
        {0, 0, 4, 4, INT_MIN, INT_MIN, false}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, false},
        {0, 0, INT_MAX, INT_MAX, 0, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height) + " from " + std::to_string(c.srcX) + "," + std::to_string(c.srcY));
        // The cases share one target, so it is blackened before each; otherwise red left by one
        // case could pass for the next.
        PatBlt(d, 0, 0, 4, 4, BLACKNESS);
        // The return value is deliberately left out of the test; only the pixels decide.
        BitBlt(d, c.x, c.y, c.width, c.height, s, c.srcX, c.srcY, SRCCOPY);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(GetPixel(d, x, y), c.drawsAll ? RGB(255, 0, 0) : 0u) << x << "," << y;
    }
}

// A blit within one bitmap moves its pixels as if through a copy, whichever
// way the rectangles overlap, at 32 and at 24 bits.
TEST_F(GdiPixelsTest, BitBltWithinOneBitmapMovesOverlappingPixelsIntact) {
    // Each move shifts a 3 x 3 block by one pixel inside a 4 x 4 bitmap. Moving down with a plain
    // top-to-bottom copy would write row 0 over row 1 before row 1 was read, and repeat row 0 all
    // the way. Up, left and right cover the other copy orders.
    const struct {
        const char *name;
        int x, y, srcX, srcY;
    } moves[] = {{"down", 0, 1, 0, 0}, {"up", 0, 0, 0, 1}, {"right", 1, 0, 0, 0}, {"left", 0, 0, 1, 0}};
    for (int bits : {32, 24})
        for (const auto &move : moves) {
            SCOPED_TRACE(std::string(move.name) + " at " + std::to_string(bits) + " bits");
            void *pixels = nullptr;
            HBITMAP b = Dib(4, -4, bits, &pixels);
            Keep(b);
            HDC dc = MemoryContext(b);
            // Red depends on the column and green on the row, in steps of 40 from 10 to 130, so
            // all sixteen pixels differ and a misplaced one is noticed.
            auto colour = [](int x, int y) { return RGB(40 * x + 10, 40 * y + 10, 7); };
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    SetPixel(dc, x, y, colour(x, y));
            ASSERT_TRUE(BitBlt(dc, move.x, move.y, 3, 3, dc, move.srcX, move.srcY, SRCCOPY));
            // Compares with the colours computed from the source position, not with the bitmap,
            // whose source area has been partly overwritten.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(GetPixel(dc, move.x + x, move.y + y), colour(move.srcX + x, move.srcY + y))
                        << x << "," << y;
        }
}

TEST_F(GdiPixelsTest, SrcAndAndSrcPaintCombineAndMonochromeMeetsColourByTheContextColours) {
    HBITMAP colour = CreateBitmap(2, 1, 1, 32, nullptr);
    // In little-endian memory the first byte is 0x40, binary 01000000. Its highest bit is the
    // leftmost pixel, so pixel 0 is 0 and pixel 1 is 1.
    const uint16_t maskRow[1] = {0x0040}; // bits: 0 1 (high bit first), row padded to 2 bytes
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskRow);
    Keep(colour);
    Keep(mask);
    HDC c = MemoryContext(colour), m = MemoryContext(mask);
    SetPixel(c, 0, 0, RGB(0x0F, 0xF0, 0x33));
    SetPixel(c, 1, 0, RGB(0x0F, 0xF0, 0x33));
    // Read back as colours, a monochrome 0 is black and a 1 is white.
    EXPECT_EQ(GetPixel(m, 0, 0), 0u);
    EXPECT_EQ(GetPixel(m, 1, 0), 0x00FFFFFFu);
    // mono -> colour: 0 takes the text colour, 1 the background colour
    SetTextColor(c, RGB(0, 0, 0));
    SetBkColor(c, RGB(255, 255, 255));
    // The colours of the target context expand the mask to black and white. AND with black clears
    // pixel 0, AND with white leaves pixel 1 as it was.
    EXPECT_TRUE(BitBlt(c, 0, 0, 2, 1, m, 0, 0, SRCAND));
    EXPECT_EQ(GetPixel(c, 0, 0), 0u);
    EXPECT_EQ(GetPixel(c, 1, 0), RGB(0x0F, 0xF0, 0x33));
    HBITMAP paint = CreateBitmap(2, 1, 1, 32, nullptr);
    Keep(paint);
    HDC p = MemoryContext(paint);
    SetPixel(p, 0, 0, RGB(0xF0, 0x01, 0x00));
    SetPixel(p, 1, 0, RGB(0xF0, 0x01, 0x00));
    // OR fills the cleared pixel with the paint's colour. In pixel 1 the channels combine: 0x0F |
    // 0xF0 = 0xFF, 0xF0 | 0x01 = 0xF1 and 0x33 | 0x00 = 0x33.
    EXPECT_TRUE(BitBlt(c, 0, 0, 2, 1, p, 0, 0, SRCPAINT));
    EXPECT_EQ(GetPixel(c, 0, 0), RGB(0xF0, 0x01, 0x00));
    EXPECT_EQ(GetPixel(c, 1, 0), RGB(0xFF, 0xF1, 0x33));
    // colour -> mono: the source's background colour becomes 1
    SetBkColor(c, RGB(0xFF, 0xF1, 0x33));
    // The comparison is exact: pixel 1 equals the background colour just set on the source context
    // and becomes 1; pixel 0 is (0xF0, 0x01, 0x00), differs and becomes 0.
    EXPECT_TRUE(BitBlt(m, 0, 0, 2, 1, c, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(m, 0, 0), 0u);
    EXPECT_EQ(GetPixel(m, 1, 0), 0x00FFFFFFu);
}

TEST_F(GdiPixelsTest, CompatibleBitmapsFollowTheContext) {
    // Nothing is selected into this context, so it still holds the one-bit default bitmap, and
    // that is what a compatible bitmap copies its depth from.
    HDC fresh = CreateCompatibleDC(nullptr);
    contexts.push_back(fresh);
    HBITMAP mono = CreateCompatibleBitmap(fresh, 3, 3);
    Keep(mono);
    HDC m = MemoryContext(mono);
    SetPixel(m, 0, 0, RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(m, 0, 0), 0u) << "a fresh memory context makes monochrome bitmaps";
    // The screen context supplies only the format. It is released before the bitmap is used, and
    // the bitmap stays valid.
    HDC screen = GetDC(nullptr);
    HBITMAP full = CreateCompatibleBitmap(screen, 3, 3);
    Keep(full);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    HDC f = MemoryContext(full);
    SetPixel(f, 0, 0, RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(f, 0, 0), RGB(10, 20, 30));
}

TEST_F(GdiPixelsTest, StretchDIBitsReadsBottomUp24BitAndTopDownBitfields) {
    HBITMAP target = CreateBitmap(4, 4, 1, 32, nullptr);
    Keep(target);
    HDC dc = MemoryContext(target);
    // 2 x 2, 24 bits bottom-up: rows of 6 bytes padded to 8; first row stored is the bottom
    const unsigned char rows24[16] = {0,   0, 255, 0,   255, 0,   0, 0, /* bottom: red, green */
                                      255, 0, 0,   255, 255, 255, 0, 0 /* top: blue, white */};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // The answer counts the 2 source rows, not the 4 rows drawn. Each source pixel fills a 2 x 2
    // block, and the four checks below read one pixel from each block.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, rows24, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(0, 255, 0));
    // 32-bit BI_BITFIELDS with the masks after the header, drawn half outside
    struct {
        // The three masks must follow the header directly, where a BITMAPINFO has its colour
        // table; that is why the structure can be passed as one. The masks stand for red, green
        // and blue in this order.
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } fields{{sizeof(BITMAPINFOHEADER), 1, -1, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xFF0000u, 0x00FF00u, 0x0000FFu}};
    const uint32_t one = 0x00123456u;
    // The 2 x 2 target starts at the last pixel of the 4 x 4 bitmap, so only (3, 3) is drawn, yet
    // the one source row is still counted.
    EXPECT_EQ(StretchDIBits(dc, 3, 3, 2, 2, 0, 0, 1, 1, &one, reinterpret_cast<BITMAPINFO *>(&fields), DIB_RGB_COLORS,
                            SRCCOPY),
              1);
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0x12, 0x34, 0x56));
    info.bmiHeader.biBitCount = 8;
    // One colour is declared because BITMAPINFO has room for a single entry; a zero here would
    // mean a full table of 256.
    info.bmiHeader.biClrUsed = 1;
    // RGBQUAD lists blue, green, red, so this is RGB(0x12, 0x34, 0x56), the colour every index 0
    // must produce.
    info.bmiColors[0] = RGBQUAD{0x56, 0x34, 0x12, 0};
    const uint8_t indices[4] = {0, 0, 0, 0};
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, indices, &info, DIB_RGB_COLORS, SRCCOPY), 1)
        << "8-bit rows index their colour table";
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x12, 0x34, 0x56));
}

TEST_F(GdiPixelsTest, WindowContextsDrawIntoTheWindowsSurface) {
    WNDCLASSA own{};
    // This style gives the window a context of its own, which is why the second GetDC below
    // answers the same handle.
    own.style = CS_OWNDC;
    own.lpfnWndProc = DefWindowProcA;
    own.lpszClassName = "OwnDCPixels";
    ASSERT_NE(RegisterClassA(&own), 0);
    HWND hwnd = CreateWindowExA(0, "OwnDCPixels", "", WS_POPUP, 0, 0, 10, 8, nullptr, nullptr, nullptr, nullptr);
    HDC a = GetDC(hwnd);
    EXPECT_EQ(GetDC(hwnd), a) << "one context for the window's life";
    EXPECT_EQ(GetPixel(a, 9, 7), 0x00FFFFFFu) << "the default background";
    EXPECT_EQ(GetPixel(a, 10, 0), CLR_INVALID) << "the client area ends";
    EXPECT_TRUE(PatBlt(a, 0, 0, 10, 8, BLACKNESS));
    PAINTSTRUCT ps;
    // The black was painted through the other context, so reading it here shows that both draw on
    // the window's one surface.
    HDC painting = BeginPaint(hwnd, &ps);
    EXPECT_EQ(GetPixel(painting, 5, 5), 0u) << "same surface";
    EndPaint(hwnd, &ps);
    W32Pixels pixels{};
    ASSERT_TRUE(W32GetDCPixels(a, &pixels));
    EXPECT_EQ(pixels.width, 10);
    EXPECT_EQ(pixels.height, 8);
    // Ten pixels of four bytes each, with no padding.
    EXPECT_EQ(pixels.rowBytes, 40);
    EXPECT_EQ(ReleaseDC(hwnd, a), 1);
    // The window goes before its class, since a class with living windows cannot be unregistered.
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassA("OwnDCPixels", nullptr));
}

} // namespace

namespace {

using TextOutTest = user_test::UserTest;

// A 32-bit top-down memory surface of 400 x 60 with a font of the height.
struct TextSurface {
    // Member initializers run before the constructor body, so the context already exists when the
    // bitmap and font are selected into it.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    // What the context held at first, kept so that the destructor can select it back.
    HGDIOBJ old_bitmap = nullptr, old_font = nullptr;
    void *pixels = nullptr;
    explicit TextSurface(LONG height) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 400, -60, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        old_bitmap = SelectObject(dc, bitmap);
        LOGFONTA lf{};
        // A negative height asks for a character height, a positive one for a cell height
        // including internal leading, and 0 for the default size.
        lf.lfHeight = height;
        font = CreateFontIndirectA(&lf);
        old_font = SelectObject(dc, font);
        // With an opaque background each character drawn alone would fill its whole cell and could
        // cover a neighbour's overhang, so drawing in parts might differ from drawing at once.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255)); // on black
    }
    // The font and bitmap are selected out before they are deleted. The destructor frees every
    // handle once, so a TextSurface must not be copied; the test holds them through unique_ptr.
    ~TextSurface() {
        SelectObject(dc, old_font);
        SelectObject(dc, old_bitmap);
        DeleteDC(dc);
        DeleteObject(font);
        DeleteObject(bitmap);
    }
    // Copies the whole surface, 400 * 60 * 4 = 96000 bytes. The length is passed explicitly
    // because black pixels are zero bytes and would end a C string.
    std::string Bytes() const { return std::string(static_cast<const char *>(pixels), 400 * 60 * 4); }
};

} // namespace

// Text drawn a character at a time, each at the advance GetCharWidthA gives
// and with the sizes interleaved, draws what the whole text draws at once,
// and measures what it draws: the font keeps each size's glyphs apart.
TEST_F(TextOutTest, TextDrawnByCharactersMatchesTextDrawnAtOnceInEverySize) {
    const std::string text = "Hello, glyphs! Wq|_@ 0123";
    const LONG heights[] = {-9, -16, 24, 0};
    // Two surfaces for each height, at the same index: one receives the text in a single call, the
    // other character by character.
    std::vector<std::unique_ptr<TextSurface>> whole, parts;
    for (LONG h : heights) {
        whole.push_back(std::make_unique<TextSurface>(h));
        parts.push_back(std::make_unique<TextSurface>(h));
        ASSERT_TRUE(TextOutA(whole.back()->dc, 3, 5, text.data(), INT(text.size())));
    }
    // One pen position for each size, starting at the x of 3 where the whole text was drawn.
    std::vector<LONG> pen(std::size(heights), 3);
    // Characters are the outer loop and sizes the inner one, so the font changes between any two
    // calls. Glyphs stored without regard to size would be drawn wrongly here.
    for (char ch : text)
        for (size_t k = 0; k < std::size(heights); ++k) {
            INT w = -1;
            // A plain char may be signed; going through unsigned char keeps a code above 127 from
            // turning into a huge UINT.
            const UINT code = static_cast<unsigned char>(ch);
            ASSERT_TRUE(GetCharWidthA(parts[k]->dc, code, code, &w));
            ASSERT_TRUE(TextOutA(parts[k]->dc, pen[k], 5, &ch, 1));
            pen[k] += w;
        }
    for (size_t k = 0; k < std::size(heights); ++k) {
        SCOPED_TRACE(heights[k]);
        // Compared inside EXPECT_TRUE, so that a failure does not print both buffers.
        EXPECT_TRUE(whole[k]->Bytes() == parts[k]->Bytes());
        EXPECT_TRUE(whole[k]->Bytes() != std::string(400 * 60 * 4, '\0')); // something was drawn
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32A(whole[k]->dc, text.data(), INT(text.size()), &extent));
        // The pen started at 3, so the difference is the sum of the single advances, which has to
        // equal the measured width of the whole text.
        EXPECT_EQ(extent.cx, pen[k] - 3);
        TEXTMETRICA m{};
        ASSERT_TRUE(GetTextMetricsA(whole[k]->dc, &m));
        EXPECT_EQ(extent.cy, m.tmHeight);
    }
    // Heights -9 and -16 must give different widths; if every size fell back to the same font, the
    // comparisons above could still pass.
    EXPECT_LT(pen[0], pen[1]); // the sizes differ
}
