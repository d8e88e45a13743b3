// Win32 stand-in: logical palettes, the system palette and the screen's
// format.
#include "gdi_objects.h"
#include "win32/win_headless.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace w32 {
namespace {

// The twenty static colours: the first ten and the last ten entries.
const PALETTEENTRY kStaticLow[10] = {
    {0, 0, 0, 0},     {128, 0, 0, 0},   {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
};
// Ordered so that white comes last: fill_static takes colours from the end of this table, so any
// palette with at least two static entries ends in white, as it starts in black.
const PALETTEENTRY kStaticHigh[10] = {
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0}, {255, 255, 255, 0},
};

// The static colours of a palette of `size` entries with `reserved` of them
// static, the rest black.
void fill_static(std::vector<PALETTEENTRY> &p, int size, int reserved) {
    p.assign(size_t(size), PALETTEENTRY{0, 0, 0, 0});
    // At most ten colours go to each end. With size 16 and reserved 4, half is 2: slots 0 and 1
    // take the first two low colours, slots 14 and 15 the last two high ones. Callers keep
    // reserved within size, so the two ends cannot overlap.
    const int half = std::min(reserved / 2, 10);
    for (int i = 0; i < half; ++i) {
        p[size_t(i)] = kStaticLow[i];
        p[size_t(size - half + i)] = kStaticHigh[10 - half + i];
    }
}

DeviceContext *context_or_fail(HDC hdc) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

} // namespace

// One format and one system palette for the whole process, shared by all contexts. Until
// SetScreenFormat is called it is 32 bits without a palette, and the system palette calls below
// then answer 0.
ScreenFormat &gdi_screen() {
    static ScreenFormat screen;
    return screen;
}

PaletteObject *gdi_default_palette() {
    static PaletteObject *stock = [] {
        auto *p = new PaletteObject;
        // With 20 entries and 20 reserved, ten low and ten high colours meet in the middle and
        // leave no black filler.
        fill_static(p->entries, 20, 20);
        p->stock = true;
        gdi_register(p);
        return p;
    }();
    return stock;
}

// Pens are made at their first request and kept, so an index gives the same object each time. The
// array relies on WHITE_PEN, BLACK_PEN and NULL_PEN being consecutive; other indexes give null.
PenObject *gdi_stock_pen(int index) {
    static PenObject *stock[3] = {};
    if (index < WHITE_PEN || index > NULL_PEN)
        return nullptr;
    PenObject *&p = stock[index - WHITE_PEN];
    if (!p) {
        p = new PenObject;
        p->color = index == WHITE_PEN ? 0xFFFFFFu : 0u;
        p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
        p->stock = true;
        gdi_register(p);
    }
    return p;
}

PenObject *gdi_pen(const void *handle) {
    GdiObject *o = gdi_lookup(handle);
    return o && o->kind == GdiKind::Pen ? static_cast<PenObject *>(o) : nullptr;
}

PaletteObject *gdi_palette(const void *handle) {
    GdiObject *o = gdi_lookup(handle);
    return o && o->kind == GdiKind::Palette ? static_cast<PaletteObject *>(o) : nullptr;
}

RegionObject *gdi_region(const void *handle) {
    GdiObject *o = gdi_lookup(handle);
    return o && o->kind == GdiKind::Region ? static_cast<RegionObject *>(o) : nullptr;
}

uint32_t gdi_pixel_of(const DeviceContext *dc, COLORREF color) {
    // A top byte of 1 marks a palette index, held in the low 16 bits. With the default palette,
    // 0x01000003 picks entry 3, (128, 128, 0), and gives 0x808000. An index past the end falls
    // back to entry 0, and an empty palette gives black.
    if ((color >> 24) == 0x01 && dc && dc->palette) {
        const auto &e = dc->palette->entries;
        const size_t i = color & 0xFFFF;
        const PALETTEENTRY p = i < e.size() ? e[i] : (e.empty() ? PALETTEENTRY{} : e[0]);
        return uint32_t(p.peRed) << 16 | uint32_t(p.peGreen) << 8 | p.peBlue;
    }
    // A COLORREF holds red in its low byte while a pixel holds it in bits 16 to 23, so 0x0000FF
    // becomes 0xFF0000.
    return swap_red_blue(color);
}

RECT gdi_drawable(const DeviceContext *dc, const Surface *s) {
    RECT r{0, 0, s->width, s->height};
    if (dc->clipped) {
        r.left = std::max(r.left, dc->clip.left);
        r.top = std::max(r.top, dc->clip.top);
        r.right = std::min(r.right, dc->clip.right);
        r.bottom = std::min(r.bottom, dc->clip.bottom);
    }
    // A clip wholly outside the surface would leave right below left. On a surface 100 wide, a
    // clip from 120 to 200 gives left 120 and right 100; right is raised to 120, so callers get an
    // empty rectangle and never a negative width.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

} // namespace w32

namespace w32::headless {

void SetScreenFormat(int bitsPerPixel, int paletteSize, int reserved) {
    ScreenFormat &s = gdi_screen();
    s.bits = bitsPerPixel;
    s.paletteSize = std::clamp(paletteSize, 0, 256);
    // Clamped against the palette size already clamped above, which gives fill_static its
    // guarantee that reserved fits in size.
    s.reserved = std::clamp(reserved, 0, s.paletteSize);
    s.noStatic = false;
    // Rebuilds the system palette, dropping all realized colours. Its length always equals
    // paletteSize, which RealizePalette and GetSystemPaletteEntries rely on when indexing it.
    if (s.paletteSize)
        fill_static(s.system, s.paletteSize, s.reserved);
    else
        s.system.clear();
}

} // namespace w32::headless

using namespace w32;

extern "C" HPALETTE CreatePalette(const LOGPALETTE *palette) {
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 || palette->palNumEntries > 256) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto *p = new (std::nothrow) PaletteObject;
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The entries are copied, flags included; later changes go through SetPaletteEntries.
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    gdi_register(p);
    return reinterpret_cast<HPALETTE>(static_cast<GdiObject *>(p));
}

extern "C" HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) {
    (void)forceBackground;
    DeviceContext *dc = context_or_fail(hdc);
    PaletteObject *p = gdi_palette(palette);
    if (!dc || !p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    PaletteObject *previous = dc->palette;
    // The previous palette needs no null test, since gdi_new_context selects the default one and
    // only a live palette replaces it.
    previous->selections--;
    p->selections++;
    dc->palette = p;
    return reinterpret_cast<HPALETTE>(static_cast<GdiObject *>(previous));
}

extern "C" UINT RealizePalette(HDC hdc) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc)
        return GDI_ERROR;
    ScreenFormat &s = gdi_screen();
    // The default palette is never written to the system palette; realizing it maps nothing.
    if (!s.paletteSize || dc->palette->stock)
        return 0;
    const int size = s.paletteSize;
    const int keep = s.noStatic ? 1 : s.reserved / 2; // black and white stay even then
    const auto &e = dc->palette->entries;
    const int n = int(e.size());
    // A palette that fills the screen's keeps its own positions; a smaller one starts after the
    // low static colours. With 256 slots and 20 reserved, keep is 10: 236 entries land in slots 10
    // to 245 and all are mapped, while 256 entries start at slot 0 and lose ten at each end, also
    // mapping 236.
    const int first = n >= size ? 0 : keep;
    UINT mapped = 0;
    for (int i = 0; i < n; ++i) {
        int slot = first + i;
        // Entries falling on a kept slot or past the end are skipped, not matched to a similar
        // colour, and are left out of the returned count.
        if (slot < keep || slot >= size - keep)
            continue;
        s.system[size_t(slot)] = PALETTEENTRY{e[size_t(i)].peRed, e[size_t(i)].peGreen, e[size_t(i)].peBlue, 0};
        ++mapped;
    }
    return mapped;
}

extern "C" UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries) {
    PaletteObject *p = gdi_palette(palette);
    if (!p)
        return 0;
    const UINT size = UINT(p->entries.size());
    // Without a buffer the call is a size query, whatever start and count say.
    if (!entries)
        return size;
    if (start >= size)
        return 0;
    // start is below size here, so the subtraction cannot wrap, as start + count could. With 20
    // entries, start 18 and count 5 copy 2.
    const UINT n = std::min(count, size - start);
    std::copy_n(p->entries.begin() + start, n, entries);
    return n;
}

extern "C" UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries) {
    PaletteObject *p = gdi_palette(palette);
    // The default palette is refused because contexts share it. Changes to others reach the system
    // palette only at the next RealizePalette.
    if (!p || !entries || p->stock)
        return 0;
    const UINT size = UINT(p->entries.size());
    if (start >= size)
        return 0;
    const UINT n = std::min(count, size - start);
    std::copy_n(entries, n, p->entries.begin() + start);
    return n;
}

extern "C" UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY *entries) {
    ScreenFormat &s = gdi_screen();
    // The context is only checked; the entries come from the shared screen state. A bad handle
    // sets the last error, a screen without a palette just gives 0.
    if (!context_or_fail(hdc) || !s.paletteSize)
        return 0;
    const UINT size = UINT(s.paletteSize);
    if (!entries)
        return size;
    if (start >= size)
        return 0;
    const UINT n = std::min(count, size - start);
    std::copy_n(s.system.begin() + start, n, entries);
    return n;
}

extern "C" UINT SetSystemPaletteUse(HDC hdc, UINT use) {
    ScreenFormat &s = gdi_screen();
    if (!context_or_fail(hdc) || !s.paletteSize || (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC))
        return 0;
    const UINT previous = s.noStatic ? SYSPAL_NOSTATIC : SYSPAL_STATIC;
    // Only the flag changes here. The static slots keep their colours until RealizePalette reads
    // the flag and narrows the kept range to one slot at each end.
    s.noStatic = use == SYSPAL_NOSTATIC;
    return previous;
}

extern "C" UINT GetSystemPaletteUse(HDC hdc) {
    ScreenFormat &s = gdi_screen();
    if (!context_or_fail(hdc) || !s.paletteSize)
        return 0;
    return s.noStatic ? SYSPAL_NOSTATIC : SYSPAL_STATIC;
}
