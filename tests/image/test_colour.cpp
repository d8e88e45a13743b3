// Colour reduction: small rows reduced by each method give the palette
// values worked out by hand from the level tables, the ordered dither
// matrix and the error diffusion weights.
#include "support/fd_test_support.h"
#include "id_conversion.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fdt;

namespace {

IdConversionControls cube(int32_t size, uint32_t r, uint32_t g, uint32_t b, int32_t method)
{
    IdConversionControls k{};
    k.driver_name = "testdrv";
    k.has_size = k.has_r = k.has_g = k.has_b = k.has_base = k.has_method = true;
    k.size = size;
    k.r_mult = r;
    k.g_mult = g;
    k.b_mult = b;
    k.method = method;
    return k;
}

std::vector<uint32_t> convert(IdConversion *c, const std::vector<uint8_t> &rgb, int32_t y = 0)
{
    EXPECT_EQ(id_conversion_width(c, uint32_t(rgb.size() / 3)), 0u);
    id_conversion_convert(c, y, rgb.data());
    return std::vector<uint32_t>(c->out, c->out + c->width);
}

std::vector<uint8_t> flat(uint32_t n, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < n; ++i)
        v.insert(v.end(), {r, g, b});
    return v;
}

// A random source that answers a fixed sequence.
struct Sequence {
    std::vector<double> values;
    size_t at = 0;
    int fills = 0, restarts = 0;
    IdRandom source()
    {
        return IdRandom{this,
                        [](void *s, int32_t) -> uint32_t { ++static_cast<Sequence *>(s)->fills; return 0; },
                        [](void *s) { ++static_cast<Sequence *>(s)->restarts; },
                        [](void *s) -> double {
                            auto *q = static_cast<Sequence *>(s);
                            return q->values[q->at++ % q->values.size()];
                        }};
    }
};

} // namespace

TEST(ColourReduction, CubeDefaultsAndNearestColour)
{
    Recorder rec;
    IdConversionControls none{};
    none.driver_name = "bare";
    IdConversion c{};
    ASSERT_EQ(id_conversion_setup(&c, ID_KIND_CUBE, &none, nullptr), 0u);
    EXPECT_EQ(rec.seen.size(), 6u);                   // size, three multipliers, base, method
    for (const Diagnostic &d : rec.seen) {
        EXPECT_EQ(d.number, 466);
        EXPECT_EQ(d.module, 26);
    }
    EXPECT_EQ(rec.seen[0].text, "CV_CONTROL_DRIVER_RGB_SIZE|bare|6");
    EXPECT_EQ(rec.seen[5].text, "CV_CONTROL_DRIVER_CONVERSION|bare|\"CV_CONVERSION_FS_RGB\"");
    const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255}, white[3] = {255, 255, 255};
    EXPECT_EQ(id_conversion_value(&c, red), 180u);
    EXPECT_EQ(id_conversion_value(&c, blue), 5u);
    EXPECT_EQ(id_conversion_value(&c, white), 215u);
    id_conversion_release(&c);

    IdConversionControls k = cube(6, 36, 6, 1, CV_CONVERSION_NEAREST_RGB);
    k.base = 16;
    ASSERT_EQ(id_conversion_setup(&c, ID_KIND_CUBE, &k, nullptr), 0u);
    // Levels at 0, 51, 102, ...: 25 rounds down, 26 up; 128 is level 3.
    EXPECT_EQ(convert(&c, {25, 26, 128, 0, 0, 0, 255, 255, 255}),
              (std::vector<uint32_t>{16 + 0 + 6 + 3, 16, 16 + 215}));
    id_conversion_release(&c);

    k = cube(2, 4, 2, 1, CV_CONVERSION_NEAREST_RGB);
    ASSERT_EQ(id_conversion_setup(&c, ID_KIND_CUBE, &k, nullptr), 0u);
    EXPECT_EQ(c.step, 255);
    EXPECT_EQ(convert(&c, {127, 128, 0, 200, 90, 255}), (std::vector<uint32_t>{2, 4 + 1}));
    id_conversion_release(&c);
}

TEST(ColourReduction, GreyAndTrueColourTables)
{
    IdConversionControls k{};
    k.has_size = k.has_base = k.has_method = true;
    k.size = 256;
    k.method = CV_CONVERSION_GREYSCALE;
    IdConversion c{};
    ASSERT_EQ(id_conversion_setup(&c, ID_KIND_GREY, &k, nullptr), 0u);
    EXPECT_EQ(convert(&c, {255, 255, 255, 128, 128, 128, 255, 0, 0}), (std::vector<uint32_t>{253, 127, 76}));
    id_conversion_release(&c);

    IdConversionControls t{};
    t.has_r = t.has_g = t.has_b = t.has_gamma = t.has_method = true;
    t.r_mult = 1 << 16;
    t.g_mult = 1 << 8;
    t.b_mult = 1;
    t.gamma = 1.0;
    t.method = CV_CONVERSION_NEAREST_RGB;
    ASSERT_EQ(id_conversion_setup(&c, ID_KIND_TRUE_COLOUR, &t, nullptr), 0u);
    EXPECT_EQ(convert(&c, {0x12, 0x34, 0x56}), std::vector<uint32_t>{0x123456});
    id_conversion_release(&c);
    t.gamma = 2.0;                                    // v = sqrt(i / 255) * 255
    ASSERT_EQ(id_conversion_setup(&c, ID_KIND_TRUE_COLOUR, &t, nullptr), 0u);
    EXPECT_EQ(convert(&c, {64, 0, 255}), std::vector<uint32_t>{(128u << 16) | 255u});
    id_conversion_release(&c);
    EXPECT_EQ(id_conversion_setup(&c, 2, &t, nullptr), 0x100u);
}

TEST(ColourReduction, OrderedDitherThresholds)
{
    // Six levels, step 51: threshold (x, y) = ((M[x%4][y%4] + M[x/4][y/4] / 16)
    // x 50 / 16 + 0.5), so T(0,0) = 0, T(1,0) = 34 (from 11), T(0,1) = 44
    // (from 14), T(4,0) = 0 + 11 / 16 x 50 / 16 -> 2.
    IdConversionControls k = cube(6, 36, 6, 1, CV_CONVERSION_O_DITHER_RGB);
    IdConversion c{};
    ASSERT_EQ(id_conversion_setup(&c, ID_KIND_CUBE, &k, nullptr), 0u);
    struct Case {
        uint8_t red;                                  // 51 + fraction
        int32_t y;
        std::vector<uint32_t> out;                   // columns 0, 1, 4
    } cases[] = {
        {51, 0, {36, 36, 36}},                        // fraction 0: never raised
        {52, 0, {72, 36, 36}},                        // 0 < 1: column 0 only
        {54, 0, {72, 36, 72}},                        // 2 < 3: column 4 too
        {85, 0, {72, 36, 72}},                        // 34 < 34 fails
        {86, 0, {72, 72, 72}},
        {86, 1, {36, 72, 36}},                        // row 1: T(0,1) = 44, T(1,1) = 16, T(4,1) = 46
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(int(cs.red) * 10 + cs.y);
        std::vector<uint8_t> row = flat(5, cs.red, 0, 0);
        const std::vector<uint32_t> out = convert(&c, row, cs.y);
        EXPECT_EQ((std::vector<uint32_t>{out[0], out[1], out[4]}), cs.out);
    }
    // A flat colour between two levels: only those two, in a pattern that
    // repeats every 16 columns and rows, with more of the upper level as
    // the colour rises.
    size_t previous = 0;
    for (int red : {60, 80, 100}) {
        size_t upper = 0;
        std::vector<uint32_t> tile[16];
        for (int32_t y = 0; y < 32; ++y) {
            std::vector<uint32_t> out = convert(&c, flat(32, uint8_t(red), 0, 0), y);
            for (int x = 0; x < 32; ++x) {
                ASSERT_TRUE(out[size_t(x)] == 36 || out[size_t(x)] == 72);
                ASSERT_EQ(out[size_t(x)], out[size_t(x % 16)]);
                upper += out[size_t(x)] == 72;
            }
            if (y < 16)
                tile[y] = out;
            else
                ASSERT_EQ(out, tile[y - 16]);
        }
        EXPECT_GT(upper, previous);
        previous = upper;
    }
    id_conversion_release(&c);
}

TEST(ColourReduction, FloydSteinbergWeights)
{
    // Two levels (step 255), multipliers 4, 2, 1, grey rows. Worked by
    // hand: w7(100) = 44, w5(100) = 31, w3(100) = 19, w1(100) = 6;
    // w7(-111) = -48, w5(-111) = -34, w3(-111) = -20, w1(-111) = -9;
    // w3(52) = 10, w5(52) = 16.
    IdConversionControls k = cube(2, 4, 2, 1, CV_CONVERSION_FS_RGB);
    IdConversion c{};
    ASSERT_EQ(id_conversion_setup(&c, ID_KIND_CUBE, &k, nullptr), 0u);
    // Row 0: 100 -> 0 (error 100); 100 + 44 -> 7 (error -111); 100 - 48 -> 0.
    EXPECT_EQ(convert(&c, flat(3, 100, 100, 100)), (std::vector<uint32_t>{0, 7, 0}));
    // Carried into row 1: column 0 gets 31 - 20 = 11, column 1 gets
    // 6 - 34 + 10 = -18, column 2 gets -9 + 16 = 7.
    // 117 + 11 = 128 -> 7; 150 - 18 + w7(128 - 255 = -127 -> -55) = 77 -> 0;
    // 121 + 7 + w7(77 -> 34) = 162 -> 7.
    EXPECT_EQ(convert(&c, {117, 117, 117, 150, 150, 150, 121, 121, 121}, 1),
              (std::vector<uint32_t>{7, 0, 7}));
    id_conversion_release(&c);
    // Over a large flat area the mean level matches the colour.
    k = cube(6, 36, 6, 1, CV_CONVERSION_FS_RGB);
    ASSERT_EQ(id_conversion_setup(&c, ID_KIND_CUBE, &k, nullptr), 0u);
    double sum = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (uint32_t v : convert(&c, flat(64, 0, 0, 70), y))
            sum += v * 51.0;                          // blue levels, multiplier 1
    EXPECT_NEAR(sum / (64 * 64), 70.0, 1.0);
    id_conversion_release(&c);
}

TEST(ColourReduction, RandomDitherUsesTheTableAndStaysBetweenLevels)
{
    Sequence seq{{0.0, 0.99, 0.5}};
    IdRandom rnd = seq.source();
    // Amplitude 0.375 by default: n = 51 x 0.375 x (2u - 1) + 0.5, that is
    // -18.625, +19.0 and +0.5 for the three values.
    IdConversionControls k = cube(6, 36, 6, 1, CV_CONVERSION_DITHER_RGB);
    IdConversion c{};
    ASSERT_EQ(id_conversion_setup(&c, ID_KIND_CUBE, &k, &rnd), 0u);
    EXPECT_EQ(seq.fills, 1);
    EXPECT_FLOAT_EQ(c.amplitude, 0.375f);
    // 30 - 18.625 -> 11 (level 0); 30 + 19 -> 49 (level 1); 30 + 0.5 -> 30 (level 1).
    EXPECT_EQ(convert(&c, flat(3, 0, 0, 30)), (std::vector<uint32_t>{0, 1, 1}));
    EXPECT_EQ(seq.restarts, 1);
    id_conversion_release(&c);
}

// An empty row (an image window with no columns) converts to nothing under
// every method, and error diffusion still starts its next row cleanly: the
// rows that carry the errors always have room for the three columns a row
// start clears.
TEST(ColourReduction, EmptyRowsConvertToNothing)
{
    for (int32_t method : {CV_CONVERSION_FS_RGB, CV_CONVERSION_NEAREST_RGB, CV_CONVERSION_O_DITHER_RGB}) {
        SCOPED_TRACE(method);
        IdConversionControls k = cube(6, 36, 6, 1, method);
        IdConversion c{};
        ASSERT_EQ(id_conversion_setup(&c, ID_KIND_CUBE, &k, nullptr), 0u);
        EXPECT_TRUE(convert(&c, {}).empty());
        EXPECT_TRUE(convert(&c, {}, 1).empty());
        // A one-pixel row after the empty ones: 255, 0, 0 is the cube's 180.
        EXPECT_EQ(convert(&c, {255, 0, 0}, 2), (std::vector<uint32_t>{180}));
        id_conversion_release(&c);
    }
}
