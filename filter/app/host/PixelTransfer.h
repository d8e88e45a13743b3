// Pixels between the host's interleaved 8-bit planes and 32-bit pixel maps,
// and the compositing of a rendered, premultiplied pixel map over the host's
// pixels.
//
// A pixel map pixel is alpha << 24 | red << 16 | green << 8 | blue. Every
// function walks (bottom - top) rows of (right - left) pixels from the base
// address; the bounds' origin does not offset the walk. In a host pixel of P
// bytes, bytes 0-2 are red, green and blue (the first three inks of a CMYK
// image), byte A (A >= 3) is the transparency, A = -1 meaning none. No
// function allocates.
#pragma once

#include "framework/ApplicationServices.h"
#include "host/filter_record.h"

#include <cstdint>

// PixMapRecord and CompositePixMapOver are declared with the framework's
// application services.

inline constexpr std::int16_t kNoAlphaPlane = -1;

std::int32_t PixelsPerRow(std::int16_t rowBytes);
bool SameBounds(const PIRect& a, const PIRect& b);

void PlanesToPixMap(const PixMapRecord& map, const std::uint8_t* data, std::int32_t rows,
                    std::int32_t columns, std::int16_t alphaPlane, std::int16_t planeCount,
                    std::int32_t rowBytes);
void PixMapToPlanes(const PixMapRecord& map, std::uint8_t* data, std::int32_t rows,
                    std::int32_t columns, std::int16_t alphaPlane, std::int16_t planeCount,
                    std::int32_t rowBytes);

// Composites the rendered pixels over the in pixels into the out pixels;
// nothing when the two plane counts differ.
void CompositeOverPlanes(const PixMapRecord& map, const std::uint8_t* inData, std::uint8_t* outData,
                         std::int32_t rows, std::int32_t columns, std::int16_t alphaPlane,
                         std::int16_t inPlanes, std::int32_t inRowBytes, std::int16_t outPlanes,
                         std::int32_t outRowBytes);
// The same for a protected transparency: the out buffer holds only the three
// colour planes (its plane count is not compared with the in pixels'), and
// the host's transparency is never written.
void CompositeOverPlanesProtected(const PixMapRecord& map, const std::uint8_t* inData,
                                  std::uint8_t* outData, std::int32_t rows, std::int32_t columns,
                                  std::int16_t alphaPlane, std::int16_t inPlanes,
                                  std::int32_t inRowBytes, std::int16_t outPlanes,
                                  std::int32_t outRowBytes);

// Pixel map to pixel map; each does nothing unless the bounds are equal.
void CopyPixMapBytes(const PixMapRecord& source, const PixMapRecord& destination);
void CopyPixMapPixels(const PixMapRecord& source, const PixMapRecord& destination);
// Copies every source pixel whose colour differs from the key (16-bit
// channels, their high bytes compared).
void CopyPixMapKeyed(const PixMapRecord& source, const PixMapRecord& destination,
                     const RGBColor& key);
void SetPixMapOpaque(const PixMapRecord& map);
// Alpha into byte 0 and the mean of red, green and blue into byte 1.
void PixMapToGrayAlphaPlanes(const PixMapRecord& map, std::uint8_t* data, std::int32_t rows,
                             std::int32_t columns, std::int16_t planeCount, std::int32_t rowBytes);

// A rendered pixel with premultiplied colour.
struct RenderedPixel {
    std::uint8_t r, g, b, a;
};
struct HostPixel {
    std::uint8_t r, g, b, a;
};

// Scales a colour brighter than its alpha down, keeping its hue, until its
// largest channel equals the alpha.
RenderedPixel ClampPremultiplied(RenderedPixel p);
HostPixel CompositePixel(HostPixel host, RenderedPixel rendered);
// Colour only; the host's transparency stays as it was.
HostPixel CompositePixelProtected(HostPixel host, RenderedPixel rendered);
