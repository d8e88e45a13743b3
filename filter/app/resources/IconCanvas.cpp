/*
 * Turns shapes given in picture units into pixels of a buffer the caller owns. Line, Circle and
 * Rect work out how much of each nearby pixel they cover and pass it to Blend, which clips to the
 * picture and mixes the colour in; Arrow is made of Lines. Fill and VerticalGradient overwrite
 * whole rows instead, so they belong before the shapes. Later shapes cover earlier ones.
 */
#include "app/resources/IconCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Each channel is blended and rounded by itself, and the top byte comes out 0. From 0x00 to 0xFF
// at t = 0.5 gives 127.5, rounded to 0x80. t must lie in 0 to 1, or a channel could spill into its
// neighbour.
DWORD Mix(DWORD a, DWORD b, float t) {
    auto channel = [&](int shift) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        return static_cast<DWORD>(std::lround(ca + (cb - ca) * t)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float length2 = dx * dx + dy * dy;
    // Clamping t gives strokes round ends; a segment of no length counts as the point a.
    float t = length2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

} // namespace

void IconCanvas::Blend(INT x, INT y, DWORD colour, float coverage) {
    // The shapes rely on this clipping and may pass pixels outside the picture or coverage below
    // zero.
    if (x < 0 || y < 0 || x >= fWidth || y >= fHeight || coverage <= 0.0f) return;
    DWORD& pixel = fPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(fWidth) +
                           static_cast<std::size_t>(x)];
    pixel = Mix(pixel, colour, std::min(coverage, 1.0f));
}

void IconCanvas::Fill(DWORD colour) {
    std::fill(fPixels,
              fPixels + static_cast<std::size_t>(fWidth) * static_cast<std::size_t>(fHeight),
              colour);
}

void IconCanvas::VerticalGradient(DWORD top, DWORD bottom) {
    for (INT y = 0; y < fHeight; ++y) {
        // Dividing by fHeight - 1 lets the last row reach `bottom` exactly; a single row takes
        // `top`.
        const DWORD c =
            Mix(top, bottom,
                fHeight > 1 ? static_cast<float>(y) / static_cast<float>(fHeight - 1) : 0.0f);
        std::fill(fPixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(fWidth),
                  fPixels + static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(fWidth), c);
    }
}

void IconCanvas::Line(float x0, float y0, float x1, float y1, float width, DWORD colour) {
    const float ax = x0 * static_cast<float>(fWidth), ay = y0 * static_cast<float>(fHeight);
    const float bx = x1 * static_cast<float>(fWidth), by = y1 * static_cast<float>(fHeight);
    const float half = width / 2.0f;
    const INT left = static_cast<INT>(std::floor(std::min(ax, bx) - half - 1.0f));
    const INT right = static_cast<INT>(std::ceil(std::max(ax, bx) + half + 1.0f));
    const INT top = static_cast<INT>(std::floor(std::min(ay, by) - half - 1.0f));
    const INT bottom = static_cast<INT>(std::ceil(std::max(ay, by) + half + 1.0f));
    for (INT y = std::max(top, 0); y <= std::min(bottom, fHeight - 1); ++y)
        for (INT x = std::max(left, 0); x <= std::min(right, fWidth - 1); ++x) {
            // Distances are measured from the pixel's centre, hence the 0.5.
            const float d = SegmentDistance(static_cast<float>(x) + 0.5f,
                                            static_cast<float>(y) + 0.5f, ax, ay, bx, by);
            // Coverage falls from 1 to 0 over one pixel across the edge. With width 6, it is full
            // up to 2.5 from the line, half at 3 and none from 3.5.
            Blend(x, y, colour, half + 0.5f - d);
        }
}

void IconCanvas::Circle(float cx, float cy, float radius, float width, DWORD colour) {
    const float px = cx * static_cast<float>(fWidth), py = cy * static_cast<float>(fHeight);
    // Scaled by the height alone, so circles stay round in pictures that are not square.
    const float r = radius * static_cast<float>(fHeight);
    const INT reach = static_cast<INT>(std::ceil(r + width + 1.0f));
    for (INT y = static_cast<INT>(py) - reach; y <= static_cast<INT>(py) + reach; ++y)
        for (INT x = static_cast<INT>(px) - reach; x <= static_cast<INT>(px) + reach; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - px,
                        dy = static_cast<float>(y) + 0.5f - py;
            const float d = std::sqrt(dx * dx + dy * dy);
            // An outline measures from the ring, a disc from its rim: with r = 5 a disc is solid
            // to 4.5 and gone at 5.5.
            const float coverage =
                width > 0.0f ? width / 2.0f + 0.5f - std::fabs(d - r) : r + 0.5f - d;
            Blend(x, y, colour, coverage);
        }
}

void IconCanvas::Rect(float left, float top, float right, float bottom, DWORD colour) {
    // Edges round to whole pixels and the far ones are excluded, so rectangles sharing an edge
    // neither overlap nor leave a gap.
    const INT x0 = static_cast<INT>(std::lround(left * static_cast<float>(fWidth)));
    const INT x1 = static_cast<INT>(std::lround(right * static_cast<float>(fWidth)));
    const INT y0 = static_cast<INT>(std::lround(top * static_cast<float>(fHeight)));
    const INT y1 = static_cast<INT>(std::lround(bottom * static_cast<float>(fHeight)));
    for (INT y = y0; y < y1; ++y)
        for (INT x = x0; x < x1; ++x) Blend(x, y, colour, 1.0f);
}

void IconCanvas::Arrow(float x0, float y0, float x1, float y1, float width, DWORD colour) {
    Line(x0, y0, x1, y1, width, colour);
    // The head in pixels, then back to picture units.
    const float w = static_cast<float>(fWidth), h = static_cast<float>(fHeight);
    const float dx = (x1 - x0) * w, dy = (y1 - y0) * h;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Avoids dividing by zero; Line has already drawn a dot.
    if (length <= 0.0f) return;
    const float ux = dx / length, uy = dy / length;
    // At most 5 pixels, or half a short arrow: 4 for a length of 8.
    const float head = std::min(5.0f, length * 0.5f);
    for (float side : {-1.0f, 1.0f}) {
        // Each barb runs back from the tip and out to one side. For an arrow pointing right with
        // head 5, it ends 5 pixels back and 3.5 above or below.
        const float hx = x1 * w - head * (ux - side * uy * 0.7f);
        const float hy = y1 * h - head * (uy + side * ux * 0.7f);
        Line(x1, y1, hx / w, hy / h, width, colour);
    }
}
