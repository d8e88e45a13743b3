// Pixel transfer: hand-worked pixels for the clamp and the compositing rules,
// the plane walks with their strides and alpha planes, and the pixel-map
// routines.
#include "app/host/PixelTransfer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::uint32_t Argb(int a, int r, int g, int b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// A pixel map over a vector: `pitch` pixels a row.
struct Map {
    std::vector<std::uint32_t> pixels;
    PixMapRecord record;
    Map(int rows, int columns, int pitch, std::uint32_t fill = 0)
        : pixels(static_cast<size_t>(rows * pitch), fill),
          record{
              pixels.data(), static_cast<std::int16_t>(0x8000 | (pitch * 4)),
              PIRect{0, 0, static_cast<std::int16_t>(rows), static_cast<std::int16_t>(columns)}} {}
};

TEST(PixelTransfer, PremultipliedClamp) {
    struct Case {
        RenderedPixel in, out;
    };
    const Case cases[] = {
        {{200, 0, 0, 128}, {127, 0, 0, 128}},     // scale 1/1.5625 in single precision
        {{100, 50, 10, 128}, {100, 50, 10, 128}}, // not brighter than its alpha
        {{128, 128, 0, 128}, {128, 128, 0, 128}}, // exactly its alpha: unchanged
        {{255, 10, 0, 0}, {255, 10, 0, 0}},       // no coverage: unchanged
        {{60, 255, 30, 100}, {23, 100, 11, 100}}, // s = 1/2.55f: the largest becomes the alpha
    };
    for (const Case& c : cases) {
        const RenderedPixel p = ClampPremultiplied(c.in);
        EXPECT_EQ(p.r, c.out.r);
        EXPECT_EQ(p.g, c.out.g);
        EXPECT_EQ(p.b, c.out.b);
        EXPECT_EQ(p.a, c.out.a);
    }
}

TEST(PixelTransfer, CompositePixelRules) {
    struct Case {
        const char* what;
        HostPixel host;
        RenderedPixel rendered;
        HostPixel out;
    };
    const Case cases[] = {
        {"opaque render", {1, 2, 3, 77}, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {"no coverage keeps the host", {1, 2, 3, 77}, {10, 20, 30, 0}, {1, 2, 3, 77}},
        {"over an opaque host", {100, 100, 100, 255}, {64, 64, 64, 128}, {113, 113, 113, 255}},
        {"over a transparent host", {9, 9, 9, 0}, {50, 50, 50, 100}, {127, 127, 127, 100}},
        // t = (1 - 100/255) x (200/255) = 0.476; 50 + 47 = 97; u = 255/200: 123.
        {"over a half-covered host", {100, 100, 100, 200}, {50, 50, 50, 100}, {123, 123, 123, 200}},
    };
    for (const Case& c : cases) {
        const HostPixel p = CompositePixel(c.host, c.rendered);
        EXPECT_EQ(p.r, c.out.r) << c.what;
        EXPECT_EQ(p.g, c.out.g) << c.what;
        EXPECT_EQ(p.b, c.out.b) << c.what;
        EXPECT_EQ(p.a, c.out.a) << c.what;
    }
    const HostPixel kept = CompositePixelProtected({40, 50, 60, 0}, {255, 255, 255, 255});
    EXPECT_EQ(kept.r, 40);
    EXPECT_EQ(kept.b, 60);
    const HostPixel over = CompositePixelProtected({100, 100, 100, 30}, {64, 64, 64, 128});
    EXPECT_EQ(over.r, 113);
    EXPECT_EQ(over.a, 30);
}

TEST(PixelTransfer, PlanesToPixMapAndBackWithStridesAndAlpha) {
    // Two rows of two pixels, five planes, alpha in plane 4, rows 12 bytes.
    std::vector<std::uint8_t> planes(24, 0xEE);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            std::uint8_t* p = planes.data() + row * 12 + col * 5;
            p[0] = static_cast<std::uint8_t>(10 * row + col);
            p[1] = 20;
            p[2] = 30;
            p[3] = 99; // a fourth ink, passed through
            p[4] = static_cast<std::uint8_t>(200 + col);
        }
    Map map(2, 2, 3);
    PlanesToPixMap(map.record, planes.data(), 2, 2, 4, 5, 12);
    EXPECT_EQ(map.pixels[0], Argb(200, 0, 20, 30));
    EXPECT_EQ(map.pixels[1], Argb(201, 1, 20, 30));
    EXPECT_EQ(map.pixels[3], Argb(200, 10, 20, 30));
    EXPECT_EQ(map.pixels[2], 0u); // beyond the columns
    PlanesToPixMap(map.record, planes.data(), 1, 1, kNoAlphaPlane, 5, 12);
    EXPECT_EQ(map.pixels[0], Argb(255, 0, 20, 30));

    map.pixels[4] = Argb(7, 1, 2, 3);
    PixMapToPlanes(map.record, planes.data(), 2, 2, 4, 5, 12);
    const std::uint8_t* p = planes.data() + 12 + 5;
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p[3], 99);
    EXPECT_EQ(p[4], 7);
    EXPECT_EQ(planes[10], 0xEE); // stride padding untouched
    EXPECT_EQ(planes[11], 0xEE);
}

TEST(PixelTransfer, CompositeOverPlanes) {
    // Rendered (128; 64, 64, 64) and (128; 200, 0, 0) over opaque host pixels.
    Map map(1, 2, 2);
    map.pixels = {Argb(128, 64, 64, 64), Argb(128, 200, 0, 0)};
    map.record.baseAddr = map.pixels.data();
    std::vector<std::uint8_t> in = {100, 100, 100, 255, 0, 0, 0, 255};
    std::vector<std::uint8_t> out(8, 0);
    CompositeOverPlanes(map.record, in.data(), out.data(), 1, 2, 3, 4, 8, 4, 8);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{113, 113, 113, 255, 127, 0, 0, 255}));

    // Different plane counts: nothing changes.
    std::vector<std::uint8_t> three(6, 5);
    CompositeOverPlanes(map.record, in.data(), three.data(), 1, 2, 3, 4, 8, 3, 6);
    EXPECT_EQ(three, std::vector<std::uint8_t>(6, 5));

    // Protected: colour only, three bytes a pixel out, a transparent host
    // pixel unchanged. The view passes its in planes (4) and its out planes
    // (3, the colour planes alone).
    std::vector<std::uint8_t> hostIn = {100, 100, 100, 255, 40, 50, 60, 0};
    std::vector<std::uint8_t> colour(6, 1);
    map.pixels[1] = Argb(255, 255, 255, 255);
    CompositeOverPlanesProtected(map.record, hostIn.data(), colour.data(), 1, 2, 3, 4, 8, 3, 6);
    EXPECT_EQ(colour, (std::vector<std::uint8_t>{113, 113, 113, 40, 50, 60}));
    // A half-transparent host pixel under opaque white: white, the host's
    // transparency untouched in the in pixels.
    hostIn[7] = 128;
    CompositeOverPlanesProtected(map.record, hostIn.data(), colour.data(), 1, 2, 3, 4, 8, 3, 6);
    EXPECT_EQ(colour, (std::vector<std::uint8_t>{113, 113, 113, 255, 255, 255}));
    EXPECT_EQ(hostIn[7], 128);

    // Without alpha planes the host counts as opaque.
    std::vector<std::uint8_t> rgb = {100, 100, 100};
    std::vector<std::uint8_t> rgbOut(3);
    CompositeOverPlanes(map.record, rgb.data(), rgbOut.data(), 1, 1, kNoAlphaPlane, 3, 3, 3, 3);
    EXPECT_EQ(rgbOut, (std::vector<std::uint8_t>{113, 113, 113}));
}

TEST(PixelTransfer, CompositePixMapOverSaturates) {
    Map source(1, 3, 3), destination(1, 3, 3);
    source.pixels = {Argb(0, 9, 9, 9), Argb(255, 1, 2, 3), Argb(100, 250, 100, 0)};
    source.record.baseAddr = source.pixels.data();
    destination.pixels = {Argb(10, 4, 5, 6), Argb(0, 0, 0, 0), Argb(0, 255, 200, 50)};
    destination.record.baseAddr = destination.pixels.data();
    CompositePixMapOver(source.record, destination.record);
    EXPECT_EQ(destination.pixels[0], Argb(10, 4, 5, 6));
    EXPECT_EQ(destination.pixels[1], Argb(255, 1, 2, 3));
    // t = 1 - 100/255: 250 + 155 saturates at 255 rather than wrapping to 149;
    // 100 + 200 x 0.6078 = 221; 0 + 50 x 0.6078 = 30.
    EXPECT_EQ(destination.pixels[2], Argb(255, 255, 221, 30));

    Map other(1, 3, 3, 0x12345678);
    other.record.bounds.right = 4; // (0, 0, 1, 3) against (0, 0, 1, 4)
    CompositePixMapOver(source.record, other.record);
    EXPECT_EQ(other.pixels, std::vector<std::uint32_t>(3, 0x12345678));
}

TEST(PixelTransfer, PixMapCopiesAndHelpers) {
    EXPECT_EQ(PixelsPerRow(static_cast<std::int16_t>(0x8000 | 40)), 10);
    EXPECT_TRUE(SameBounds(PIRect{1, 2, 3, 4}, PIRect{1, 2, 3, 4}));
    EXPECT_FALSE(SameBounds(PIRect{1, 2, 3, 4}, PIRect{1, 2, 3, 5}));

    Map source(2, 2, 2), destination(2, 2, 3, 0xAAAAAAAA);
    source.pixels = {1, 2, 3, 4};
    source.record.baseAddr = source.pixels.data();
    CopyPixMapPixels(source.record, destination.record);
    EXPECT_EQ(destination.pixels, (std::vector<std::uint32_t>{1, 2, 0xAAAAAAAA, 3, 4, 0xAAAAAAAA}));

    Map bytes(2, 2, 2);
    CopyPixMapBytes(source.record, bytes.record);
    EXPECT_EQ(bytes.pixels, source.pixels);

    Map keyed(2, 2, 2, 7);
    source.pixels = {Argb(1, 0x12, 0x34, 0x56), Argb(2, 1, 1, 1), Argb(3, 0x12, 0x34, 0x56), 0};
    CopyPixMapKeyed(source.record, keyed.record, RGBColor{0x12FF, 0x3400, 0x5677});
    EXPECT_EQ(keyed.pixels, (std::vector<std::uint32_t>{7, Argb(2, 1, 1, 1), 7, 0}));

    SetPixMapOpaque(keyed.record);
    EXPECT_EQ(keyed.pixels[1], Argb(255, 1, 1, 1));
    EXPECT_EQ(keyed.pixels[3], Argb(255, 0, 0, 0));

    std::vector<std::uint8_t> grey(8, 0xEE);
    Map one(1, 2, 2);
    one.pixels = {Argb(9, 30, 60, 90), Argb(255, 255, 255, 255)};
    one.record.baseAddr = one.pixels.data();
    PixMapToGrayAlphaPlanes(one.record, grey.data(), 1, 2, 3, 8);
    EXPECT_EQ(grey, (std::vector<std::uint8_t>{9, 59, 0xEE, 255, 254, 0xEE, 0xEE, 0xEE}));
}

} // namespace
