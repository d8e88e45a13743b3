// Win32 stand-in: decoding of .bmp files and packed device-independent
// bitmaps into 32-bit bitmaps.
#pragma once

#include "gdi_objects.h"

#include <cstddef>

namespace w32 {

// Decodes `size` bytes: a .bmp file (starting "BM") when `file`, else a
// header followed by its colour table and pixels. Headers of 40 bytes or
// more; 1, 4 or 8 bits with a colour table, 24 bits, 32 bits BI_RGB or
// BI_BITFIELDS; rows either way up. The bytes are untrusted: anything that
// does not fit answers null and nothing past `size` is read.
BitmapObject *bmp_decode(const unsigned char *data, size_t size, bool file);

} // namespace w32
