/*
 * Fills one font record either from the system's family enumeration, which carries the object
 * through its LPARAM, or directly from a given description and metrics.
 */
#include "model/fonts/KWinTTFont.h"

KWinTTFont::KWinTTFont() {
    HDC context = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    if (!context) return;
    EnumerateFamily(context, "Arial");
    DeleteDC(context);
}

KWinTTFont::KWinTTFont(HDC context, const char* faceName) { EnumerateFamily(context, faceName); }

KWinTTFont::KWinTTFont(const ENUMLOGFONTA& description, const NEWTEXTMETRICA& metrics)
    : fValid(1), fDescription(description), fMetrics(metrics) {}

void KWinTTFont::EnumerateFamily(HDC context, const char* faceName) {
    EnumFontFamiliesA(context, faceName, StyleCallback, reinterpret_cast<LPARAM>(this));
}

INT KWinTTFont::StyleCallback(const ENUMLOGFONTA* description, const NEWTEXTMETRICA* metrics, DWORD, LPARAM font) {
    auto* self = reinterpret_cast<KWinTTFont*>(font);
    self->fValid = 1;
    self->fDescription = *description;
    self->fMetrics = *metrics;
    // Going on after each style lets a later one overwrite the earlier, so the last one reported
    // remains.
    return 1;
}
