// Win32 stand-in: handle registry, information contexts and logical fonts.
#include "gdi_objects.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace w32 {
namespace {

std::mutex& registry_mutex() {
    static std::mutex m;
    return m;
}

std::unordered_set<const void*>& registry() {
    static std::unordered_set<const void*> live;
    return live;
}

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

GdiObject* gdi_lookup(const void* handle) {
    if (!handle) return nullptr;
    std::lock_guard<std::mutex> lock(registry_mutex());
    if (!registry().count(handle)) return nullptr;
    return static_cast<GdiObject*>(const_cast<void*>(handle));
}

DeviceContext* gdi_device_context(HDC hdc) {
    GdiObject* o = gdi_lookup(hdc);
    return o && o->kind == GdiKind::DeviceContext ? static_cast<DeviceContext*>(o) : nullptr;
}

FontObject* gdi_font(const void* handle) {
    GdiObject* o = gdi_lookup(handle);
    return o && o->kind == GdiKind::Font ? static_cast<FontObject*>(o) : nullptr;
}

FontObject* gdi_stock_font() {
    static FontObject* stock = [] {
        auto* f = new FontObject;
        f->stock = true;
        gdi_register(f);
        return f;
    }();
    return stock;
}

DeviceContext *gdi_new_context() {
    auto *dc = new (std::nothrow) DeviceContext;
    if (!dc)
        return nullptr;
    dc->font = gdi_stock_font();
    dc->font->selections++;
    gdi_register(dc);
    return dc;
}

void gdi_delete_context(DeviceContext *dc) {
    gdi_unregister(dc);
    dc->font->selections--;
    delete dc;
}

FontCatalogue &gdi_fonts(DeviceContext *dc) {
    if (!dc->fonts)
        dc->fonts = std::make_unique<FontCatalogue>();
    return *dc->fonts;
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
        gdi_fonts(dc);
    } catch (const std::bad_alloc&) {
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
    f->logFont = *font;
    gdi_register(f);
    return reinterpret_cast<HFONT>(static_cast<GdiObject*>(f));
}

extern "C" HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = gdi_device_context(hdc);
    FontObject* font = gdi_font(object);
    if (!dc || !font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    FontObject* previous = dc->font;
    previous->selections--;
    font->selections++;
    dc->font = font;
    return static_cast<GdiObject*>(previous);
}

extern "C" BOOL DeleteObject(HGDIOBJ object) {
    FontObject* font = gdi_font(object);
    if (!font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (font->stock) return TRUE;
    if (font->selections > 0) return FALSE;
    gdi_unregister(font);
    delete font;
    return TRUE;
}
