// Win32 stand-in: the clipboard's text (see clipboard.h).
#include "clipboard.h"

#include "display.h"

namespace w32 {
namespace {

// Keeps a private copy of the last text put and also offers it to the display's selection. When a
// display answers a read, its word is final, even for empty; the private copy serves only the
// headless case.
std::string &own_text() {
    static std::string text;
    return text;
}
bool &holds_text() {
    static bool holds = false;
    return holds;
}

} // namespace

void clipboard_put(const std::string &text) {
    own_text() = text;
    holds_text() = true;
    display_selection_own(text);
}

bool clipboard_take(std::string *text) {
    switch (display_selection_read(text)) {
    case SelectionRead::Read: return true;
    case SelectionRead::Empty: return false;
    case SelectionRead::Headless: break;
    }
    if (!holds_text())
        return false;
    *text = own_text();
    return true;
}

} // namespace w32
