// Precision follows the compositing rules exactly: 1/255 is the double
// 0.003921568, the clamp scale and the un-premultiplying factor are held in
// single precision and applied in double, and every float-to-byte conversion
// truncates. Channel sums saturate at 255 where a wrap would turn a bright
// channel dark.
#include "app/host/PixelTransfer.h"

#include <algorithm>
#include <cstring>

namespace {

// Slightly below the true 1/255, so 1 - a * kOneOver255 comes out a hair large and a white host
// channel truncates to exactly 255 - a. For a = 1, 255 * 0.996078432 is 254.00000016, giving 254;
// a constant rounded up to 0.003921569 would give 253.
constexpr double kOneOver255 = 0.003921568;

// Goes through int because converting an out-of-range double straight to a byte is undefined. A
// value of 256 or more keeps just its low eight bits, so callers have to bound it first.
inline std::uint8_t Trunc8(double v) {
    return static_cast<std::uint8_t>(static_cast<int>(v));
}

inline RenderedPixel Unpack(std::uint32_t p) {
    return RenderedPixel{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                         static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
}

inline std::uint32_t Pack(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | b;
}

// Negative when bottom lies above top: row loops then do nothing, but a byte count built from it
// must be clamped to 0 first.
inline std::int32_t Rows(const PixMapRecord& map) {
    return map.bounds.bottom - map.bounds.top;
}

} // namespace

// The mask drops the top bit, so a row size stored with that bit set (negative as a 16-bit value)
// still gives a usable stride: 0x8190 becomes 400 bytes, or 100 pixels.
std::int32_t PixelsPerRow(std::int16_t rowBytes) {
    return (rowBytes & 0x7FFF) / 4;
}

bool SameBounds(const PIRect& a, const PIRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The walk is sized by the arguments, not by map.bounds, so rows and columns must fit both
// buffers. The two strides differ in kind: rowBytes is used as given, in bytes, while the map's
// passes through PixelsPerRow.
void PlanesToPixMap(const PixMapRecord& map, const std::uint8_t* data, std::int32_t rows,
                    std::int32_t columns, std::int16_t alphaPlane, std::int16_t planeCount,
                    std::int32_t rowBytes) {
    const std::int32_t stride = PixelsPerRow(map.rowBytes);
    for (std::int32_t row = 0; row < rows; ++row) {
        const std::uint8_t* in = data + static_cast<std::ptrdiff_t>(row) * rowBytes;
        std::uint32_t* out = map.baseAddr + static_cast<std::ptrdiff_t>(row) * stride;
        for (std::int32_t col = 0; col < columns; ++col, in += planeCount) {
            // Without a transparency plane the pixel becomes opaque; a 0 here would make
            // CompositePixMapOver skip it.
            const std::uint8_t alpha = alphaPlane == kNoAlphaPlane ? 255 : in[alphaPlane];
            out[col] = Pack(alpha, in[0], in[1], in[2]);
        }
    }
}

// The reverse of PlanesToPixMap. Colour is stored as it stands, without dividing by alpha, and
// planes other than 0-2 and the alpha plane keep their old bytes, such as byte 3 of a CMYK pixel.
void PixMapToPlanes(const PixMapRecord& map, std::uint8_t* data, std::int32_t rows,
                    std::int32_t columns, std::int16_t alphaPlane, std::int16_t planeCount,
                    std::int32_t rowBytes) {
    const std::int32_t stride = PixelsPerRow(map.rowBytes);
    for (std::int32_t row = 0; row < rows; ++row) {
        std::uint8_t* out = data + static_cast<std::ptrdiff_t>(row) * rowBytes;
        const std::uint32_t* in = map.baseAddr + static_cast<std::ptrdiff_t>(row) * stride;
        for (std::int32_t col = 0; col < columns; ++col, out += planeCount) {
            const RenderedPixel p = Unpack(in[col]);
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            if (alphaPlane != kNoAlphaPlane) out[alphaPlane] = p.a;
        }
    }
}

RenderedPixel ClampPremultiplied(RenderedPixel p) {
    // Avoids dividing by zero; leftover colour does no harm, since both compositors return the
    // host pixel for alpha 0.
    if (p.a == 0) return p;
    const float f = 1.0f / static_cast<float>(p.a);
    // m is the largest channel divided by alpha, so above 1 means brighter than premultiplied
    // colour can be. For (128, 64, 32) with alpha 64, m is 2 and the result is (64, 32, 16).
    float m = static_cast<float>(p.r) * f;
    m = std::max(m, static_cast<float>(p.g) * f);
    m = std::max(m, static_cast<float>(p.b) * f);
    if (m > 1.0f) {
        const float s = 1.0f / m;
        p.r = Trunc8(p.r * static_cast<double>(s));
        p.g = Trunc8(p.g * static_cast<double>(s));
        p.b = Trunc8(p.b * static_cast<double>(s));
    }
    return p;
}

// Mixes premultiplied rendered colour with a host colour that is not premultiplied, and returns
// the latter kind. The rendered pixel must have passed through ClampPremultiplied: with each
// channel at most c.a, the sums below stay within 255, while a larger one would wrap in the byte
// cast.
HostPixel CompositePixel(HostPixel host, RenderedPixel rendered) {
    const RenderedPixel& c = rendered;
    if (c.a == 0) return host;
    if (c.a == 255) return HostPixel{c.r, c.g, c.b, 255};
    // A fully transparent host pixel contributes no colour, so the rendered colour is only divided
    // by its alpha: (64, 32, 0) with alpha 128 is scaled by 1.9921875 and truncates to (127, 63,
    // 0).
    if (host.a == 0) {
        const float u = 255.0f / static_cast<float>(c.a);
        return HostPixel{Trunc8(c.r * static_cast<double>(u)), Trunc8(c.g * static_cast<double>(u)),
                         Trunc8(c.b * static_cast<double>(u)), c.a};
    }
    // The result stays opaque, so no division by alpha follows. Rendered 100 at alpha 128 over
    // host 200 gives 100 + 99 = 199.
    if (host.a == 255) {
        const double t = 1.0 - c.a * kOneOver255;
        return HostPixel{static_cast<std::uint8_t>(c.r + static_cast<int>(host.r * t)),
                         static_cast<std::uint8_t>(c.g + static_cast<int>(host.g * t)),
                         static_cast<std::uint8_t>(c.b + static_cast<int>(host.b * t)), 255};
    }
    const double t = (1.0 - c.a * kOneOver255) * (host.a * kOneOver255);
    // The larger alpha is the result's alpha and also the divisor, so the quotient can pass 255
    // and needs the limit in the lambda. Rendered 128 over host 255, both at alpha 128, sums to
    // 128 + 63 = 191, and 191 * 1.9921875 is about 380, stored as 255.
    const std::uint8_t oa = std::max(c.a, host.a);
    const float u = 255.0f / static_cast<float>(oa);
    auto channel = [&](std::uint8_t rc, std::uint8_t ic) {
        const auto sum = static_cast<std::uint8_t>(rc + static_cast<int>(ic * t));
        return static_cast<std::uint8_t>(
            std::min(static_cast<int>(sum * static_cast<double>(u)), 255));
    };
    return HostPixel{channel(c.r, host.r), channel(c.g, host.g), channel(c.b, host.b), oa};
}

HostPixel CompositePixelProtected(HostPixel host, RenderedPixel rendered) {
    const RenderedPixel& c = rendered;
    if (c.a == 0 || host.a == 0) return host;
    const double t = 1.0 - c.a * kOneOver255;
    return HostPixel{static_cast<std::uint8_t>(c.r + static_cast<int>(host.r * t)),
                     static_cast<std::uint8_t>(c.g + static_cast<int>(host.g * t)),
                     static_cast<std::uint8_t>(c.b + static_cast<int>(host.b * t)), host.a};
}

namespace {

// The walk both plane compositors share; `Protected` writes no alpha and
// moves its out pointer by three bytes a pixel.
template <bool Protected>
void CompositeWalk(const PixMapRecord& map, const std::uint8_t* inData, std::uint8_t* outData,
                   std::int32_t rows, std::int32_t columns, std::int16_t alphaPlane,
                   std::int16_t inPlanes, std::int32_t inRowBytes, std::int16_t outPlanes,
                   std::int32_t outRowBytes) {
    const std::int32_t stride = PixelsPerRow(map.rowBytes);
    const std::int32_t outStep = Protected ? 3 : outPlanes;
    for (std::int32_t row = 0; row < rows; ++row) {
        // Each row start is computed afresh from the row bytes, so padding after the last pixel is
        // skipped whatever the pixel step.
        const std::uint8_t* in = inData + static_cast<std::ptrdiff_t>(row) * inRowBytes;
        std::uint8_t* out = outData + static_cast<std::ptrdiff_t>(row) * outRowBytes;
        const std::uint32_t* pixels = map.baseAddr + static_cast<std::ptrdiff_t>(row) * stride;
        for (std::int32_t col = 0; col < columns; ++col, in += inPlanes, out += outStep) {
            // Clamping comes first because the compositing sums rely on no channel exceeding its
            // alpha.
            const RenderedPixel rendered = ClampPremultiplied(Unpack(pixels[col]));
            // With no transparency plane the host counts as opaque, which keeps CompositePixel out
            // of its two branches that divide by alpha.
            const std::uint8_t ia = alphaPlane == kNoAlphaPlane ? 255 : in[alphaPlane];
            const HostPixel host{in[0], in[1], in[2], ia};
            const HostPixel result = Protected ? CompositePixelProtected(host, rendered)
                                               : CompositePixel(host, rendered);
            out[0] = result.r;
            out[1] = result.g;
            out[2] = result.b;
            if (!Protected && alphaPlane != kNoAlphaPlane) out[alphaPlane] = result.a;
        }
    }
}

} // namespace

void CompositeOverPlanes(const PixMapRecord& map, const std::uint8_t* inData, std::uint8_t* outData,
                         std::int32_t rows, std::int32_t columns, std::int16_t alphaPlane,
                         std::int16_t inPlanes, std::int32_t inRowBytes, std::int16_t outPlanes,
                         std::int32_t outRowBytes) {
    // One alphaPlane index addresses both buffers, so their pixels must have the same layout.
    if (inPlanes != outPlanes) return;
    CompositeWalk<false>(map, inData, outData, rows, columns, alphaPlane, inPlanes, inRowBytes,
                         outPlanes, outRowBytes);
}

void CompositeOverPlanesProtected(const PixMapRecord& map, const std::uint8_t* inData,
                                  std::uint8_t* outData, std::int32_t rows, std::int32_t columns,
                                  std::int16_t alphaPlane, std::int16_t inPlanes,
                                  std::int32_t inRowBytes, std::int16_t outPlanes,
                                  std::int32_t outRowBytes) {
    CompositeWalk<true>(map, inData, outData, rows, columns, alphaPlane, inPlanes, inRowBytes,
                        outPlanes, outRowBytes);
}

// Treats the destination as opaque: its alpha is not read, and blended pixels are written with
// 255. Pixels under a fully transparent source keep their old alpha.
void CompositePixMapOver(const PixMapRecord& source, const PixMapRecord& destination) {
    if (!SameBounds(source.bounds, destination.bounds)) return;
    const std::int32_t rows = Rows(source);
    const std::int32_t columns = source.bounds.right - source.bounds.left;
    const std::int32_t sourceStride = PixelsPerRow(source.rowBytes);
    const std::int32_t destinationStride = PixelsPerRow(destination.rowBytes);
    for (std::int32_t row = 0; row < rows; ++row) {
        const std::uint32_t* s = source.baseAddr + static_cast<std::ptrdiff_t>(row) * sourceStride;
        std::uint32_t* d =
            destination.baseAddr + static_cast<std::ptrdiff_t>(row) * destinationStride;
        for (std::int32_t col = 0; col < columns; ++col) {
            const RenderedPixel sp = Unpack(s[col]);
            if (sp.a == 0) continue;
            if (sp.a == 255) {
                d[col] = s[col];
                continue;
            }
            const RenderedPixel dp = Unpack(d[col]);
            const float t = 1.0f - static_cast<float>(sp.a) / 255.0f;
            // The source is not clamped here, so the limit matters: 200 at alpha 128 over 200
            // gives 299, stored as 255.
            auto channel = [t](std::uint8_t sc, std::uint8_t dc) {
                const int v = static_cast<int>(sc + dc * static_cast<double>(t));
                return static_cast<std::uint8_t>(std::min(v, 255));
            };
            d[col] = Pack(255, channel(sp.r, dp.r), channel(sp.g, dp.g), channel(sp.b, dp.b));
        }
    }
}

// Copies whole rows, padding included, in one block sized by the source's row bytes. Equal bounds
// do not imply equal row bytes, so maps whose strides differ need CopyPixMapPixels. The buffers
// must not overlap.
void CopyPixMapBytes(const PixMapRecord& source, const PixMapRecord& destination) {
    if (!SameBounds(source.bounds, destination.bounds)) return;
    // A negative row count would turn into a huge size_t.
    const std::size_t bytes =
        static_cast<std::size_t>(std::max(Rows(source), 0)) * (source.rowBytes & 0x7FFF);
    std::memcpy(destination.baseAddr, source.baseAddr, bytes);
}

// Steps each map by its own stride, so row sizes may differ; padding is left alone.
void CopyPixMapPixels(const PixMapRecord& source, const PixMapRecord& destination) {
    if (!SameBounds(source.bounds, destination.bounds)) return;
    const std::int32_t rows = Rows(source);
    const std::int32_t columns = source.bounds.right - source.bounds.left;
    const std::int32_t sourceStride = PixelsPerRow(source.rowBytes);
    const std::int32_t destinationStride = PixelsPerRow(destination.rowBytes);
    for (std::int32_t row = 0; row < rows; ++row)
        for (std::int32_t col = 0; col < columns; ++col)
            destination.baseAddr[static_cast<std::ptrdiff_t>(row) * destinationStride + col] =
                source.baseAddr[static_cast<std::ptrdiff_t>(row) * sourceStride + col];
}

void CopyPixMapKeyed(const PixMapRecord& source, const PixMapRecord& destination,
                     const RGBColor& key) {
    if (!SameBounds(source.bounds, destination.bounds)) return;
    // A key of (0xFFFF, 0, 0xFFFF) becomes 0xFF00FF. Alpha takes no part in the comparison but is
    // copied with the pixel.
    const std::uint32_t keyColour = static_cast<std::uint32_t>(key.red >> 8) << 16 |
                                    static_cast<std::uint32_t>(key.green >> 8) << 8 |
                                    static_cast<std::uint32_t>(key.blue >> 8);
    // Covers the rows as one flat run including padding, with the same index into both maps, so
    // both need the same row bytes.
    const std::int64_t count =
        static_cast<std::int64_t>(std::max(Rows(source), 0)) * (source.rowBytes & 0x7FFF) / 4;
    for (std::int64_t i = 0; i < count; ++i)
        if ((source.baseAddr[i] & 0xFFFFFF) != keyColour)
            destination.baseAddr[i] = source.baseAddr[i];
}

// Leaves colour as it is; for premultiplied pixels that equals compositing them over black.
void SetPixMapOpaque(const PixMapRecord& map) {
    const std::int32_t rows = Rows(map);
    const std::int32_t columns = map.bounds.right - map.bounds.left;
    const std::int32_t stride = PixelsPerRow(map.rowBytes);
    for (std::int32_t row = 0; row < rows; ++row)
        for (std::int32_t col = 0; col < columns; ++col)
            map.baseAddr[static_cast<std::ptrdiff_t>(row) * stride + col] |= 0xFF000000u;
}

// Writes two bytes per pixel, so planeCount must be at least 2; further planes are untouched.
void PixMapToGrayAlphaPlanes(const PixMapRecord& map, std::uint8_t* data, std::int32_t rows,
                             std::int32_t columns, std::int16_t planeCount, std::int32_t rowBytes) {
    const std::int32_t stride = PixelsPerRow(map.rowBytes);
    for (std::int32_t row = 0; row < rows; ++row) {
        std::uint8_t* out = data + static_cast<std::ptrdiff_t>(row) * rowBytes;
        const std::uint32_t* in = map.baseAddr + static_cast<std::ptrdiff_t>(row) * stride;
        for (std::int32_t col = 0; col < columns; ++col, out += planeCount) {
            const RenderedPixel p = Unpack(in[col]);
            out[0] = p.a;
            // The factor lies just below one third and the product is truncated, so white, with a
            // sum of 765, yields 254.
            out[1] = Trunc8((p.r + p.g + p.b) * 0.33333333333);
        }
    }
}
