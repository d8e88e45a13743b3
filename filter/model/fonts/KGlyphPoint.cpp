/*
 * Growable arrays for glyph points and for the contours made of them. Each list owns its array;
 * Append asks Resize for room when full, and the contour list copies a contour through Assign, so
 * a stored contour shares no memory with the caller's. New memory is obtained before the old is
 * freed.
 */
#include "model/fonts/KGlyphPoint.h"

#include <algorithm>
#include <new>

KGlyphPointList::KGlyphPointList(std::uint32_t initialCapacity) {
    if (initialCapacity == 0) return;
    points = new (std::nothrow) KGlyphPoint[initialCapacity];
    if (points) capacity = initialCapacity;
}

bool KGlyphPointList::Append(const KGlyphPoint& point) {
    // A full list of 5 points grows to 15, then to 25; one trimmed to 7 grows to 17.
    if (count >= capacity && !Resize(capacity + 10)) return false;
    points[count++] = point;
    return true;
}

bool KGlyphPointList::Resize(std::uint32_t newCapacity) {
    KGlyphPoint* grown = nullptr;
    if (newCapacity > 0) {
        grown = new (std::nothrow) KGlyphPoint[newCapacity];
        if (!grown) return false;
    }
    const std::uint32_t kept = std::min(count, newCapacity);
    std::copy(points, points + kept, grown);
    delete[] points;
    points = grown;
    capacity = newCapacity;
    count = kept;
    return true;
}

bool KGlyphPointList::Assign(const KGlyphPointList& other) {
    if (&other == this) return true;
    KGlyphPoint* copy = nullptr;
    if (other.capacity > 0) {
        copy = new (std::nothrow) KGlyphPoint[other.capacity];
        if (!copy) return false;
        std::copy(other.points, other.points + other.count, copy);
    }
    delete[] points;
    points = copy;
    capacity = other.capacity;
    count = other.count;
    trimmed = other.trimmed;
    // The copy was made at the other list's capacity, so this cuts it to the points in use: 3
    // points in room for 5 end with capacity 3.
    return Resize(count);
}

void KGlyphPointList::Release() {
    delete[] points;
    points = nullptr;
    capacity = count = 0;
    trimmed = 0;
}

KGlyphContourList::KGlyphContourList(std::uint32_t initialCapacity) {
    // If this fails, capacity stays 0 and the next Append tries to allocate again.
    Resize(initialCapacity);
}

bool KGlyphContourList::Append(const KGlyphPointList& contour) {
    if (count >= capacity && !Resize(capacity + 1)) return false;
    if (!contours[count].Assign(contour)) return false;
    ++count;
    return true;
}

bool KGlyphContourList::Resize(std::uint32_t newCapacity) {
    KGlyphPointList* grown = nullptr;
    if (newCapacity > 0) {
        grown = new (std::nothrow) KGlyphPointList[newCapacity];
        if (!grown) return false;
    }
    const std::uint32_t kept = std::min(count, newCapacity);
    for (std::uint32_t i = 0; i < kept; ++i) {
        // Each contour is duplicated with its points; a failure frees the partial copies and
        // leaves the old array untouched.
        if (!grown[i].Assign(contours[i])) {
            delete[] grown;
            return false;
        }
    }
    delete[] contours;
    contours = grown;
    capacity = newCapacity;
    count = kept;
    return true;
}

void KGlyphContourList::Release() {
    delete[] contours;
    contours = nullptr;
    capacity = count = 0;
}
