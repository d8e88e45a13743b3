// A tiny painter for the filter's pictures: anti-aliased strokes, discs and
// fills in a 32-bit top-down pixel buffer, in coordinates from 0 to 1 across
// the picture (x to the right, y down).
#pragma once

#include "win32/win_base.h"

#include <cstdint>

class IconCanvas {
public:
    IconCanvas(DWORD* pixels, INT width, INT height)
        : fPixels(pixels), fWidth(width), fHeight(height) {}

    void Fill(DWORD colour);
    // Rows from top to bottom blended from one colour to the other.
    void VerticalGradient(DWORD top, DWORD bottom);
    // A stroke of the given width in pixels.
    void Line(float x0, float y0, float x1, float y1, float width, DWORD colour);
    // A circle's outline (width > 0) or a disc (width 0); radius in units
    // of the picture's height.
    void Circle(float cx, float cy, float radius, float width, DWORD colour);
    void Rect(float left, float top, float right, float bottom, DWORD colour);
    // An arrow from (x0, y0) to (x1, y1) with its head at the end.
    void Arrow(float x0, float y0, float x1, float y1, float width, DWORD colour);

    INT Width() const { return fWidth; }
    INT Height() const { return fHeight; }

private:
    void Blend(INT x, INT y, DWORD colour, float coverage);

    DWORD* fPixels;
    INT fWidth;
    INT fHeight;
};
