// DArea: a rectangle of four floats (left, top, right, bottom) in which the
// views and cameras keep window extents. Window rectangles are y-down, so a
// window's height is bottom - top.
#pragma once

class DArea {
public:
    DArea() = default;
    DArea(float left, float top, float right, float bottom)
        : fLeft(left), fTop(top), fRight(right), fBottom(bottom) {}

    void Set(float left, float top, float right, float bottom) {
        *this = DArea(left, top, right, bottom);
    }
    // Axis 1: bottom - top; any other axis: right - left.
    float GetSize(int axis) const { return axis == 1 ? fBottom - fTop : fRight - fLeft; }
    float GetWidth() const { return GetSize(0); }
    float GetHeight() const { return GetSize(1); }

    float GetLeft() const { return fLeft; }
    float GetTop() const { return fTop; }
    float GetRight() const { return fRight; }
    float GetBottom() const { return fBottom; }

    void Offset(float dx, float dy) {
        fLeft += dx;
        fRight += dx;
        fTop += dy;
        fBottom += dy;
    }

private:
    float fLeft = 0.0f;
    float fTop = 0.0f;
    float fRight = 0.0f;
    float fBottom = 0.0f;
};
