// Rectangles of the host interface (four 16-bit values: top, left, bottom,
// right), points packed as (h << 16) | v, ticks and random numbers.
//
// These overload the system's rectangle routines by their rectangle type.
#pragma once

#include "host/filter_record.h"

#include <cstdint>

// Stores top, left, bottom, right; false when the rectangle is missing.
bool SetRect(PIRect* rect, std::int16_t left, std::int16_t top, std::int16_t right,
             std::int16_t bottom);
void OffsetRect(PIRect* rect, std::int16_t dh, std::int16_t dv);
// left <= h < right and top <= v < bottom, h in the high half of `point`.
bool PointInRect(std::int32_t point, const PIRect& rect);
void InsetRect(PIRect* rect, std::int16_t dh, std::int16_t dv);
// The system's milliseconds in sixtieths of a second (17 ms each).
std::uint32_t TickCount();
int Random();
