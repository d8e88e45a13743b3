// Win32 stand-in: .bmp decoding. Every offset and length is checked against
// the data before it is read; sizes are computed in 64 bits.
#include "bmp_decode.h"

#include <cstring>

namespace w32 {
namespace {

// Decodes a bitmap in one pass: headers, then colour masks or palette, then pixels. A cursor moves
// over the parts after the header, and in packed data its final place is where the pixels begin; a
// .bmp file states that offset in its own header instead. The bitmap is allocated only after the
// dimensions and the whole pixel range have passed their checks, so no later step has to release
// it.
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint64_t kMostPixels = uint64_t(1) << 26; // 64 M pixels, 256 MB decoded

uint32_t u32(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const unsigned char *p) {
    return uint16_t(p[0] | p[1] << 8);
}

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    // Scales the field to 0..255: a 5-bit field has max 31, so 31 gives 255 and 16 gives 16 * 255
    // / 31 = 131. An empty mask has max 0 and reads as 0 instead of dividing by it.
    uint32_t read(uint32_t word) const { return max ? ((word & mask) >> shift) * 255u / max : 0; }
};

Channel channel(uint32_t mask) {
    Channel c;
    c.mask = mask;
    // __builtin_ctz is undefined for 0, so an empty mask keeps shift and max at 0.
    if (mask) {
        c.shift = __builtin_ctz(mask);
        c.max = mask >> c.shift;
    }
    return c;
}

} // namespace

BitmapObject *bmp_decode(const unsigned char *data, size_t size, bool file) {
    if (!data)
        return nullptr;
    size_t dib = 0;
    uint64_t pixelOffset = 0;
    if (file) {
        if (size < kFileHeaderSize || data[0] != 'B' || data[1] != 'M')
            return nullptr;
        dib = kFileHeaderSize;
        pixelOffset = u32(data + 10);
    }
    // The subtraction cannot wrap: dib is 0, or 14 after size was found to be at least 14.
    if (size - dib < kInfoHeaderSize)
        return nullptr;
    const unsigned char *h = data + dib;
    const uint32_t headerSize = u32(h);
    const int32_t width = int32_t(u32(h + 4));
    const int32_t height = int32_t(u32(h + 8));
    const uint16_t planes = u16(h + 12), bitCount = u16(h + 14);
    const uint32_t compression = u32(h + 16);
    const uint32_t colorsUsed = u32(h + 32);
    if (headerSize < kInfoHeaderSize || headerSize > size - dib || planes != 1)
        return nullptr;
    // A negative height means rows stored top down. INT32_MIN is refused because its magnitude
    // does not fit the int that gdi_new_bitmap takes.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return nullptr;
    const bool indexed = bitCount == 1 || bitCount == 4 || bitCount == 8;
    const bool bitfields = compression == BI_BITFIELDS;
    if (!(indexed || bitCount == 24 || bitCount == 32) || !(compression == BI_RGB || (bitfields && bitCount == 32)))
        return nullptr;
    const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : int64_t(height));
    if (uint64_t(width) * rows > kMostPixels)
        return nullptr;

    // Colour masks: inside a longer header, else just after the 40 bytes.
    uint64_t cursor = dib + headerSize;
    Channel red = channel(0xFF0000u), green = channel(0x00FF00u), blue = channel(0x0000FFu);
    if (bitfields) {
        uint64_t masksAt = dib + kInfoHeaderSize;
        // With a 40-byte header the three masks follow it and push the cursor on by 12; a longer
        // header already counts them in its size.
        if (headerSize == kInfoHeaderSize)
            cursor += 12;
        if (masksAt + 12 > size)
            return nullptr;
        red = channel(u32(data + masksAt));
        green = channel(u32(data + masksAt + 4));
        blue = channel(u32(data + masksAt + 8));
    }
    uint32_t palette[256] = {};
    uint32_t paletteSize = 0;
    if (indexed) {
        const uint32_t most = 1u << bitCount;
        // A count of 0 means the full table, such as 16 colours at 4 bits.
        paletteSize = colorsUsed ? colorsUsed : most;
        if (paletteSize > most)
            return nullptr;
        if (cursor + uint64_t(paletteSize) * 4 > size)
            return nullptr;
        for (uint32_t i = 0; i < paletteSize; ++i) {
            const unsigned char *q = data + cursor + size_t(i) * 4;
            palette[i] = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
        }
        cursor += uint64_t(paletteSize) * 4;
    }
    if (!file)
        pixelOffset = cursor;
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes.
    const uint64_t rowBytes = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    // Testing the offset first keeps the subtraction from wrapping, and the pixel limit above
    // keeps the product well inside 64 bits.
    if (pixelOffset > size || rowBytes * rows > size - pixelOffset)
        return nullptr;

    BitmapObject *b = gdi_new_bitmap(width, int(rows), 32);
    if (!b)
        return nullptr;
    const bool topDown = height < 0;
    for (uint64_t r = 0; r < rows; ++r) {
        const unsigned char *src = data + pixelOffset + rowBytes * r;
        auto *out = reinterpret_cast<uint32_t *>(b->surface.row(int(topDown ? r : rows - 1 - r)));
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v;
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const uint32_t bitPos = uint32_t(x) * bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bitPos 12:
                // byte 1, shift 8 - 4 - 4 = 0, the low half. An index past a shortened palette
                // becomes black.
                const uint32_t index = (src[bitPos / 8] >> (8 - bitCount - bitPos % 8)) & ((1u << bitCount) - 1);
                v = index < paletteSize ? palette[index] : 0;
                break;
            }
            case 24: {
                const unsigned char *p = src + size_t(x) * 3;
                v = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                break;
            }
            default: {
                const uint32_t word = u32(src + size_t(x) * 4);
                v = red.read(word) << 16 | green.read(word) << 8 | blue.read(word);
            }
            }
            out[x] = v;
        }
    }
    return b;
}

} // namespace w32
