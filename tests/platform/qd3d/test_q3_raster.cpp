// The software rasteriser: a face made of long thin triangles, as a
// flattened glyph's cap gives, keeps its depth at every pixel centre inside
// it, even near the far end of the depth range where a perspective view puts
// most of a scene, so it is neither dropped as beyond the far plane nor
// beaten by a face just behind it.
#include "q3_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

RsVertex At(double x, double y, float z, float grey) {
    return RsVertex{float(x), float(y), z, 1.0f, grey, grey, grey, 1.0f, 0, 0};
}

} // namespace

TEST(Raster, AFaceOfSliversHidesTheFaceJustBehindIt) {
    // The rectangle (500.3, 400.7)-(797.3, 440.2) of an 800 x 450 region,
    // first as two plain triangles at depth 0.99998 (grey 0.2), then in
    // front of it at depth 0.99995 (white) as a fan from its top-left corner to many
    // points along its bottom and right edges: long slivers far from the
    // region's origin.
    const int width = 800, height = 450;
    const double x0 = 500.3, y0 = 400.7, x1 = 797.3, y1 = 440.2;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    RsTarget t;
    t.image = reinterpret_cast<uint8_t *>(pixels.data());
    t.rowBytes = uint32_t(width) * 4u;
    t.width = width;
    t.height = height;
    t.pixelType = kQ3XDevicePixelTypeARGB32;
    rs_reset(t);
    const float back = 0.99998f, front = 0.99995f;
    rs_triangle(t, At(x0, y0, back, 0.2f), At(x0, y1, back, 0.2f), At(x1, y1, back, 0.2f), true, nullptr);
    rs_triangle(t, At(x0, y0, back, 0.2f), At(x1, y1, back, 0.2f), At(x1, y0, back, 0.2f), true, nullptr);

    std::vector<RsVertex> rim{At(x0, y1, front, 1.0f)};
    for (int k = 1; k <= 600; ++k)
        rim.push_back(At(x0 + (x1 - x0) * k / 600.0, y1 + 0.01 * std::sin(k), front, 1.0f));
    for (int k = 1; k <= 40; ++k)
        rim.push_back(At(x1, y1 - (y1 - y0) * k / 40.0, front, 1.0f));
    const RsVertex apex = At(x0, y0, front, 1.0f);
    for (size_t k = 0; k + 1 < rim.size(); ++k)
        rs_triangle(t, apex, rim[k], rim[k + 1], true, nullptr);

    int behind = 0, empty = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            if (!(cx > x0 + 0.02 && cx < x1 - 0.02 && cy > y0 + 0.02 && cy < y1 - 0.02))
                continue;
            const uint32_t p = pixels[size_t(y) * width + x];
            empty += p == 0;
            behind += p != 0 && p != 0xFFFFFFFFu;
        }
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(behind, 0);
}
