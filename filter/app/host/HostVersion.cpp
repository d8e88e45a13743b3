/*
 * Identifies the running host from the version resource of its executable and packs its version
 * into one number for a family of hosts. HostVersionInfo fills the record, using HostSignatureOf
 * to turn the internal name into a signature; HostVersionForFamily then checks that signature
 * against the family table. Nothing is cached, so each call reads the executable's version
 * resource again.
 */
#include "app/host/HostVersion.h"

#include "app/host/CountedStrings.h"
#include "win32/win_version.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The first character goes into the highest byte: "8BIM" becomes 0x3842494D. The parameter type
// admits only literals of four characters plus the terminator.
constexpr std::uint32_t Code(const char (&c)[5]) {
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

struct KnownHost {
    const char* name;
    std::uint32_t signature;
};

// Longest names first: a name that contains a shorter one ("PM65" holds
// "PM6") must be tried before it.
constexpr KnownHost kKnownHosts[] = {
    {"Adobe After Effects", Code("FXTC")},
    {"Adobe Illustrator", Code("ART5")},
    {"Adobe Premiere", Code("PrMr")},
    {"PhotoDeluxe", Code("PHUT")},
    {"Photoshp", Code("8BIM")},
    {"PM65", Code("AD65")},
    {"PM5", Code("ALD5")},
    {"PM6", Code("ALD6")},
};

// The families of the version test, each ended by a zero.
constexpr std::uint32_t kFamilies[] = {
    Code("FXTC"), 0, Code("ART5"), 0, Code("ALD5"), Code("ALD6"), Code("AD65"), 0, Code("PHUT"), 0,
    Code("8BIM"), 0, Code("PrMr"), 0,
};

// Needs a size of at least 1 for the terminator. The copy stops at the first zero, the reported
// length or size - 1, whichever comes first.
bool ReadText(const void* block, const char* path, char* out, std::size_t size) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, path, &value, &length) || value == nullptr || length == 0)
        return false;
    const std::size_t n =
        strnlen(static_cast<const char*>(value), std::min<std::size_t>(length, size - 1));
    std::memcpy(out, value, n);
    out[n] = '\0';
    return true;
}

// Takes a length because the major part ends at a dot and not at a zero. Text that does not
// convert counts as 0.
std::int32_t ParseNumber(const char* text, std::size_t length) {
    std::uint8_t counted[256] = {};
    counted[0] = static_cast<std::uint8_t>(std::min<std::size_t>(length, kCountedMax));
    std::memcpy(counted + 1, text, counted[0]);
    std::int32_t value = 0;
    return CountedStringToInt(counted, &value) ? value : 0;
}

} // namespace

std::uint32_t HostSignatureOf(const char* internalName) {
    if (internalName == nullptr) return 0;
    for (const KnownHost& host : kKnownHosts)
        if (FindText(internalName, host.name, true) >= 0) return host.signature;
    return 0;
}

bool HostVersionInfo(HINSTANCE, HostVersionRecord& info) {
    // Reset first, so a failure leaves defaults and no values from an earlier use.
    info = HostVersionRecord{};
    char program[1024];
    if (GetModuleFileNameA(nullptr, program, sizeof program) == 0) return false;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(program, &handle);
    if (size == 0) return false;
    std::vector<std::uint8_t> block(size);
    if (!GetFileVersionInfoA(program, handle, size, block.data())) return false;

    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        VS_FIXEDFILEINFO fixed;
        std::memcpy(&fixed, value, sizeof fixed);
        // Only flags that the mask marks as valid are considered; debug takes precedence over
        // prerelease.
        const DWORD flags = fixed.dwFileFlags & fixed.dwFileFlagsMask;
        info.releaseStage = (flags & VS_FF_DEBUG) ? 0 : (flags & VS_FF_PRERELEASE) ? 2 : 3;
        // The whole value is compared, not single bits, so 0x40004 gives 12 and not 10.
        info.fileOSKind = fixed.dwFileOS == 1 ? 11 : fixed.dwFileOS == 0x40000 ? 10 : 12;
    }
    char text[256];
    if (ReadText(block.data(), "\\StringFileInfo\\040904E4\\InternalName", text, sizeof text))
        info.signature = HostSignatureOf(text);
    if (ReadText(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", text, sizeof text)) {
        // For "6.5" the major number is 6 and the minor 5; without a dot the minor keeps its
        // default.
        const char* dot = std::strrchr(text, '.');
        if (dot != nullptr) {
            info.major = ParseNumber(text, static_cast<std::size_t>(dot - text));
            info.minor = ParseNumber(dot + 1, std::strlen(dot + 1));
        } else {
            info.major = ParseNumber(text, std::strlen(text));
        }
    }
    return true;
}

std::uint32_t HostVersionForFamily(HINSTANCE instance, std::uint32_t signature) {
    HostVersionRecord info;
    if (!HostVersionInfo(instance, info) || info.signature == 0) return 0;
    const std::size_t count = sizeof kFamilies / sizeof kFamilies[0];
    std::size_t start = 0;
    while (start < count && kFamilies[start] != signature) ++start;
    // Zero is refused separately because it would match a separator in the table.
    if (start == count || signature == 0) return 0;
    // The scan runs from the requested signature to the next zero, so order within a family
    // counts: asking for "ALD5" also accepts "ALD6" and "AD65", while asking for "AD65" accepts
    // only itself. Version 6.5 with OS kind 10 is returned as 0x0605000A.
    for (std::size_t i = start; i < count && kFamilies[i] != 0; ++i) {
        if (kFamilies[i] == info.signature)
            return ((static_cast<std::uint32_t>(info.major) << 24) +
                    (static_cast<std::uint32_t>(info.minor) << 16)) |
                   static_cast<std::uint32_t>(info.fileOSKind);
    }
    return 0;
}
