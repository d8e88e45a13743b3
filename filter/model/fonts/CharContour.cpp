/*
 * Owns a contour's points and control flags as two arrays of equal length, replaced and freed
 * together.
 */
#include "model/fonts/GlyphContours.h"

#include <new>

CharContour::~CharContour() {
    delete[] points;
    delete[] controlFlags;
}

bool CharContour::Allocate(std::uint32_t n) {
    delete[] points;
    delete[] controlFlags;
    points = new (std::nothrow) ContourPoint[n];
    controlFlags = new (std::nothrow) std::uint16_t[n];
    count = (points && controlFlags) ? n : 0;
    // A zero n also ends here, as a success; a failed allocation leaves the same empty state.
    if (count != n || n == 0) {
        delete[] points;
        delete[] controlFlags;
        points = nullptr;
        controlFlags = nullptr;
        count = 0;
        return n == 0;
    }
    return true;
}
