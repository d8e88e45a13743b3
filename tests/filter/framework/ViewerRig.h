// A viewer object drawing into a W x H pixel buffer through the default
// perspective camera (at (0, 0, 30) looking at the origin), for the tests that
// run passes. The renderer is the interactive one until a test replaces it.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/DAngleAspectCamera.h"
#include "framework/DPixmapDrawContext.h"
#include "framework/DViewerObject.h"

struct ViewerRig {
    ViewerRig(std::uint32_t width, std::uint32_t height)
        : pixels(std::size_t{width} * height, 0xDEADBEEFu),
          context(pixels.data(), width, height, width * 4),
          camera(DArea(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height))) {
        viewer.SetDrawContext(&context);
        viewer.SetCamera(&camera);
    }

    std::vector<std::uint32_t> pixels;
    DPixmapDrawContext context;
    DAngleAspectCamera camera;
    DViewerObject viewer;
};

// A box of the three sizes with one corner at the origin given.
inline TQ3GeometryObject NewBox(TQ3Point3D origin, float sx, float sy, float sz) {
    TQ3BoxData data{};
    data.origin = origin;
    data.orientation = {0.0f, sy, 0.0f};
    data.majorAxis = {0.0f, 0.0f, sz};
    data.minorAxis = {sx, 0.0f, 0.0f};
    return Q3Box_New(&data);
}
