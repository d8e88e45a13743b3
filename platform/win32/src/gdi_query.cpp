// Win32 stand-in: the selected objects of a context and the descriptions
// behind object handles.
#include "gdi_objects.h"
#include "win32/win_gdi_objects.h"

#include <algorithm>
#include <cstring>

using namespace w32;

extern "C" HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc || type != OBJ_FONT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<GdiObject *>(dc->font);
}

extern "C" INT GetObjectA(HGDIOBJ object, INT size, LPVOID buffer) {
    FontObject *font = gdi_font(object);
    if (!font || size < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!buffer)
        return INT(sizeof(LOGFONTA));
    const INT n = std::min<INT>(size, INT(sizeof(LOGFONTA)));
    std::memcpy(buffer, &font->logFont, size_t(n));
    return n;
}
