// Helpers of the view, pick, bounds and renderer tests: a view looking down
// -Z from (0, 0, 10) through an orthographic camera of half extent e onto a
// W x H ARGB32 pixmap cleared to transparent black, so that world (x, y)
// lands on window ((x / e + 1) W / 2, (1 - y / e) H / 2).
#ifndef TESTS_PLATFORM_QD3D_TEST_Q3_VIEW_SUPPORT_H
#define TESTS_PLATFORM_QD3D_TEST_Q3_VIEW_SUPPORT_H

#include "q3_test_support.h"

#include <vector>

struct ViewRig {
    ViewRig(int width, int height, float halfExtent);
    ~ViewRig();
    ViewRig(const ViewRig &) = delete;
    ViewRig &operator=(const ViewRig &) = delete;

    uint32_t Pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    int width, height;
    std::vector<uint32_t> pixels;
    TQ3ViewObject view = nullptr;
    TQ3CameraObject camera = nullptr;
    TQ3DrawContextObject drawContext = nullptr;
    TQ3GroupObject lights = nullptr;
};

// A box from origin spanning the three sizes along x, y, z.
TQ3GeometryObject MakeBox(TQ3Point3D origin, float sx, float sy, float sz);
// A new attribute set holding one attribute.
TQ3AttributeSet SetWith(TQ3AttributeType type, const void *value);
// Adds a new reference of each object to the group (the test's own
// references are released).
void AddAll(TQ3GroupObject group, std::initializer_list<TQ3Object> objects);

#endif
