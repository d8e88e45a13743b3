// Win32 stand-in: pixel access and allocation of surfaces.
#include "gdi_surface.h"

#include <cstring>
#include <new>

namespace w32 {
namespace {

// Allocates surfaces and converts between their stored pixels and 0x00RRGGBB values at 1, 8, 24
// and 32 bits. surface_allocate sizes and clears the storage, after which get, set and
// surface_fill find each line through row() and branch on the depth. Storing in 8 bits picks the
// colour table entry with the smallest squared RGB distance, the lowest index winning a tie and an
// empty table giving 0. Coordinates must already lie within the surface.
uint8_t nearest_index(const std::vector<uint32_t> &colours, uint32_t rgb) {
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < colours.size() && i < 256; ++i) {
        long d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            long c = long((colours[i] >> shift) & 0xFF) - long((rgb >> shift) & 0xFF);
            d += c * c;
        }
        if (bestDistance < 0 || d < bestDistance)
            bestDistance = d, best = int(i);
    }
    return uint8_t(best);
}

} // namespace

// Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, which round up to 8
// units or 32 bytes. A width out of range gives 0, which surface_allocate takes as failure.
size_t surface_row_bytes(int width, int bits) {
    if (width <= 0 || width > (1 << 24))
        return 0;
    return ((size_t(width) * size_t(bits) + 31) / 32) * 4;
}

bool surface_allocate(Surface &s, int width, int height, int bits, bool topDown) {
    size_t rowBytes = surface_row_bytes(width, bits);
    if (!rowBytes || height <= 0 || height > (1 << 24) || rowBytes * size_t(height) > (size_t(1) << 31))
        return false;
    try {
        // Done before any field is set, so a failed allocation leaves the old size and format in
        // place. The zeros make every pixel black, or index 0 at 8 bits.
        s.storage.assign(rowBytes * size_t(height), 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.rowBytes = int(rowBytes);
    s.topDown = topDown;
    // Points into storage, so anything that resizes storage must set it again.
    s.pixels = s.storage.data();
    return true;
}

uint32_t Surface::get(int x, int y) const {
    const unsigned char *r = row(y);
    switch (bits) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5. The mask in
    // set() follows the same order.
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFFu : 0u;
    // An index beyond the colour table reads as black.
    case 8: return x >= 0 && r[x] < colours.size() ? colours[r[x]] : 0u;
    case 24: {
        const unsigned char *p = r + size_t(x) * 3;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, r + size_t(x) * 4, 4);
        return v & 0xFFFFFFu;
    }
    }
}

void Surface::set(int x, int y, uint32_t rgb) {
    unsigned char *r = row(y);
    switch (bits) {
    case 1: {
        unsigned char bit = uint8_t(0x80u >> (x & 7));
        // Only pure white sets the bit; there is no threshold, so even 0xFEFEFE is stored as
        // black.
        if ((rgb & 0xFFFFFFu) == 0xFFFFFFu)
            r[x >> 3] |= bit;
        else
            r[x >> 3] &= uint8_t(~bit);
        break;
    }
    case 8: r[x] = nearest_index(colours, rgb); break;
    case 24: {
        unsigned char *p = r + size_t(x) * 3;
        p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
        break;
    }
    default: {
        uint32_t v = rgb & 0xFFFFFFu;
        std::memcpy(r + size_t(x) * 4, &v, 4);
    }
    }
}

void surface_fill(Surface &s, uint32_t rgb) {
    // At 32 bits whole pixels are written directly, with the top byte cleared as in set(). Other
    // depths go through set(), which at 8 bits searches the colour table again for each pixel.
    if (s.bits == 32) {
        uint32_t v = rgb & 0xFFFFFFu;
        for (int y = 0; y < s.height; ++y) {
            auto *r = reinterpret_cast<uint32_t *>(s.row(y));
            for (int x = 0; x < s.width; ++x)
                r[x] = v;
        }
        return;
    }
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.set(x, y, rgb);
}

} // namespace w32
