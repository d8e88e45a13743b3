// The software rasteriser: edge-function triangle filling over the
// triangle's bounding box (pixel centres at +0.5, top-left rule so shared
// edges are drawn once), DDA lines, and premultiplied pixel writes.
#include "q3_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

inline uint32_t rs_channel(float c, float max) { return uint32_t(std::clamp(c, 0.0f, 1.0f) * max + 0.5f); }

inline float rs_wrap(float x, bool clamp) {
    if (clamp)
        return std::clamp(x, 0.0f, 1.0f);
    return x - std::floor(x);
}

// Texel colour (straight RGB) at (u, v); v = 0 is the image's bottom row.
void rs_sample(const RsTexture &t, float u, float v, float &r, float &g, float &b) {
    if (t.hasTransform) {
        const float (*m)[3] = t.transform.value;
        float uu = m[0][0] * u + m[1][0] * v + m[2][0];
        float vv = m[0][1] * u + m[1][1] * v + m[2][1];
        u = uu;
        v = vv;
    }
    u = rs_wrap(u, t.clampU);
    v = rs_wrap(v, t.clampV);
    uint32_t x = std::min(t.width - 1, uint32_t(u * float(t.width)));
    uint32_t y = std::min(t.height - 1, uint32_t((1.0f - v) * float(t.height)));
    uint32_t word;
    std::memcpy(&word, t.pixels + size_t(y) * t.rowBytes + size_t(x) * 4, 4);
    r = float((word >> 16) & 0xFF) / 255.0f;
    g = float((word >> 8) & 0xFF) / 255.0f;
    b = float(word & 0xFF) / 255.0f;
}

} // namespace

int rs_cell(float c) {
    if (!(c > -1.0e9f))
        return -1000000000;
    if (c > 1.0e9f)
        return 1000000000;
    return int(std::floor(c));
}

void rs_reset(RsTarget &t) { t.depth.assign(size_t(std::max(t.width, 0)) * size_t(std::max(t.height, 0)), INFINITY); }

void rs_pixel(RsTarget &t, int x, int y, float z, float invW, float r, float g, float b, float a) {
    rs_plot(t, x, y, z, t.depthFromW ? -invW : z, r, g, b, a);
}

void rs_plot(RsTarget &t, int x, int y, float z, float key, float r, float g, float b, float a) {
    if (x < 0 || y < 0 || x >= t.width || y >= t.height || !(z >= 0.0f && z <= 1.0f))
        return;
    float &zb = t.depth[size_t(y) * size_t(t.width) + size_t(x)];
    if (key >= zb)
        return;
    // An opacity that is stored as full is full: it hides what lies behind.
    if (a >= kRsOpaque) {
        a = 1.0f;
        zb = key;
    }
    uint8_t *p = t.image + size_t(y + t.offsetY) * t.rowBytes;
    int px = x + t.offsetX;
    switch (t.pixelType) {
    case kQ3XDevicePixelTypeRGB32:
    case kQ3XDevicePixelTypeARGB32: {
        uint32_t *word = reinterpret_cast<uint32_t *>(p) + px;
        if (a < 1.0f) {
            uint32_t d = *word;
            float k = 1.0f - a;
            r = r * a + k * float((d >> 16) & 0xFF) / 255.0f;
            g = g * a + k * float((d >> 8) & 0xFF) / 255.0f;
            b = b * a + k * float(d & 0xFF) / 255.0f;
            a = a + k * float(d >> 24) / 255.0f;
        }
        uint32_t alpha = t.pixelType == kQ3XDevicePixelTypeARGB32 ? rs_channel(a, 255.0f) << 24 : 0u;
        *word = alpha | rs_channel(r, 255.0f) << 16 | rs_channel(g, 255.0f) << 8 | rs_channel(b, 255.0f);
        break;
    }
    case kQ3XDevicePixelTypeRGB24: {
        uint8_t *q = p + size_t(px) * 3;
        q[0] = uint8_t(rs_channel(b, 255.0f));
        q[1] = uint8_t(rs_channel(g, 255.0f));
        q[2] = uint8_t(rs_channel(r, 255.0f));
        break;
    }
    case kQ3XDevicePixelTypeRGB16:
    case kQ3XDevicePixelTypeARGB16: {
        uint16_t w = uint16_t(rs_channel(r, 31.0f) << 10 | rs_channel(g, 31.0f) << 5 | rs_channel(b, 31.0f));
        if (t.pixelType == kQ3XDevicePixelTypeARGB16)
            w |= 0x8000;
        reinterpret_cast<uint16_t *>(p)[px] = w;
        break;
    }
    case kQ3XDevicePixelTypeRGB16_565:
        reinterpret_cast<uint16_t *>(p)[px] = uint16_t(rs_channel(r, 31.0f) << 11 | rs_channel(g, 63.0f) << 5 | rs_channel(b, 31.0f));
        break;
    default:
        break;
    }
}

void rs_triangle(RsTarget &t, const RsVertex &a, const RsVertex &b, const RsVertex &c, bool flat, const RsTexture *texture) {
    // The area, the edge functions and the barycentric weights are worked in double: for the long
    // thin triangles of a glyph's face, float cancellation in the edge functions puts the weights off
    // by a few parts in a thousand, enough to push a depth near the far plane past it or behind the
    // face just in back.
    double area = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    if (area == 0.0 || !std::isfinite(area))
        return;
    // make the edge functions positive inside
    const RsVertex *v0 = &a, *v1 = &b, *v2 = &c;
    if (area < 0) {
        std::swap(v1, v2);
        area = -area;
    }
    int minX = std::max(0, rs_cell(std::min({v0->x, v1->x, v2->x})));
    int maxX = std::min(t.width - 1, rs_cell(std::max({v0->x, v1->x, v2->x})) + 1);
    int minY = std::max(0, rs_cell(std::min({v0->y, v1->y, v2->y})));
    int maxY = std::min(t.height - 1, rs_cell(std::max({v0->y, v1->y, v2->y})) + 1);
    if (minX > maxX || minY > maxY)
        return;
    struct Edge {
        double a, b, c;
        bool topLeft;
    };
    auto edge = [](const RsVertex *p, const RsVertex *q) {
        Edge e{double(p->y) - q->y, double(q->x) - p->x, double(p->x) * q->y - double(p->y) * q->x, false};
        // top edge (horizontal, inside below) or left edge (going up in y-down space... inside to the right)
        e.topLeft = (e.a == 0 && e.b < 0) || e.a > 0;
        return e;
    };
    // edge i is opposite vertex i
    Edge e0 = edge(v1, v2), e1 = edge(v2, v0), e2 = edge(v0, v1);
    const double inv = 1.0 / area;
    const bool tex = texture && texture->pixels;
    const bool opaque = a.a >= kRsOpaque && b.a >= kRsOpaque && c.a >= kRsOpaque;
    for (int y = minY; y <= maxY; ++y) {
        double py = y + 0.5;
        for (int x = minX; x <= maxX; ++x) {
            double px = x + 0.5;
            double d0 = e0.a * px + e0.b * py + e0.c;
            double d1 = e1.a * px + e1.b * py + e1.c;
            double d2 = e2.a * px + e2.b * py + e2.c;
            if (d0 < 0 || d1 < 0 || d2 < 0)
                continue;
            if ((d0 == 0 && !e0.topLeft) || (d1 == 0 && !e1.topLeft) || (d2 == 0 && !e2.topLeft))
                continue;
            const float w0 = float(d0 * inv), w1 = float(d1 * inv), w2 = float(d2 * inv);
            float z = w0 * v0->z + w1 * v1->z + w2 * v2->z;
            float iw = w0 * v0->invW + w1 * v1->invW + w2 * v2->invW;
            float r, g, bl, al;
            if (flat) {
                r = a.r;
                g = a.g;
                bl = a.b;
                al = a.a;
            } else {
                r = w0 * v0->r + w1 * v1->r + w2 * v2->r;
                g = w0 * v0->g + w1 * v1->g + w2 * v2->g;
                bl = w0 * v0->b + w1 * v1->b + w2 * v2->b;
                // Weights summing to a hair under 1 must not make an opaque
                // face translucent.
                al = opaque ? 1.0f : w0 * v0->a + w1 * v1->a + w2 * v2->a;
            }
            if (tex) {
                float u = (w0 * v0->u * v0->invW + w1 * v1->u * v1->invW + w2 * v2->u * v2->invW) / iw;
                float v = (w0 * v0->v * v0->invW + w1 * v1->v * v1->invW + w2 * v2->v * v2->invW) / iw;
                float tr, tg, tb;
                rs_sample(*texture, u, v, tr, tg, tb);
                // the colour carries the lighting of a white surface
                r *= tr;
                g *= tg;
                bl *= tb;
            }
            rs_pixel(t, x, y, z, iw, r, g, bl, al);
        }
    }
}

void rs_line(RsTarget &t, const RsVertex &a, const RsVertex &b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float span = std::max(std::fabs(dx), std::fabs(dy));
    if (!(span <= float(1 << 16)))
        return; // nonsense coordinates
    int steps = int(std::ceil(span));
    for (int i = 0; i <= steps; ++i) {
        float s = steps ? float(i) / float(steps) : 0.0f;
        float x = a.x + s * dx, y = a.y + s * dy;
        const float z = a.z + s * (b.z - a.z), invW = a.invW + s * (b.invW - a.invW);
        // Drawn as if a small fraction of its distance nearer, so that an
        // edge wins over the faces it bounds and nothing farther.
        const float key = t.depthFromW ? -invW * (1.0f + kRsLinePull) : z * (1.0f - kRsLinePull);
        rs_plot(t, rs_cell(x), rs_cell(y), z, key, a.r + s * (b.r - a.r), a.g + s * (b.g - a.g), a.b + s * (b.b - a.b),
                a.a + s * (b.a - a.a));
    }
}
