// Win32 stand-in: comparing UTF-8 texts without regard to case.
#include "text_case.h"

#include "utf8.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace w32 {
namespace {

// The C library's Unicode case mappings, from its UTF-8 locale (shipped
// with the C library itself); none where it is missing.
locale_t unicode_locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return locale;
}

// The next character of `s` from `at`, which moves past it.
char32_t next_character(std::string_view s, size_t &at) {
    char32_t c;
    bool bad;
    at += decode_utf8(reinterpret_cast<const unsigned char *>(s.data()) + at, s.size() - at, &c, &bad);
    return c;
}

} // namespace

char32_t fold_case(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    const locale_t locale = unicode_locale();
    if (!locale)
        return c;
    // Upper then lower, so that the forms of one letter (the final and the
    // middle sigma, say) meet.
    return char32_t(towlower_l(towupper_l(wint_t(c), locale), locale));
}

int compare_ignoring_case(std::string_view a, std::string_view b, bool prefixOnly) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = fold_case(next_character(a, i)), y = fold_case(next_character(b, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (j == b.size())
        return prefixOnly || i == a.size() ? 0 : 1;
    return -1;
}

} // namespace w32
