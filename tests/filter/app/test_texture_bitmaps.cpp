// The built-in textures: loadable by number from the filter's module, 128 x 128, seamless when tiled
// (the step across the wrap is no larger than the steps inside), each its
// own picture.
#include "app/resources/TextureBitmaps.h"
#include "app/window/KestrelStrings.h"
#include "win32/win_gdi_bitmaps.h"
#include "win32/win_gdi_dc.h"
#include "win32/win_gdi_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Pixels lie row by row from the top, so with a width of 128 the pixel (3, 2) is at index 2 * 128
// + 3 = 259. at() checks no bounds; a picture that failed to load stays 0 x 0 and must not be
// read.
struct Picture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Sum of the three channel differences, from 0 to 765: red to blue counts 255 + 0 + 255 = 510.
int Distance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// A failed load returns the empty picture, which the caller's size assertions then report with the
// id.
Picture Load(HINSTANCE module, int id) {
    Picture p;
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id));
    if (!bitmap) return p;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    p.width = info.bmWidth;
    p.height = info.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.pixels.push_back(GetPixel(dc, x, y));
    // A bitmap cannot be deleted while a context holds it, so the old object goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return p;
}

// Mean colour distance between column x and column x + 1 (wrapping), or
// between rows when across is false.
double MeanStep(const Picture& p, int at, bool columns) {
    const int n = columns ? p.height : p.width;
    const int size = columns ? p.width : p.height;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        // For column 127 of 128 the next one is (127 + 1) % 128 = 0, which makes that step the
        // seam between two tiles.
        const int next = (at + 1) % size;
        sum +=
            columns ? Distance(p.at(at, i), p.at(next, i)) : Distance(p.at(i, at), p.at(i, next));
    }
    return sum / n;
}

TEST(TextureBitmaps, FourSeamlessPicturesUnderTheirNumbersInTheFiltersModule) {
    HINSTANCE module = KestrelResourceModule();
    ASSERT_NE(module, nullptr);
    std::vector<Picture> pictures;
    for (int id = kFirstTextureBitmap; id < kFirstTextureBitmap + kTextureBitmapCount; ++id) {
        Picture p = Load(module, id);
        ASSERT_EQ(p.width, 128) << id;
        ASSERT_EQ(p.height, 128) << id;
        for (bool columns : {true, false}) {
            double worstInside = 0;
            // Stops at the step from 126 to 127, so the seam does not count towards the limit it
            // is measured against.
            for (int at = 0; at + 1 < 128; ++at)
                worstInside = std::max(worstInside, MeanStep(p, at, columns));
            EXPECT_LE(MeanStep(p, 127, columns), worstInside)
                << id << (columns ? " columns" : " rows");
        }
        pictures.push_back(std::move(p));
    }
    for (std::size_t a = 0; a < pictures.size(); ++a)
        for (std::size_t b = a + 1; b < pictures.size(); ++b) {
            double differ = 0;
            for (std::size_t i = 0; i < pictures[a].pixels.size(); ++i)
                differ += Distance(pictures[a].pixels[i], pictures[b].pixels[i]);
            // The mean distance per pixel, on the 0 to 765 scale of Distance, taken once for each
            // unordered pair.
            EXPECT_GT(differ / pictures[a].pixels.size(), 60.0) << a << " and " << b;
        }
}

} // namespace
