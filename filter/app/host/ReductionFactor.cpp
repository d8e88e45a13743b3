/*
 * Measures the desktop, takes off the margin and, when either image side is too long, lets
 * CeilingRatio find the whole-number divisor that makes both fit.
 */
#include "app/host/ReductionFactor.h"

#include "win32/win_windows.h"

#include <algorithm>

std::int16_t CeilingRatio(std::int16_t width, std::int16_t height, std::int16_t availableWidth,
                          std::int16_t availableHeight) {
    // A desktop no larger than the margin leaves nothing to divide by.
    const int aw = std::max<int>(availableWidth, 1);
    const int ah = std::max<int>(availableHeight, 1);
    // Adding ah - 1 rounds the division up: 2000 rows into 900 give 2899 / 900 = 3, where 2 would
    // leave 1000 rows, too many.
    const int rh = ah >= height ? 1 : (height + ah - 1) / ah;
    const int rw = aw >= width ? 1 : (width + aw - 1) / aw;
    return static_cast<std::int16_t>(std::max(rh, rw));
}

std::int16_t ComputeReductionFactor(std::int16_t width, std::int16_t height) {
    RECT desktop{};
    GetClientRect(GetDesktopWindow(), &desktop);
    const auto availableWidth =
        static_cast<std::int16_t>(desktop.right - desktop.left - kPreviewMarginWidth);
    const auto availableHeight =
        static_cast<std::int16_t>(desktop.bottom - desktop.top - kPreviewMarginHeight);
    if (width <= availableWidth && height <= availableHeight) return 1;
    return CeilingRatio(width, height, availableWidth, availableHeight);
}
