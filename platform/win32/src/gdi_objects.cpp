// Win32 stand-in: handle registry, information contexts and logical fonts.
#include "gdi_objects.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <new>
#include <unordered_set>

namespace w32 {
namespace {

// Keeps the set of live GDI objects and turns handles back into them. A handle is the address of
// an object's GdiObject base, so each create call registers that address, each lookup checks it
// against the set under one mutex, and each delete removes it before the memory is freed. Contexts
// count their selections in the objects they hold: gdi_new_context raises the counts, SelectObject
// moves them and gdi_delete_context lowers them. DeleteObject reads those counts to refuse objects
// still in use. Font lists come either from a context's own catalogue or from one cached per
// configuration.
std::mutex& registry_mutex() {
    static std::mutex m;
    return m;
}

std::unordered_set<const void*>& registry() {
    static std::unordered_set<const void*> live;
    return live;
}

// Folds only a to z by subtracting 32, so the result does not depend on the locale. The bytes are
// compared before the end is tested, so a shorter string differs at its terminator: "DISP" against
// "DISPLAY" stops at 0 against 'L'. Neither pointer may be null.
bool equals_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
        if (x == 0) return true;
    }
}

} // namespace

void gdi_register(GdiObject* object) {
    std::lock_guard<std::mutex> lock(registry_mutex());
    registry().insert(object);
}

void gdi_unregister(GdiObject* object) {
    std::lock_guard<std::mutex> lock(registry_mutex());
    registry().erase(object);
}

// The address is looked up before anything is read through it, so a stale or foreign value is
// never followed. The cast back is right only because handles are made from the GdiObject base
// pointer. The lock covers the set, not the object: the caller must keep the object alive while
// using the result.
GdiObject* gdi_lookup(const void* handle) {
    if (!handle) return nullptr;
    std::lock_guard<std::mutex> lock(registry_mutex());
    if (!registry().count(handle)) return nullptr;
    return static_cast<GdiObject*>(const_cast<void*>(handle));
}

// The kind is tested before the downcast, so a live handle of another kind gives null just as a
// dead one does.
DeviceContext* gdi_device_context(HDC hdc) {
    GdiObject* o = gdi_lookup(hdc);
    return o && o->kind == GdiKind::DeviceContext ? static_cast<DeviceContext*>(o) : nullptr;
}

FontObject* gdi_font(const void* handle) {
    GdiObject* o = gdi_lookup(handle);
    return o && o->kind == GdiKind::Font ? static_cast<FontObject*>(o) : nullptr;
}

// The static's initialiser runs once, at the first call, and the object then stays for the life of
// the process. Its stock flag makes DeleteObject report success without freeing it.
FontObject* gdi_stock_font() {
    static FontObject* stock = [] {
        auto* f = new FontObject;
        f->stock = true;
        gdi_register(f);
        return f;
    }();
    return stock;
}

FontObject *gdi_gui_font() {
    static FontObject *stock = [] {
        auto *f = new FontObject;
        f->stock = true;
        // 8 * 96 / 72 = 10.67, rounded to 11; the negative sign asks for the height of the em and
        // not of the whole cell.
        f->logFont.lfHeight = -11; // 8 points at 96 pixels per inch
        f->logFont.lfWeight = FW_NORMAL;
        gdi_register(f);
        return f;
    }();
    return stock;
}

BitmapObject *gdi_bitmap(const void *handle) {
    GdiObject *o = gdi_lookup(handle);
    return o && o->kind == GdiKind::Bitmap ? static_cast<BitmapObject *>(o) : nullptr;
}

BrushObject *gdi_brush(const void *handle) {
    GdiObject *o = gdi_lookup(handle);
    return o && o->kind == GdiKind::Brush ? static_cast<BrushObject *>(o) : nullptr;
}

// Goes through the GdiObject base so that the handle is the very address the registry holds.
HBITMAP bitmap_handle(BitmapObject *b) {
    return reinterpret_cast<HBITMAP>(static_cast<GdiObject *>(b));
}

DeviceContext *gdi_new_context() {
    auto *dc = new (std::nothrow) DeviceContext;
    if (!dc)
        return nullptr;
    // Each default is counted as a selection because gdi_delete_context lowers the count of
    // whatever is selected at the end, default or not. The bitmap stays null here, which is why
    // only it is tested for null on deletion.
    dc->font = gdi_stock_font();
    dc->font->selections++;
    dc->brush = gdi_stock_brush(WHITE_BRUSH);
    dc->brush->selections++;
    dc->pen = gdi_stock_pen(BLACK_PEN);
    dc->pen->selections++;
    dc->palette = gdi_default_palette();
    dc->palette->selections++;
    gdi_register(dc);
    return dc;
}

void gdi_delete_context(DeviceContext *dc) {
    // Unregistered first, so that the handle stops resolving before the object goes.
    gdi_unregister(dc);
    dc->font->selections--;
    dc->brush->selections--;
    dc->pen->selections--;
    dc->palette->selections--;
    if (dc->bitmap)
        dc->bitmap->selections--;
    // Frees the context's own catalogue if it has one; a shared catalogue belongs to the cache in
    // gdi_fonts and stays.
    delete dc;
}

FontCatalogue &gdi_fonts(DeviceContext *dc) {
    if (dc->fonts)
        return *dc->fonts;
    if (!dc->sharedFonts) {
        // One scan per font configuration for all drawing contexts: windows
        // and controls make a context at every paint.
        static std::map<std::string, std::unique_ptr<FontCatalogue>> scanned;
        const char *configuration = std::getenv("FONTCONFIG_FILE");
        // The key is the variable's value when this context first needs fonts; the pointer is then
        // kept in the context, so a later change of the variable reaches only contexts that have
        // not asked yet. Entries are never removed, so the kept pointers stay valid.
        std::unique_ptr<FontCatalogue> &entry = scanned[configuration ? configuration : ""];
        if (!entry)
            entry = std::make_unique<FontCatalogue>();
        dc->sharedFonts = entry.get();
    }
    return *dc->sharedFonts;
}

} // namespace w32

using namespace w32;

extern "C" HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* initData) {
    (void)device;
    (void)port;
    (void)initData;
    if (!driver || !equals_ignoring_case(driver, "DISPLAY")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DeviceContext *dc = gdi_new_context();
    if (!dc) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        dc->fonts = std::make_unique<FontCatalogue>(); // the fonts installed now
    } catch (const std::bad_alloc&) {
        // The context is already registered and counted in its stock objects, so it needs the full
        // teardown and not a plain delete.
        gdi_delete_context(dc);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HDC>(static_cast<GdiObject*>(dc));
}

extern "C" BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = gdi_device_context(hdc);
    if (!dc || dc->window || dc->screen) { // window contexts go with ReleaseDC
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    gdi_delete_context(dc);
    return TRUE;
}

extern "C" HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* f = new (std::nothrow) FontObject;
    if (!f) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The description is copied, so the caller's structure may go after the call. No face is
    // looked up here.
    f->logFont = *font;
    gdi_register(f);
    return reinterpret_cast<HFONT>(static_cast<GdiObject*>(f));
}

namespace {

// Puts `next` in `slot` and answers the object it replaces.
template <class T>
HGDIOBJ swap_selection(T *&slot, T *next) {
    // Lowering the old count before raising the new one makes reselecting the same object neutral:
    // 1 goes to 0 and back to 1. An empty slot gives back null.
    T *previous = slot;
    if (previous)
        previous->selections--;
    next->selections++;
    slot = next;
    return static_cast<GdiObject *>(previous);
}

// A stock object answers TRUE but stays alive and registered. An object with selections left is
// kept, because the contexts holding it point straight at it; it can be deleted once another
// object has been selected in its place.
template <class T>
BOOL delete_unselected(T *object) {
    if (object->stock)
        return TRUE;
    if (object->selections > 0)
        return FALSE; // still selected into a context
    gdi_unregister(object);
    delete object;
    return TRUE;
}

} // namespace

// Fonts and brushes go into any context; a bitmap only into a memory
// context, and into one context at a time.
extern "C" HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext *dc = gdi_device_context(hdc);
    GdiObject *o = gdi_lookup(object);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    switch (o->kind) {
    case GdiKind::Font: return swap_selection(dc->font, static_cast<FontObject *>(o));
    case GdiKind::Brush: return swap_selection(dc->brush, static_cast<BrushObject *>(o));
    case GdiKind::Pen: return swap_selection(dc->pen, static_cast<PenObject *>(o));
    case GdiKind::Region: {
        // A region is not kept as a selected object: SelectClipRgn takes it, and its numeric
        // result is returned in place of a previous handle.
        INT kind = SelectClipRgn(hdc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(kind));
    }
    case GdiKind::Palette: break; // palettes go in with SelectPalette
    case GdiKind::Bitmap: {
        auto *b = static_cast<BitmapObject *>(o);
        // Must come before the count test below, which would refuse a bitmap already selected here
        // because its count is 1.
        if (b == dc->bitmap)
            return object;
        // The stock bitmap is exempt from the one-context rule, since many memory contexts may
        // hold it at once.
        if (!dc->memory || (b->selections > 0 && !b->stock)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return swap_selection(dc->bitmap, b);
    }
    case GdiKind::DeviceContext: break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

extern "C" BOOL DeleteObject(HGDIOBJ object) {
    GdiObject *o = gdi_lookup(object);
    if (!o || o->kind == GdiKind::DeviceContext) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    switch (o->kind) {
    case GdiKind::Font: return delete_unselected(static_cast<FontObject *>(o));
    case GdiKind::Brush: return delete_unselected(static_cast<BrushObject *>(o));
    case GdiKind::Bitmap: return delete_unselected(static_cast<BitmapObject *>(o));
    case GdiKind::Pen: return delete_unselected(static_cast<PenObject *>(o));
    case GdiKind::Palette: return delete_unselected(static_cast<PaletteObject *>(o));
    // Regions carry neither a stock flag nor a selection count, so nothing holds up their
    // deletion.
    case GdiKind::Region:
        gdi_unregister(o);
        delete static_cast<RegionObject *>(o);
        return TRUE;
    case GdiKind::DeviceContext: break;
    }
    return FALSE;
}
