// Win32 stand-in: a text field's clipboard commands (see edit_commands.h).
#include "edit_commands.h"

#include "clipboard.h"

#include "win32/win_messages.h"

#include <algorithm>

namespace w32 {
namespace {

bool is_control(char c) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and would count
    // as control characters.
    return static_cast<unsigned char>(c) < 32 || c == 127;
}

// The clipboard's text as a field takes it: up to its first line break, or
// where the field keeps line breaks each break (CR LF, LF or CR) one LF;
// tabs and other control characters left out.
std::string as_field_text(const std::string &text, bool keepsBreaks) {
    if (!keepsBreaks) {
        // With no line break find_first_of gives npos, and substr then takes the whole text.
        // "ab\r\ncd" gives "ab".
        std::string line = text.substr(0, text.find_first_of("\r\n"));
        line.erase(std::remove_if(line.begin(), line.end(), is_control), line.end());
        return line;
    }
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines += '\n';
            // Steps over the LF of a CR LF pair, so that the pair adds one LF and not two.
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        } else if (!is_control(c)) {
            lines += c;
        }
    }
    return lines;
}

} // namespace

EditCommand edit_command_of_char(unsigned ch) {
    // Control characters carry the letter's place in the alphabet: Ctrl+A is 1, Ctrl+C 3, Ctrl+V
    // 22 and Ctrl+X 24.
    switch (ch) {
    case 1: return EditCommand::SelectAll;
    case 3: return EditCommand::Copy;
    case 22: return EditCommand::Paste;
    case 24: return EditCommand::Cut;
    }
    return EditCommand::None;
}

EditCommand edit_command_of_message(UINT message) {
    switch (message) {
    case WM_CUT: return EditCommand::Cut;
    case WM_COPY: return EditCommand::Copy;
    case WM_PASTE: return EditCommand::Paste;
    case WM_CLEAR: return EditCommand::Clear;
    }
    return EditCommand::None;
}

EditOutcome run_edit_command(TextField &field, EditCommand command, bool readOnly, bool digitsOnly) {
    const bool selection = field.selStart != field.selEnd;
    switch (command) {
    case EditCommand::None: return EditOutcome::Unchanged;
    case EditCommand::SelectAll: field.Select(0, -1); return EditOutcome::Unchanged;
    case EditCommand::Copy:
        if (selection)
            clipboard_put(field.Selected());
        return EditOutcome::Unchanged;
    case EditCommand::Cut:
    case EditCommand::Clear:
        // Tested before readOnly, so a cut with nothing selected is Unchanged, not Refused, even
        // in a read-only field.
        if (!selection)
            return EditOutcome::Unchanged;
        if (readOnly)
            return EditOutcome::Refused;
        // The text must reach the clipboard before ReplaceSelection removes it.
        if (command == EditCommand::Cut)
            clipboard_put(field.Selected());
        field.ReplaceSelection("");
        return EditOutcome::Changed;
    case EditCommand::Paste: {
        std::string text;
        if (!clipboard_take(&text))
            return EditOutcome::Unchanged;
        text = as_field_text(text, field.keepsBreaks);
        // A paste with any non-digit is refused whole, not filtered. The test runs on the cleaned
        // text, so "12\r\n" passes in a field that keeps no breaks, while a kept LF fails.
        if (readOnly ||
            (digitsOnly && !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })))
            return EditOutcome::Refused;
        // Empty text over a selection goes on, and the paste then deletes the selection.
        if (text.empty() && !selection)
            return EditOutcome::Unchanged;
        // The length without the selection, whose ends may be in either order. With 10 characters
        // and 4 selected it is 6; if pasting 5 leaves 9, only 3 went in and the outcome is Full.
        const size_t before =
            field.text.size() - (std::max(field.selStart, field.selEnd) - std::min(field.selStart, field.selEnd));
        field.ReplaceSelection(text.c_str());
        return field.text.size() - before < text.size() ? EditOutcome::Full : EditOutcome::Changed;
    }
    }
    return EditOutcome::Unchanged;
}

} // namespace w32
