// Win32 stand-in: bitmaps from a module's resources and from .bmp files.
#include "bmp_decode.h"
#include "file_paths.h"
#include "user_state.h"

#include <cstdio>
#include <vector>

namespace w32 {
namespace {

// Finds a bitmap by name in a module's tables, or by path on disk, and turns it into a 32-bit
// bitmap object. Module bitmaps are either painted by a callback or decoded from embedded bytes;
// files are read whole and go through the same decoder. The helpers answer null for every failure,
// and the two exported loaders turn that into an error code.
constexpr long kLargestFile = 1L << 28;

BitmapObject *painted_bitmap(const W32BitmapResource &r) {
    BitmapObject *b = gdi_new_bitmap(r.width, r.height, 32);
    if (!b || !r.paint)
        return b;
    // The callback fills a tightly packed, zeroed buffer; the copy then goes row by row through
    // surface.row, so it does not depend on the surface's stride. The mask clears the top byte of
    // each pixel.
    std::vector<DWORD> pixels(size_t(r.width) * size_t(r.height), 0);
    r.paint(pixels.data(), r.width, r.height);
    for (int y = 0; y < r.height; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(b->surface.row(y));
        for (int x = 0; x < r.width; ++x)
            row[x] = pixels[size_t(y) * size_t(r.width) + size_t(x)] & 0xFFFFFFu;
    }
    return b;
}

BitmapObject *resource_bitmap(HINSTANCE instance, LPCSTR name) {
    const W32ResourceTable *table = resource_table_of(instance);
    if (!table || !name)
        return nullptr;
    for (UINT i = 0; i < table->bitmapCount; ++i)
        if (same_resource_name(table->bitmaps[i].name, name))
            return painted_bitmap(table->bitmaps[i]);
    // Painted bitmaps come first, so one of the same name hides an embedded one here.
    for (UINT i = 0; i < table->dataCount; ++i) {
        const W32DataResource &d = table->data[i];
        if (same_resource_name(d.type, RT_BITMAP) && same_resource_name(d.name, name)) {
            auto *bytes = static_cast<const unsigned char *>(d.data);
            bool file = d.size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
            return bmp_decode(bytes, d.size, file);
        }
    }
    return nullptr;
}

BitmapObject *file_bitmap(LPCSTR path) {
    if (!path)
        return nullptr;
    FILE *f = std::fopen(native_path(path).c_str(), "rb");
    if (!f)
        return nullptr;
    std::vector<unsigned char> bytes;
    // Stays -1 if seeking fails, so a failed seek, an empty file and one above kLargestFile all
    // leave bytes empty and answer null. A short read clears it for the same reason.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size > 0 && size <= kLargestFile && std::fseek(f, 0, SEEK_SET) == 0) {
        bytes.resize(size_t(size));
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            bytes.clear();
    }
    std::fclose(f);
    return bytes.empty() ? nullptr : bmp_decode(bytes.data(), bytes.size(), true);
}

} // namespace
} // namespace w32

using namespace w32;

extern "C" HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    BitmapObject *b = resource_bitmap(instance, name);
    if (!b)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return b ? bitmap_handle(b) : nullptr;
}

extern "C" HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, INT width, INT height, UINT flags) {
    (void)width;
    (void)height;
    if (type != IMAGE_BITMAP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BitmapObject *b = (flags & LR_LOADFROMFILE) ? file_bitmap(name) : resource_bitmap(instance, name);
    if (!b) {
        SetLastError((flags & LR_LOADFROMFILE) ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The handle is the address of the GdiObject base, so the cast must come before the pointer
    // loses its type.
    return static_cast<GdiObject *>(b);
}
