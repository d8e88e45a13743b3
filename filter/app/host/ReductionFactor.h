// The preview's reduction factor: the image must fit the desktop less a
// margin of 240 x 180 pixels for the window's controls.
#pragma once

#include <cstdint>

inline constexpr std::int16_t kPreviewMarginWidth = 240;
inline constexpr std::int16_t kPreviewMarginHeight = 180;

// 1 when the image fits, else the larger of the two ceiling ratios.
std::int16_t ComputeReductionFactor(std::int16_t width, std::int16_t height);
// Ceiling of height / availableHeight and of width / availableWidth (1 where
// the available size suffices); the larger of the two. Available sizes below
// 1 count as 1.
std::int16_t CeilingRatio(std::int16_t width, std::int16_t height, std::int16_t availableWidth,
                          std::int16_t availableHeight);
