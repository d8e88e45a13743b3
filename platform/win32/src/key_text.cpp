// Win32 stand-in: the characters key presses typed, until translated.
#include "key_text.h"

#include <array>

namespace w32 {
namespace {

// One text for each of the scan-code byte's 255 names, given round in turn:
// a press left untranslated (taken by an accelerator, say) is overwritten
// 255 presses later.
struct KeyTexts {
    std::array<std::string, 256> texts;
    std::array<bool, 256> kept{};
    unsigned last = 0;
};

KeyTexts &key_texts() {
    static KeyTexts state;
    return state;
}

} // namespace

LPARAM keep_key_text(const std::string &text) {
    KeyTexts &k = key_texts();
    k.last = k.last % 255 + 1;
    k.texts[k.last] = text;
    k.kept[k.last] = true;
    return LPARAM(1) | LPARAM(k.last) << 16;
}

bool take_key_text(const MSG &msg, std::string &text) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    const unsigned name = unsigned(msg.lParam >> 16) & 0xFF;
    KeyTexts &k = key_texts();
    if (name == 0 || !k.kept[name])
        return false;
    text.swap(k.texts[name]);
    k.texts[name].clear();
    k.kept[name] = false;
    return true;
}

} // namespace w32
