// Win32 stand-in: the GDI objects behind handles.
//
// Every handle the stand-in gives out is the address of one of these objects,
// and is registered while the object lives, so that a stale or foreign handle
// is refused instead of followed. Later areas (bitmaps, brushes, window
// device contexts) add their kinds here.
#pragma once

#include "font_catalogue.h"
#include "gdi_surface.h"
#include "win32/win_gdi_bitmaps.h"
#include "win32/win_gdi_lines.h"
#include "win32/win_gdi_mapping.h"
#include "win32/win_gdi_palettes.h"
#include "win32/win_gdi_text.h"
#include "win32/win_gdi_textout.h"

#include <memory>
#include <vector>

namespace w32 {

enum class GdiKind {
    DeviceContext,
    Font,
    Bitmap,
    Brush,
    Pen,
    Palette,
    Region
};

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiKind kind;
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(GdiKind::Font) {}
    LOGFONTA logFont{};
    bool stock = false;  // the default font of a context; never deleted
    int selections = 0;  // contexts it is selected into
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(GdiKind::Bitmap) {}
    Surface surface;
    bool dibSection = false;
    bool stock = false; // the 1 x 1 monochrome bitmap of new memory contexts
    int selections = 0; // memory contexts it is selected into (at most one)
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(GdiKind::Brush) {}
    COLORREF color = 0;
    bool hollow = false; // NULL_BRUSH paints nothing
    bool stock = false;
    int selections = 0;
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(GdiKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool stock = false;
    int selections = 0;
};

struct PaletteObject : GdiObject {
    PaletteObject() : GdiObject(GdiKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
    bool stock = false; // the default palette of every context
    int selections = 0;
};

// The one kind of region: a rectangle (empty when right <= left or
// bottom <= top).
struct RegionObject : GdiObject {
    RegionObject() : GdiObject(GdiKind::Region) {}
    RECT rect{};
};

struct DeviceContext : GdiObject {
    DeviceContext() : GdiObject(GdiKind::DeviceContext) {}
    // The installed fonts: an information context's own, read when it is
    // made; other contexts share one scan per font configuration, taken
    // when a font operation first needs it.
    std::unique_ptr<FontCatalogue> fonts;
    FontCatalogue *sharedFonts = nullptr;
    HWND window = nullptr;       // the window of a window's context
    bool screen = false;         // a context of the screen (GetDC(NULL))
    FontObject* font = nullptr;  // the selected font, never null
    bool memory = false;         // made by CreateCompatibleDC
    BitmapObject *bitmap = nullptr; // a memory context's pixels
    BrushObject *brush = nullptr;   // never null
    COLORREF bkColor = 0xFFFFFF;
    COLORREF textColor = 0;
    PenObject *pen = nullptr;         // never null
    PaletteObject *palette = nullptr; // never null
    bool clipped = false;             // drawing stays inside `clip`
    RECT clip{};
    POINT position{0, 0}; // MoveToEx / LineTo
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    // The last resolved logical font and its style, so that repeated glyph
    // requests in one font resolve once.
    LOGFONTA resolvedFor{};
    int resolvedStyle = -2;     // -2: nothing resolved yet
    // Logical to device coordinates (SetMapMode and the extents).
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
};

// A logical point in device pixels, rounded to the nearest; the identity
// under MM_TEXT with both origins at 0.
bool gdi_maps_identity(const DeviceContext *dc);
POINT gdi_to_device(const DeviceContext *dc, long x, long y);
POINT gdi_to_logical(const DeviceContext *dc, long x, long y);
// A logical rectangle from (x, y) over (width, height) in device pixels,
// normalised so that left <= right and top <= bottom; `mirrorX`/`mirrorY`
// say that the mapping turned it around.
RECT gdi_rect_to_device(const DeviceContext *dc, long x, long y, long width, long height, bool *mirrorX = nullptr,
                        bool *mirrorY = nullptr);

// Registry of live objects.
void gdi_register(GdiObject* object);
void gdi_unregister(GdiObject* object);
// The live object behind a handle, or null.
GdiObject* gdi_lookup(const void* handle);
DeviceContext* gdi_device_context(HDC hdc);
FontObject* gdi_font(const void* handle);
BitmapObject *gdi_bitmap(const void *handle);
BrushObject *gdi_brush(const void *handle);
HBITMAP bitmap_handle(BitmapObject *b);

// A new bitmap object owning a surface of the given size, registered; null
// (with the last error set) when the size is bad or memory short.
BitmapObject *gdi_new_bitmap(int width, int height, int bits, bool topDown = true);
// A stock brush (WHITE_BRUSH .. NULL_BRUSH), never deleted.
BrushObject *gdi_stock_brush(int index);
// A stock pen (WHITE_PEN .. NULL_PEN) and the default palette.
PenObject *gdi_stock_pen(int index);
PaletteObject *gdi_default_palette();
PenObject *gdi_pen(const void *handle);
PaletteObject *gdi_palette(const void *handle);
RegionObject *gdi_region(const void *handle);

// A COLORREF as a 0x00RRGGBB pixel: PALETTEINDEX colours through the
// context's palette, PALETTERGB colours as their RGB.
uint32_t gdi_pixel_of(const DeviceContext *dc, COLORREF color);
// The rectangle drawing may touch: the surface's, cut by the clip rectangle.
RECT gdi_drawable(const DeviceContext *dc, const Surface *s);

// The colours of an 8-bit DIB's colour table (usage DIB_RGB_COLORS or
// DIB_PAL_COLORS through `dc`'s palette), 256 entries.
bool dib_colour_table(const DeviceContext *dc, const BITMAPINFO *info, UINT usage, std::vector<uint32_t> &out);

// The screen's format (true colour, or a palette display for tests) and
// the system palette.
struct ScreenFormat {
    int bits = 32;
    int paletteSize = 0; // 0: no palette
    int reserved = 0;
    bool noStatic = false;
    std::vector<PALETTEENTRY> system;
};
ScreenFormat &gdi_screen();
// The surface a context draws into: the window's, the selected bitmap's, or
// null (the screen, a window without a client area).
Surface *gdi_target(DeviceContext *dc);
// Tells the window of a window context that its pixels changed.
void gdi_changed(DeviceContext *dc);

// The font every new context starts with: a logical font naming no face.
FontObject* gdi_stock_font();
// The font of controls given none (DEFAULT_GUI_FONT): no face, an 11-pixel em.
FontObject *gdi_gui_font();

// A new context with the stock font and the white brush selected,
// registered; null when out of memory. gdi_delete_context undoes it and
// lets go of the selected bitmap.
DeviceContext *gdi_new_context();
void gdi_delete_context(DeviceContext *dc);
// The context's font list.
FontCatalogue &gdi_fonts(DeviceContext *dc);

} // namespace w32
