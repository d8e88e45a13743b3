// Win32 stand-in: the one-line text of an edit and of a combo box's edit
// part: the text, the selection and the typing limit, with what typing does.
#pragma once

#include "win32/win_base.h"

#include <algorithm>
#include <string>

namespace w32 {

struct TextField {
    static constexpr size_t kNoLimit = 0x7FFFFFFE;

    std::string text;
    size_t limit = 30000; // characters a user may type
    size_t selStart = 0;  // the selection [selStart, selEnd); the caret is at selEnd
    size_t selEnd = 0;

    void SetText(const char *s) { // not limited: only typing is
        text = s ? s : "";
        selStart = selEnd = 0;
    }

    void SetLimit(size_t n) { limit = n == 0 ? kNoLimit : n; }

    // start -1 removes the selection (caret kept); end -1 means the end.
    void Select(long long start, long long end) {
        if (start == -1) {
            selStart = selEnd;
            return;
        }
        size_t n = text.size();
        size_t a = start < 0 ? n : std::min(size_t(start), n);
        size_t b = end < 0 ? n : std::min(size_t(end), n);
        selStart = std::min(a, b);
        selEnd = std::max(a, b);
    }

    enum class Typed {
        Changed,
        Full,
        Ignored
    };

    // A character typed by the user: Backspace (8) deletes, printable
    // characters replace the selection within the limit.
    Typed Type(unsigned ch, bool digitsOnly) {
        size_t a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
        if (ch == 8) {
            if (a == b) {
                if (a == 0)
                    return Typed::Ignored;
                --a;
            }
            text.erase(a, b - a);
            selStart = selEnd = a;
            return Typed::Changed;
        }
        if (ch < 32 || ch == 127 || ch > 255)
            return Typed::Ignored;
        if (digitsOnly && (ch < '0' || ch > '9'))
            return Typed::Ignored;
        if (text.size() - (b - a) + 1 > limit)
            return Typed::Full;
        text.replace(a, b - a, 1, char(ch));
        selStart = selEnd = a + 1;
        return Typed::Changed;
    }

    // Delete key: the selection, else the character after the caret.
    bool DeleteForward() {
        size_t a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
        if (a == b) {
            if (b >= text.size())
                return false;
            ++b;
        }
        text.erase(a, b - a);
        selStart = selEnd = a;
        return true;
    }

    void MoveCaret(long long to) {
        size_t c = to < 0 ? 0 : std::min(size_t(to), text.size());
        selStart = selEnd = c;
    }

    // Replaces the selection, cut to the limit.
    void ReplaceSelection(const char *s) {
        std::string add = s ? s : "";
        size_t a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
        size_t room = limit > text.size() - (b - a) ? limit - (text.size() - (b - a)) : 0;
        if (add.size() > room)
            add.resize(room);
        text.replace(a, b - a, add);
        selStart = selEnd = a + add.size();
    }
};

} // namespace w32
