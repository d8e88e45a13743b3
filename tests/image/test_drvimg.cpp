// The memory image driver: rows, spans, lines and clears land in a 24-bit
// image, clipped to the image window. Every expected byte below is worked
// out by hand from the drawing rules, not read back from the driver.
#include "driver_fixture.h"

#include <cstring>
#include <random>
#include <set>
#include <utility>
#include "image/id_driver.h"
#include "image/id_image.h"
#include "image/id_line_walk.h"

namespace {

class ImageDriverTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        ASSERT_EQ(CvDriverSet(CvDriverFindFromName("cvdrvimg")), 0u);
    }
    // A width x height image filled with `fill`, made the driver's target.
    CtImage target(CtNat32 width, CtNat32 height, CtNat8 fill = 0x11)
    {
        CtImage image = CvImageCreate();
        image->width = width;
        image->height = height;
        EXPECT_EQ(id_image_alloc_pixels(image), 0u);
        std::memset(image->pixels, fill, (size_t)width * height * 3);
        CtData value;
        CvDataSetGenericPtr(&value, image);
        EXPECT_EQ(CvControlSet(CV_CONTROL_DRIVER_IMAGE, &value), 0u);
        return image;
    }
    static void set_flag(CtNat32 control, CtBoolean on)
    {
        CtData value;
        CvDataSetBoolean(&value, on);
        ASSERT_EQ(CvControlSet(control, &value), 0u);
    }
    static std::vector<CtNat8> pixel(CtImage image, int x, int y)
    {
        const CtNat8 *p = image->pixels + y * image->stride + x * 3;
        return {p[0], p[1], p[2]};
    }
};

using Rgb = std::vector<CtNat8>;

} // namespace

TEST_F(ImageDriverTest, ScriptedSequenceGivesTheExpectedBytes)
{
    CtImage image = target(6, 4);
    CtNat8 background[3] = {10, 20, 30};
    ASSERT_EQ(CvDriverSetBackground(nullptr, background), 0u);
    ASSERT_EQ(CvDriverImageBegin(nullptr, 1, 4, 1, 2), 0u); // cleared: CLEAR is on

    CtNat8 row1[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(CvDriverWriteRow(nullptr, 1, row1), 0u);
    // Floats: negative -> 0, below 1 -> truncate(v * 255 + 0.5), else 255.
    float row2[12] = {0.0f, 0.5f, 1.0f, -1.0f, 2.0f, 0.2f, 0.999f, 0.001f, 0.998f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(CvDriverWriteRowFloat(nullptr, 2, row2), 0u);
    // RGBA rows drop the alpha; row 3 lies outside the window's rows but
    // inside the image, so it is written over the window's columns.
    float row3[16] = {0.25f, 0.75f, 0.5f, 0.1f, 0, 0, 0, 1, 1, 1, 1, 0, 0.25f, 0.75f, 0.5f, 0.9f};
    EXPECT_EQ(CvDriverWriteRowFloatRGBA(nullptr, 3, row3), 0u);
    CtNat8 past[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(CvDriverWriteRow(nullptr, 4, past), 0u); // past the bottom: ignored
    EXPECT_EQ(CvDriverWriteRow(nullptr, -1, past), 0u);
    EXPECT_EQ(CvDriverImageEnd(nullptr), 0u);

    const Rgb o = {0x11, 0x11, 0x11};
    const Rgb expected[4][6] = {
        {o, o, o, o, o, o},
        {o, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, o},
        {o, {0, 128, 255}, {0, 255, 51}, {255, 0, 254}, {255, 255, 255}, o},
        {o, {64, 191, 128}, {0, 0, 0}, {255, 255, 255}, {64, 191, 128}, o},
    };
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++)
            EXPECT_EQ(pixel(image, x, y), expected[y][x]) << x << "," << y;
}

TEST_F(ImageDriverTest, LinesAreClippedToTheWindow)
{
    using Pixels = std::set<std::pair<int, int>>;
    auto row5 = [](int from, int to) {
        Pixels p;
        for (int x = from; x <= to; x++)
            p.insert({x, 5});
        return p;
    };
    struct Case {
        CtInt32 a[2], b[2];
        Pixels lit;
    } cases[] = {
        {{-5, 5}, {9, 5}, row5(0, 9)},
        // The clipped end 19/30 of the way, in single precision, truncates
        // to 18 steps from -10: pixel 8.
        {{-10, 5}, {20, 5}, row5(0, 8)},
        // Entering the window at t0 = 1/25, which single precision rounds
        // down: the start still lands on the window's edge, never one
        // pixel outside it (before the row, or past the window's right).
        {{-1, 5}, {24, 5}, row5(0, 9)},
        {{10, 5}, {-15, 5}, row5(0, 9)},
        {{-1, 0}, {24, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {{5, -1}, {5, 24}, {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}}},
        {{3, 3}, {3, 3}, {{3, 3}}},
        {{20, 20}, {30, 30}, {}},
        {{0, 0}, {3, 9}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 8}, {3, 9}}},
        {{9, 9}, {0, 6}, {{9, 9}, {8, 9}, {7, 8}, {6, 8}, {5, 8}, {4, 7}, {3, 7}, {2, 7}, {1, 6}, {0, 6}}},
    };
    CtNat8 red[3] = {255, 0, 0};
    for (const Case &c : cases) {
        CtImage image = target(12, 12, 0);
        ASSERT_EQ(CvDriverImageBegin(nullptr, 0, 9, 0, 9), 0u);
        ASSERT_EQ(CvDriverSetForeground(nullptr, red), 0u);
        std::memset(image->pixels, 0, 12 * 12 * 3);
        EXPECT_EQ(CvDriverDrawLine(nullptr, c.a, c.b), 0u);
        Pixels lit;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++)
                if (pixel(image, x, y) == Rgb{255, 0, 0})
                    lit.insert({x, y});
                else
                    EXPECT_EQ(pixel(image, x, y), (Rgb{0, 0, 0}));
        EXPECT_EQ(lit, c.lit) << c.a[0] << "," << c.a[1] << " to " << c.b[0] << "," << c.b[1];
        CvImageDestroy(image);
    }
}

TEST_F(ImageDriverTest, WindowsAreClippedToTheImage)
{
    // Far edges past the image: warning 590, clipped, cleared to white.
    CtImage image = target(320, 240, 0);
    EXPECT_EQ(CvDriverImageBegin(nullptr, 0, 639, 0, 479), 0u);
    EXPECT_EQ(driver_diagnostics(590).size(), 1u);
    EXPECT_EQ((std::vector<CtInt32>{image->x0, image->x1, image->y0, image->y1}),
              (std::vector<CtInt32>{0, 319, 0, 239}));
    EXPECT_EQ(pixel(image, 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(image, 319, 239), (Rgb{255, 255, 255}));

    // Wholly outside: error 589, status 18.
    target(640, 20, 0);
    EXPECT_EQ(CvDriverImageBegin(nullptr, 700, 800, 0, 10), 18u);
    ASSERT_EQ(driver_diagnostics(589).size(), 1u);
    EXPECT_EQ(driver_diagnostics(589)[0].status, 0x40000000u);

    // Near edges before the image start at its edge: nothing is written
    // before the buffer.
    CtImage small = target(4, 3, 0x11);
    EXPECT_EQ(CvDriverImageBegin(nullptr, -3, 2, -2, 1), 0u);
    EXPECT_EQ((std::vector<CtInt32>{small->x0, small->x1, small->y0, small->y1}),
              (std::vector<CtInt32>{0, 2, 0, 1}));
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(pixel(small, x, y), (x <= 2 && y <= 1 ? Rgb{255, 255, 255} : Rgb{0x11, 0x11, 0x11}));
    CtNat8 row[9] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    EXPECT_EQ(CvDriverWriteRow(nullptr, 0, row), 0u);
    EXPECT_EQ(pixel(small, 0, 0), (Rgb{1, 1, 1}));
    EXPECT_EQ(pixel(small, 2, 0), (Rgb{3, 3, 3}));

    // No target at all: error 588, status 18.
    CtData none;
    CvDataSetGenericPtr(&none, nullptr);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_IMAGE, &none), 0u);
    EXPECT_EQ(CvDriverImageBegin(nullptr, 0, 1, 0, 1), 18u);
    EXPECT_EQ(driver_diagnostics(588).size(), 1u);
    EXPECT_EQ(CvDriverClear(nullptr), 2u); // the target check
}

TEST_F(ImageDriverTest, SetAtOriginMovesTheWindowCornerToZero)
{
    set_flag(CV_CONTROL_DRIVER_SET_AT_ORIGIN, 1);
    set_flag(CV_CONTROL_DRIVER_CLEAR, 0);
    CtImage image = target(64, 32, 0);
    EXPECT_EQ(CvDriverImageBegin(nullptr, 100, 163, 50, 81), 0u);
    EXPECT_EQ((std::vector<CtInt32>{image->x0, image->x1, image->y0, image->y1}),
              (std::vector<CtInt32>{0, 63, 0, 31}));
    EXPECT_EQ(pixel(image, 5, 5), (Rgb{0, 0, 0})); // not cleared
    std::vector<CtNat8> row(64 * 3, 7);
    EXPECT_EQ(CvDriverWriteRow(nullptr, 50, row.data()), 0u);
    EXPECT_EQ(pixel(image, 0, 0), (Rgb{7, 7, 7}));
    EXPECT_EQ(pixel(image, 63, 0), (Rgb{7, 7, 7}));
    EXPECT_EQ(pixel(image, 0, 1), (Rgb{0, 0, 0}));
    // Lines are drawn in the same shifted coordinates.
    CtNat8 white[3] = {255, 255, 255};
    CvDriverSetForeground(nullptr, white);
    CtInt32 a[2] = {110, 60}, b[2] = {110, 60};
    EXPECT_EQ(CvDriverDrawLine(nullptr, a, b), 0u);
    EXPECT_EQ(pixel(image, 10, 10), (Rgb{255, 255, 255}));
}

TEST_F(ImageDriverTest, ClippedPathsOfScreenPointsAreDrawnAsLines)
{
    // The view module's clipped path hands each segment over as an outline
    // of two screen points (kind 0x404); the memory image driver draws
    // lines only, so the framework's outline path projects and draws them.
    CtImage image = target(8, 4, 0);
    ASSERT_EQ(CvDriverImageBegin(nullptr, 0, 7, 0, 3), 0u);
    std::memset(image->pixels, 0, 8 * 4 * 3);
    CtNat8 green[3] = {0, 255, 0};
    ASSERT_EQ(CvDriverSetForeground(nullptr, green), 0u);
    // (0.05, 0.1) and (1.2, 0.4) with w = 2: pixels (0, 1) and (6, 2).
    CtHPoint a = {0.05f, 0.1f, 0.0f, 1.0f}, b = {1.2f, 0.4f, 0.0f, 2.0f};
    const CtHPoint *ends[2] = {&a, &b};
    CtViewData data = {nullptr, ends};
    EXPECT_EQ(id_driver_set_view_data(nullptr, 0x404, 2, &data), 0u);
    // Bresenham from (0,1) to (6,2): ay = 2, ax = 12, the error starts at
    // -4 and the row steps once the error turns non-negative, at x = 3.
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++)
            if (pixel(image, x, y) == Rgb{0, 255, 0})
                lit.insert({x, y});
    std::set<std::pair<int, int>> expected = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 2}};
    EXPECT_EQ(lit, expected);
}

TEST_F(ImageDriverTest, DisplayEndForgetsTheTarget)
{
    CtImage image = target(2, 2);
    CtData out;
    ASSERT_EQ(CvControlGet(CV_CONTROL_DRIVER_IMAGE, &out), 0u);
    EXPECT_EQ(CvDataGetGenericPtr(&out), image);
    ASSERT_EQ(CvDriverSet(CvDriverFindFromName("cvdrvnul")), 0u);
    ASSERT_EQ(CvControlGet(CV_CONTROL_DRIVER_IMAGE, &out), 0u);
    EXPECT_EQ(CvDataGetGenericPtr(&out), nullptr);
}

// Seeded random lines, every direction, on pictures one pixel wide or high
// (where a column's pixels lie side by side) and wider: the driver lights
// the pixels of the walk every driver takes (id_line_walk) and no other.
TEST_F(ImageDriverTest, LinesLightTheWalksPixelsOnEveryShapeOfPicture)
{
    std::mt19937 random(1);
    const CtNat32 shapes[][2] = {{1, 40}, {40, 1}, {1, 1}, {2, 23}, {23, 2}, {17, 11}};
    CtNat8 green[3] = {0, 255, 0};
    for (const auto &shape : shapes) {
        const CtInt32 w = (CtInt32)shape[0], h = (CtInt32)shape[1];
        CtImage image = target(shape[0], shape[1], 0);
        ASSERT_EQ(CvDriverImageBegin(nullptr, 0, w - 1, 0, h - 1), 0u);
        ASSERT_EQ(CvDriverSetForeground(nullptr, green), 0u);
        for (int k = 0; k < 60; k++) {
            const CtInt32 a[2] = {(CtInt32)(random() % w), (CtInt32)(random() % h)};
            const CtInt32 b[2] = {(CtInt32)(random() % w), (CtInt32)(random() % h)};
            std::memset(image->pixels, 0, (size_t)w * h * 3);
            ASSERT_EQ(CvDriverDrawLine(nullptr, a, b), 0u);
            std::set<std::pair<int, int>> walk, lit;
            id_line_walk(a[0], a[1], b[0], b[1], [&](CtInt32 x, CtInt32 y) {
                walk.insert({x, y});
            });
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    if (pixel(image, x, y) == Rgb{0, 255, 0})
                        lit.insert({x, y});
                    else
                        ASSERT_EQ(pixel(image, x, y), (Rgb{0, 0, 0})) << x << "," << y;
            EXPECT_EQ(lit, walk) << w << " x " << h << ": " << a[0] << "," << a[1] << " to " << b[0]
                                 << "," << b[1];
        }
        ASSERT_EQ(CvDriverImageEnd(nullptr), 0u);
        CvImageDestroy(image);
    }
}
