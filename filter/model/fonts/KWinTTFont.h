// KWinTTFont: one TrueType style as the operating system's font enumeration
// reports it: its logical font, full name and style name, and its metrics.
#pragma once

#include <cstdint>

#include "win32/win32.h"

class KWinTTFont {
public:
    // The last style of the "Arial" family, enumerated on an information
    // context made for the purpose; not valid when there is no such family.
    KWinTTFont();
    // The last style of the named family on the given context.
    KWinTTFont(HDC context, const char* faceName);
    // A style with the given description and metrics (valid).
    KWinTTFont(const ENUMLOGFONTA& description, const NEWTEXTMETRICA& metrics);
    KWinTTFont(const KWinTTFont&) = default;
    KWinTTFont& operator=(const KWinTTFont&) = default;
    virtual ~KWinTTFont() = default;

    bool IsValid() const { return fValid != 0; }
    const ENUMLOGFONTA& GetDescription() const { return fDescription; }
    const NEWTEXTMETRICA& GetMetrics() const { return fMetrics; }
    const char* GetFullName() const { return reinterpret_cast<const char*>(fDescription.elfFullName); }

private:
    void EnumerateFamily(HDC context, const char* faceName);
    static INT StyleCallback(const ENUMLOGFONTA* description, const NEWTEXTMETRICA* metrics, DWORD fontType,
                             LPARAM font);

    std::int32_t fValid = 0;
    ENUMLOGFONTA fDescription{};
    NEWTEXTMETRICA fMetrics{};
};
