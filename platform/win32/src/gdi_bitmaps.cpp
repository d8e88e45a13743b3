// Win32 stand-in: bitmaps, DIB sections, brushes and memory contexts.
#include "gdi_objects.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace w32 {
namespace {

// Made on the first call and shared from then on: a 1 by 1 bitmap at one bit a pixel that every
// new memory context starts with, so a context made by CreateCompatibleDC has a surface before the
// caller selects one.
BitmapObject *stock_bitmap() {
    static BitmapObject *stock = [] {
        auto *b = new BitmapObject;
        surface_allocate(b->surface, 1, 1, 1);
        b->stock = true;
        gdi_register(b);
        return b;
    }();
    return stock;
}

} // namespace

BitmapObject *gdi_new_bitmap(int width, int height, int bits, bool topDown) {
    auto *b = new (std::nothrow) BitmapObject;
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The surface is allocated before the object is registered, so a failure here only has to
    // delete the object. The sizes then tell a bad argument from a lack of memory.
    if (!surface_allocate(b->surface, width, height, bits, topDown)) {
        delete b;
        SetLastError(width > 0 && height > 0 ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    gdi_register(b);
    return b;
}

// Each brush is made on its first request and the same object is returned afterwards. An index
// outside 0 to NULL_BRUSH gives null without setting an error, which GetStockObject passes on.
BrushObject *gdi_stock_brush(int index) {
    static BrushObject *stock[6] = {};
    static const COLORREF colors[6] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0};
    if (index < 0 || index > NULL_BRUSH)
        return nullptr;
    if (!stock[index]) {
        auto *b = new BrushObject;
        b->color = colors[index];
        // The hollow brush has the same colour value as the black one, 0, so only this flag tells
        // them apart.
        b->hollow = index == NULL_BRUSH;
        b->stock = true;
        gdi_register(b);
        stock[index] = b;
    }
    return stock[index];
}

} // namespace w32

using namespace w32;

extern "C" HDC CreateCompatibleDC(HDC hdc) {
    // A null handle is accepted; only a non-null one that names no context is refused.
    if (hdc && !gdi_device_context(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DeviceContext *dc = gdi_new_context();
    if (!dc) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    dc->memory = true;
    dc->bitmap = stock_bitmap();
    // The stock bitmap is shared, so its count rises by one for each memory context that starts
    // with it.
    dc->bitmap->selections++;
    // The cast goes through GdiObject first so that the handle holds the base object's address,
    // whatever the derived layout.
    return reinterpret_cast<HDC>(static_cast<GdiObject *>(dc));
}

extern "C" HBITMAP CreateCompatibleBitmap(HDC hdc, INT width, INT height) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A fresh memory context holds the one-bit stock bitmap, so a bitmap made compatible with it
    // is monochrome. Once a bitmap of another depth is selected there, or for a context that is
    // not a memory one, the result has 32 bits.
    int bits = dc->memory && dc->bitmap && dc->bitmap->surface.bits == 1 ? 1 : 32;
    BitmapObject *b = gdi_new_bitmap(width, height, bits);
    return b ? bitmap_handle(b) : nullptr;
}

extern "C" HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitCount, const void *bits) {
    if (planes != 1 || (bitCount != 1 && bitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BitmapObject *b = gdi_new_bitmap(width, height, int(bitCount));
    if (!b)
        return nullptr;
    if (bits) {
        // The caller's rows are padded to 16 bits, while the surface steps by its own row(). A
        // one-bit row 17 pixels wide takes 4 bytes in the source, of which 3 hold pixels and are
        // copied.
        const size_t inRow = ((size_t(width) * bitCount + 15) / 16) * 2;
        const size_t used = (size_t(width) * bitCount + 7) / 8;
        for (int y = 0; y < height; ++y)
            std::memcpy(b->surface.row(y), static_cast<const unsigned char *>(bits) + inRow * size_t(y), used);
    }
    return bitmap_handle(b);
}

// The colours of an 8-bit DIB's table: RGBQUADs, or with DIB_PAL_COLORS
// 16-bit indices into the palette selected in `dc`.
bool w32::dib_colour_table(const DeviceContext *dc, const BITMAPINFO *info, UINT usage, std::vector<uint32_t> &out) {
    const BITMAPINFOHEADER &h = info->bmiHeader;
    // Zero means a full table of 256. A larger count is cut to 256, which keeps the writes inside
    // `out`; entries past a shorter table stay 0.
    const size_t count = h.biClrUsed ? std::min<size_t>(h.biClrUsed, 256) : 256;
    const auto *table = reinterpret_cast<const unsigned char *>(info) + h.biSize;
    out.assign(256, 0);
    for (size_t i = 0; i < count; ++i) {
        if (usage == DIB_PAL_COLORS) {
            WORD index;
            // Copied bytewise because the table is reached through a byte pointer, with no
            // alignment assumed.
            std::memcpy(&index, table + 2 * i, 2);
            out[i] = gdi_pixel_of(dc, PALETTEINDEX(index));
        } else {
            RGBQUAD q;
            std::memcpy(&q, table + 4 * i, 4);
            // Packed as 0xRRGGBB, the reverse of a COLORREF: red 0x12, green 0x34, blue 0x56 give
            // 0x123456.
            out[i] = uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
        }
    }
    return true;
}

extern "C" HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section,
                                    DWORD offset) {
    (void)offset;
    // Cleared before any check, so a caller sees null after every failure.
    if (bits)
        *bits = nullptr;
    DeviceContext *dc = hdc ? gdi_device_context(hdc) : nullptr;
    if ((hdc && !dc) || !info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) || section) {
        SetLastError(info ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER &h = info->bmiHeader;
    // The exact header size rules out longer headers and fixes where the masks or colour table
    // begin. Palette indices are accepted only at 8 bits.
    bool formatOk = h.biSize == sizeof(BITMAPINFOHEADER) && h.biPlanes == 1 &&
                    ((h.biBitCount == 8 && h.biCompression == BI_RGB) ||
                     (h.biBitCount == 24 && h.biCompression == BI_RGB && usage == DIB_RGB_COLORS) ||
                     (h.biBitCount == 32 && usage == DIB_RGB_COLORS &&
                      (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS)));
    if (formatOk && h.biCompression == BI_BITFIELDS) {
        DWORD masks[3];
        std::memcpy(masks, reinterpret_cast<const unsigned char *>(info) + sizeof(BITMAPINFOHEADER), sizeof masks);
        // Only the 0xRRGGBB layout is accepted, so BI_BITFIELDS needs no separate handling after
        // this point.
        formatOk = masks[0] == 0xFF0000u && masks[1] == 0x00FF00u && masks[2] == 0x0000FFu;
    }
    // INT32_MIN is refused because the negation below would overflow.
    if (!formatOk || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A negative height means the top row comes first: -480 makes 480 rows, top down.
    const bool topDown = h.biHeight < 0;
    BitmapObject *b = gdi_new_bitmap(h.biWidth, topDown ? -h.biHeight : h.biHeight, h.biBitCount, topDown);
    if (!b)
        return nullptr;
    if (h.biBitCount == 8)
        dib_colour_table(dc ? dc : nullptr, info, usage, b->surface.colours);
    b->dibSection = true;
    // The caller gets the surface's own pixels, not a copy, so what it writes there is in the
    // bitmap at once.
    if (bits)
        *bits = b->surface.pixels;
    return bitmap_handle(b);
}

extern "C" HBRUSH CreateSolidBrush(COLORREF color) {
    auto *b = new (std::nothrow) BrushObject;
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // High bytes 0x01 and 0x02 mark PALETTEINDEX and PALETTERGB colours and are kept; any other is
    // dropped, so 0x05112233 becomes 0x112233.
    b->color = (color >> 24) == 0x01 || (color >> 24) == 0x02 ? color : color & 0xFFFFFF;
    gdi_register(b);
    return reinterpret_cast<HBRUSH>(static_cast<GdiObject *>(b));
}

extern "C" HGDIOBJ GetStockObject(INT index) {
    if (index == DEFAULT_PALETTE)
        return static_cast<GdiObject *>(gdi_default_palette());
    if (index == DEFAULT_GUI_FONT)
        return static_cast<GdiObject *>(gdi_gui_font());
    // Pens and brushes share one range of indices: a null from the pen lookup hands the index on
    // to the brushes, and null from both is the answer for an unknown index.
    if (PenObject *p = gdi_stock_pen(index))
        return static_cast<GdiObject *>(p);
    BrushObject *b = gdi_stock_brush(index);
    return b ? static_cast<GdiObject *>(b) : nullptr;
}

extern "C" COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->bkColor;
    // Without its high byte a stored colour can't equal CLR_INVALID, so a later call returning it
    // as the previous colour isn't mistaken for a failure.
    dc->bkColor = color & 0xFFFFFF;
    return previous;
}

extern "C" COLORREF GetBkColor(HDC hdc) {
    DeviceContext *dc = gdi_device_context(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}

extern "C" COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->textColor;
    // Masked as in SetBkColor, so a palette-marked colour loses its mark here: 0x01000005 is
    // stored as 0x000005.
    dc->textColor = color & 0xFFFFFF;
    return previous;
}

extern "C" COLORREF GetTextColor(HDC hdc) {
    DeviceContext *dc = gdi_device_context(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}
