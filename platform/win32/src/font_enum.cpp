// Win32 stand-in: EnumFontFamiliesA over the context's font list.
//
// The family pass reports each family once, through its first style (the
// lightest upright one); the style pass reports every style of one family.
// Both stop at the first callback that answers 0 and answer the last
// callback's answer, or 0 when there was nothing to report, so that a caller
// looping "while non-zero" ends on an empty font list.
#include "gdi_objects.h"

#include <cstring>

using namespace w32;

namespace {

bool same_face(const std::string& family, const char* face) {
    size_t n = strnlen(face, LF_FACESIZE);
    if (family.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = family[i], y = face[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

} // namespace

extern "C" INT EnumFontFamiliesA(HDC hdc, LPCSTR face, FONTENUMPROCA proc, LPARAM lParam) {
    DeviceContext* dc = gdi_device_context(hdc);
    if (!dc || !proc) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    // The callback may enumerate again on the same context; the list does not
    // change while the context lives, so walking it by index is safe.
    const std::vector<FontStyleEntry> &styles = gdi_fonts(dc).Styles();
    INT answer = 0;
    for (size_t i = 0; i < styles.size(); ++i) {
        const FontStyleEntry& s = styles[i];
        if (face) {
            if (!same_face(s.family, face)) continue;
        } else if (i > 0 && same_face(styles[i - 1].family, s.family.c_str())) {
            continue; // not the first style of its family
        }
        ENUMLOGFONTA description = s.description;
        NEWTEXTMETRICA metrics = s.metrics;
        answer = proc(&description, &metrics, TRUETYPE_FONTTYPE, lParam);
        if (answer == 0) break;
    }
    return answer;
}
