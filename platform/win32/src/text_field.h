// Win32 stand-in: the one-line text of an edit and of a combo box's edit
// part: the text, the selection and the typing limit, with what typing does.
// The text is UTF-8: the caret, the selection, deletion and the limit's cut
// move by whole characters, and typed bytes of a character (one WM_CHAR a
// byte) go in once the character is whole. A field that keeps line breaks
// holds them in its one line; a CR LF is one character there.
#pragma once

#include "utf8.h"

#include "win32/win_windows.h"

#include <algorithm>
#include <string>

namespace w32 {

struct TextField {
    static constexpr size_t kNoLimit = 0x7FFFFFFE;

    std::string text;
    size_t limit = 30000; // bytes a user may type
    size_t selStart = 0;  // the selection [selStart, selEnd); the caret is at selEnd
    size_t selEnd = 0;
    std::string typing;       // the bytes typed so far of a character not yet whole
    bool keepsBreaks = false; // line breaks are part of the text (else a paste keeps its first line)

    void SetText(const char *s) { // not limited: only typing is
        text = s ? s : "";
        selStart = selEnd = 0;
        typing.clear();
    }

    void SetLimit(size_t n) { limit = n == 0 ? kNoLimit : n; }

    // start -1 removes the selection (caret kept); end -1 means the end. A
    // selection never holds part of a character: it widens to whole ones.
    void Select(long long start, long long end) {
        if (start == -1) {
            selStart = selEnd;
            return;
        }
        size_t n = text.size();
        size_t a = start < 0 ? n : std::min(size_t(start), n);
        size_t b = end < 0 ? n : std::min(size_t(end), n);
        selStart = utf8_floor(text, std::min(a, b));
        selEnd = utf8_ceil(text, std::max(a, b));
        typing.clear();
    }

    enum class Typed {
        Changed,
        Full,
        Ignored
    };

    // A character typed by the user: Backspace (8) deletes, printable
    // characters replace the selection within the limit. Bytes 0x80 to 0xFF
    // are UTF-8 and wait for the rest of their character; a byte that cannot
    // go on from those before drops them.
    Typed Type(unsigned ch, bool digitsOnly) {
        if (ch >= 0x80 && ch <= 0xFF)
            return TypeByte(char(ch), digitsOnly);
        typing.clear();
        size_t a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
        if (ch == 8) {
            if (a == b) {
                if (a == 0)
                    return Typed::Ignored;
                a = Before(a);
            }
            text.erase(a, b - a);
            selStart = selEnd = a;
            return Typed::Changed;
        }
        if (ch < 32 || ch == 127 || ch > 255)
            return Typed::Ignored;
        if (digitsOnly && (ch < '0' || ch > '9'))
            return Typed::Ignored;
        return Insert(std::string(1, char(ch)));
    }

    // Delete key: the selection, else the character after the caret.
    bool DeleteForward() {
        typing.clear();
        size_t a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
        if (a == b) {
            if (b >= text.size())
                return false;
            b += Step(b);
        }
        text.erase(a, b - a);
        selStart = selEnd = a;
        return true;
    }

    // A line break typed (Ctrl+Return) where the field keeps them.
    Typed TypeBreak() {
        typing.clear();
        return keepsBreaks ? Insert("\n") : Typed::Ignored;
    }

    // The bytes of the character at `at`: a CR LF is one.
    size_t Step(size_t at) const { return text.compare(at, 2, "\r\n") == 0 ? 2 : utf8_step(text, at); }

    // The start of the character that ends at `at` (> 0).
    size_t Before(size_t at) const {
        return at >= 2 && text.compare(at - 2, 2, "\r\n") == 0 ? at - 2 : utf8_floor(text, at - 1);
    }

    // The caret one character to the left or right (-1, 1). With `extend`
    // the selection's moving end goes; without it a selection collapses to
    // its edge on that side.
    void StepCaret(int direction, bool extend = false) {
        if (!extend && selStart != selEnd) {
            MoveCaret((long long)(direction < 0 ? std::min(selStart, selEnd) : std::max(selStart, selEnd)));
            return;
        }
        if (direction < 0)
            MoveCaret(selEnd == 0 ? 0 : (long long)Before(selEnd), extend);
        else
            MoveCaret((long long)(selEnd + Step(selEnd)), extend);
    }

    // The caret to the start of the character holding byte `to`; with
    // `extend` the selection reaches from where it started to there.
    void MoveCaret(long long to, bool extend = false) {
        size_t c = to < 0 ? 0 : std::min(size_t(to), text.size());
        selEnd = utf8_floor(text, c);
        if (!extend)
            selStart = selEnd;
        typing.clear();
    }

    // The caret keys: Left, Right, Home and End, Shift (`extend`) selecting
    // as they go; false for any other key.
    bool CaretKey(unsigned vk, bool extend) {
        switch (vk) {
        case VK_LEFT: StepCaret(-1, extend); return true;
        case VK_RIGHT: StepCaret(1, extend); return true;
        case VK_HOME: MoveCaret(0, extend); return true;
        case VK_END: MoveCaret((long long)text.size(), extend); return true;
        }
        return false;
    }

    std::string Selected() const {
        const size_t a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
        return text.substr(a, b - a);
    }

    // Replaces the selection, cut to the limit between characters.
    void ReplaceSelection(const char *s) {
        std::string add = s ? s : "";
        size_t a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
        size_t room = limit > text.size() - (b - a) ? limit - (text.size() - (b - a)) : 0;
        if (add.size() > room)
            add.resize(utf8_floor(add, room));
        text.replace(a, b - a, add);
        selStart = selEnd = a + add.size();
        typing.clear();
    }

private:
    Typed TypeByte(char byte, bool digitsOnly) {
        typing += byte;
        int missing = utf8_missing(typing);
        if (missing < 0) { // the byte cannot go on: it may start a character
            typing.assign(1, byte);
            missing = utf8_missing(typing);
            if (missing < 0) {
                typing.clear();
                return Typed::Ignored;
            }
        }
        if (missing > 0)
            return Typed::Ignored;
        std::string whole;
        whole.swap(typing);
        if (digitsOnly)
            return Typed::Ignored;
        return Insert(whole);
    }

    Typed Insert(const std::string &character) {
        size_t a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
        if (text.size() - (b - a) + character.size() > limit)
            return Typed::Full;
        text.replace(a, b - a, character);
        selStart = selEnd = a + character.size();
        return Typed::Changed;
    }
};

} // namespace w32
