// DArea: a rectangle of four floats (left, top, right, bottom) in which the
// views and cameras keep window extents. Window rectangles are y-down, so a
// window's height is bottom - top.
#pragma once

class DArea {
public:
    DArea() = default;
    DArea(float left, float top, float right, float bottom) : left_(left), top_(top), right_(right), bottom_(bottom) {}

    void Set(float left, float top, float right, float bottom) { *this = DArea(left, top, right, bottom); }
    // Axis 1: bottom - top; any other axis: right - left.
    float GetSize(int axis) const { return axis == 1 ? bottom_ - top_ : right_ - left_; }
    float GetWidth() const { return GetSize(0); }
    float GetHeight() const { return GetSize(1); }

    float GetLeft() const { return left_; }
    float GetTop() const { return top_; }
    float GetRight() const { return right_; }
    float GetBottom() const { return bottom_; }

    void Offset(float dx, float dy) {
        left_ += dx;
        right_ += dx;
        top_ += dy;
        bottom_ += dy;
    }

private:
    float left_ = 0.0f;
    float top_ = 0.0f;
    float right_ = 0.0f;
    float bottom_ = 0.0f;
};
