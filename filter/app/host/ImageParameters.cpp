/*
 * Keeps one process-wide set of image values, which two setters overwrite in separate groups, so
 * readers see whatever the last call to each setter left.
 */
#include "app/host/ImageParameters.h"

FilterRecord* gFilterRecord = nullptr;
std::int16_t gPlaneCount = 0;
std::int16_t gAlphaPlane = -1;
std::uint8_t gProtectedAlpha = 0;
std::int16_t gPreviewWidth = 0;
std::int16_t gPreviewHeight = 0;
std::int16_t gImageWidth = 0;
std::int16_t gImageHeight = 0;
std::uint8_t gReduced = 0;

// Stores the pointer itself, so the record must stay alive for as long as anything reads it
// through gFilterRecord.
void SetImageParameters(FilterRecord* record, std::int16_t planeCount, std::int16_t alphaPlane,
                        std::uint8_t protectedAlpha, std::int16_t previewWidth,
                        std::int16_t previewHeight) {
    gFilterRecord = record;
    gPlaneCount = planeCount;
    gAlphaPlane = alphaPlane;
    gProtectedAlpha = protectedAlpha;
    gPreviewWidth = previewWidth;
    gPreviewHeight = previewHeight;
}

void SetImageSizes(std::int16_t width, std::int16_t height, std::uint8_t reduced) {
    gImageWidth = width;
    gImageHeight = height;
    gReduced = reduced;
}
