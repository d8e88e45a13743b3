// Win32 stand-in: the pixel surfaces behind bitmaps and windows.
//
// A surface is 1, 8 (with a colour table), 24 or 32 bits per pixel with rows padded to 4 bytes,
// stored top-down or bottom-up. Its pixels are its own, or the memory of a
// DIB section the caller writes through. Pixels are read and written as
// 0x00RRGGBB values with row 0 on top; a monochrome pixel reads as black or
// white and is set when the colour is white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace w32 {

struct Surface {
    int width = 0;
    int height = 0;
    int bits = 32;
    int rowBytes = 0;
    bool topDown = true;
    unsigned char *pixels = nullptr;
    std::vector<unsigned char> storage;
    std::vector<uint32_t> colours; // 8 bits: the colour of each index

    unsigned char *row(int y) { return pixels + size_t(topDown ? y : height - 1 - y) * size_t(rowBytes); }
    const unsigned char *row(int y) const { return pixels + size_t(topDown ? y : height - 1 - y) * size_t(rowBytes); }
    uint32_t get(int x, int y) const;
    void set(int x, int y, uint32_t rgb);
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Row bytes of a row of `width` pixels padded to 4 bytes; 0 when too large.
size_t surface_row_bytes(int width, int bits);
// Gives the surface its own zeroed pixels; false when the size is not
// positive, too large or out of memory.
bool surface_allocate(Surface &s, int width, int height, int bits, bool topDown = true);
void surface_fill(Surface &s, uint32_t rgb);

// COLORREF (0x00BBGGRR) and pixel (0x00RRGGBB) values swap red and blue.
inline uint32_t swap_red_blue(uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

} // namespace w32
