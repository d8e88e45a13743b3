// The image parameters Start records for the main window and the view: the
// host's record, the plane layout and the preview and image sizes.
#pragma once

#include "host/filter_record.h"

#include <cstdint>

extern FilterRecord* gFilterRecord;
extern std::int16_t gPlaneCount;
extern std::int16_t gAlphaPlane; // -1: no transparency plane
extern std::uint8_t gProtectedAlpha;
extern std::int16_t gPreviewWidth;
extern std::int16_t gPreviewHeight;
extern std::int16_t gImageWidth;
extern std::int16_t gImageHeight;
extern std::uint8_t gReduced;

void SetImageParameters(FilterRecord* record, std::int16_t planeCount, std::int16_t alphaPlane,
                        std::uint8_t protectedAlpha, std::int16_t previewWidth,
                        std::int16_t previewHeight);
void SetImageSizes(std::int16_t width, std::int16_t height, std::uint8_t reduced);
