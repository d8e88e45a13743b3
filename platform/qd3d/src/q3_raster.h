// Internal: the software rasteriser behind the library's own renderers.
//
// Draws z-buffered triangles, lines and single pixels into a draw region's
// image. Vertices arrive in window coordinates (pixels, y down) with the
// frustum depth z (0 at hither, 1 at yon; nearer wins) and 1/w for
// perspective-correct texture coordinates. Colours are straight (not
// premultiplied) RGB plus an opacity; pixels are written premultiplied,
// blended over what is there when the opacity is below 1. 32-bit types
// are native words (ARGB32 keeps alpha, RGB32 leaves the top byte 0);
// 16- and 24-bit types are written opaque.
#ifndef QD3D_SRC_Q3_RASTER_H
#define QD3D_SRC_Q3_RASTER_H

#include "q3_core.h"

#include <vector>

struct RsVertex {
    float x, y, z, invW;
    float r, g, b, a;
    float u, v; // texture coordinates (used with a texture)
};

struct RsTexture {
    const uint8_t *pixels = nullptr;
    uint32_t width = 0, height = 0, rowBytes = 0;
    bool clampU = false, clampV = false;
    bool hasTransform = false;
    TQ3Matrix3x3 transform{};
};

struct RsTarget {
    uint8_t *image = nullptr;
    uint32_t rowBytes = 0;
    int width = 0, height = 0;  // the region
    int offsetX = 0, offsetY = 0; // region origin in the image
    int pixelType = 0;          // device pixel type
    std::vector<float> depth;   // width x height
};

// Resets the z-buffer to "far" for a region of the given size.
void rs_reset(RsTarget &t);
// A filled triangle; flat uses vertex 0's colour for the whole face.
void rs_triangle(RsTarget &t, const RsVertex &a, const RsVertex &b, const RsVertex &c, bool flat, const RsTexture *texture);
void rs_line(RsTarget &t, const RsVertex &a, const RsVertex &b);
void rs_pixel(RsTarget &t, int x, int y, float z, float r, float g, float b, float a);
// The pixel column or row holding a window coordinate (far outside values
// and NaN clamped to well outside any region, never converted unsafely).
int rs_cell(float coordinate);

#endif
