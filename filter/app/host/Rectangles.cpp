/*
 * Changes and tests 16-bit rectangles in place, and takes ticks and random numbers from the system
 * clock and the C library.
 */
#include "app/host/Rectangles.h"

#include "win32/win_messages.h"

#include <cstdlib>

bool SetRect(PIRect* rect, std::int16_t left, std::int16_t top, std::int16_t right,
             std::int16_t bottom) {
    if (rect == nullptr) return false;
    rect->top = top;
    rect->left = left;
    rect->bottom = bottom;
    rect->right = right;
    return true;
}

void OffsetRect(PIRect* rect, std::int16_t dh, std::int16_t dv) {
    if (rect == nullptr) return;
    rect->left = static_cast<std::int16_t>(rect->left + dh);
    rect->right = static_cast<std::int16_t>(rect->right + dh);
    rect->top = static_cast<std::int16_t>(rect->top + dv);
    rect->bottom = static_cast<std::int16_t>(rect->bottom + dv);
}

bool PointInRect(std::int32_t point, const PIRect& rect) {
    // The casts restore the sign of each half: 0xFFFF0005 is h = -1, v = 5.
    const auto h = static_cast<std::int16_t>(static_cast<std::uint32_t>(point) >> 16);
    const auto v = static_cast<std::int16_t>(point & 0xFFFF);
    return rect.left <= h && h < rect.right && rect.top <= v && v < rect.bottom;
}

// Negative amounts grow the rectangle. Edges may cross: insetting 0..10 by 6 gives 6..4, which
// contains no point.
void InsetRect(PIRect* rect, std::int16_t dh, std::int16_t dv) {
    if (rect == nullptr) return;
    rect->left = static_cast<std::int16_t>(rect->left + dh);
    rect->right = static_cast<std::int16_t>(rect->right - dh);
    rect->top = static_cast<std::int16_t>(rect->top + dv);
    rect->bottom = static_cast<std::int16_t>(rect->bottom - dv);
}

std::uint32_t TickCount() {
    // Whole division: 1000 ms gives 58. The millisecond counter wraps after about 49.7 days, and
    // ticks restart with it.
    return GetTickCount() / 17;
}

int Random() {
    return std::rand();
}
