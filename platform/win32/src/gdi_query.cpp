// Win32 stand-in: the selected objects of a context and the descriptions
// behind object handles.
#include "gdi_objects.h"
#include "win32/win_gdi_objects.h"

#include <algorithm>
#include <cstring>

using namespace w32;

namespace {

// Answers what a context has selected and what an object looks like. GetCurrentObject returns the
// pointer held in the context's slot, which is itself a valid handle. GetObjectA looks the handle
// up, builds the Win32 structure for its kind from the object's fields and passes it to
// copy_description, which copies as much as fits, or reports the full size when there is no
// buffer. Nothing here changes an object or its selection count.
INT copy_description(const void *description, INT descriptionSize, INT size, LPVOID buffer) {
    if (!buffer)
        return descriptionSize;
    const INT n = std::min<INT>(size, descriptionSize);
    std::memcpy(buffer, description, size_t(n));
    return n;
}

} // namespace

extern "C" HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext *dc = gdi_device_context(hdc);
    GdiObject *selected = nullptr;
    if (dc && type == OBJ_FONT)
        selected = dc->font;
    else if (dc && type == OBJ_BRUSH)
        selected = dc->brush;
    else if (dc && type == OBJ_PEN)
        selected = dc->pen;
    else if (dc && type == OBJ_PAL)
        selected = dc->palette;
    else if (dc && type == OBJ_BITMAP)
        selected = dc->bitmap; // null for a window's context
    // A bad context, an unknown type and an empty bitmap slot all end here with the same error.
    if (!selected) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return selected;
}

extern "C" INT GetObjectA(HGDIOBJ object, INT size, LPVOID buffer) {
    GdiObject *o = gdi_lookup(object);
    // Negative sizes must stop here: copy_description turns the size into a size_t, where -1 would
    // become a huge length.
    if (!o || size < 0 || o->kind == GdiKind::DeviceContext) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
    case GdiKind::Font: {
        const LOGFONTA &font = static_cast<FontObject *>(o)->logFont;
        return copy_description(&font, INT(sizeof font), size, buffer);
    }
    case GdiKind::Bitmap: {
        const auto *b = static_cast<BitmapObject *>(o);
        const Surface &s = b->surface;
        // Only a DIB section gives out its pixel address, which points into the live surface and
        // not to a copy; other bitmaps report null.
        BITMAP bm{0, s.width, s.height, s.rowBytes, 1, WORD(s.bits), b->dibSection ? s.pixels : nullptr};
        return copy_description(&bm, INT(sizeof bm), size, buffer);
    }
    case GdiKind::Brush: {
        const auto *b = static_cast<BrushObject *>(o);
        LOGBRUSH lb{UINT(b->hollow ? BS_NULL : BS_SOLID), b->color, 0};
        return copy_description(&lb, INT(sizeof lb), size, buffer);
    }
    case GdiKind::Pen: {
        const auto *p = static_cast<PenObject *>(o);
        // The pen's width travels in the x of a POINT; y is unused and set to 0.
        LOGPEN lp{UINT(p->style), POINT{p->width, 0}, p->color};
        return copy_description(&lp, INT(sizeof lp), size, buffer);
    }
    case GdiKind::Palette: { // the number of entries, as a WORD
        WORD count = WORD(static_cast<PaletteObject *>(o)->entries.size());
        return copy_description(&count, INT(sizeof count), size, buffer);
    }
    // Regions pass the check at the top but have no description, so they end in the same error as
    // a bad handle.
    case GdiKind::Region:
    case GdiKind::DeviceContext: break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}
