// Internal: the software rasteriser behind the library's own renderers.
//
// Draws z-buffered triangles, lines and single pixels into a draw region's
// image. Vertices arrive in window coordinates (pixels, y down) with the
// frustum depth z (0 at hither, 1 at yon) and 1/w for perspective-correct
// texture coordinates. Nearer wins: under a perspective camera the depth
// compared is 1/w (larger is nearer), which keeps its precision at every
// distance however near the hither plane is, where z crowds against 1;
// under an orthographic one it is z. Lines are drawn as if a fraction
// kRsLinePull of their distance nearer. Colours are straight (not
// premultiplied) RGB plus an opacity; an opacity that rounds to a full
// 8-bit alpha is opaque and writes the depth, a lower one is blended over
// what is there, premultiplied, and leaves the depth. 32-bit types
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
    bool depthFromW = false;    // compare 1/w (perspective) rather than z
    std::vector<float> depth;   // width x height, the compared values
};

// The lowest opacity drawn as opaque: it rounds to alpha 255.
constexpr float kRsOpaque = 1.0f - 0.5f / 255.0f;
// How much nearer lines are drawn, as a fraction of their distance (from
// the eye under perspective, from the hither plane otherwise).
constexpr float kRsLinePull = 3.0e-3f;

// Resets the z-buffer to "far" for a region of the given size.
void rs_reset(RsTarget &t);
// A filled triangle; flat uses vertex 0's colour for the whole face.
void rs_triangle(RsTarget &t, const RsVertex &a, const RsVertex &b, const RsVertex &c, bool flat, const RsTexture *texture);
void rs_line(RsTarget &t, const RsVertex &a, const RsVertex &b);
void rs_pixel(RsTarget &t, int x, int y, float z, float invW, float r, float g, float b, float a);
// A pixel whose compared depth `key` is given (z still decides clipping).
void rs_plot(RsTarget &t, int x, int y, float z, float key, float r, float g, float b, float a);
// The pixel column or row holding a window coordinate (far outside values
// and NaN clamped to well outside any region, never converted unsafely).
int rs_cell(float coordinate);

#endif
