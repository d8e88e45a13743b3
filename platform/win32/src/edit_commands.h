// Win32 stand-in: what a one-line text field (an edit, a combo box's edit
// part) does with the clipboard: select all, cut, copy, paste and clear,
// from the keys Ctrl+A, Ctrl+X, Ctrl+C and Ctrl+V (the control characters
// they type) or from WM_CUT, WM_COPY, WM_PASTE and WM_CLEAR.
#pragma once

#include "text_field.h"

#include "win32/win_base.h"

namespace w32 {

enum class EditCommand {
    None,
    SelectAll,
    Cut,
    Copy,
    Paste,
    Clear
};

// The command of a typed character (1, 24, 3, 22) or of a message.
EditCommand edit_command_of_char(unsigned ch);
EditCommand edit_command_of_message(UINT message);

enum class EditOutcome {
    Unchanged, // nothing to do, or only the selection or clipboard changed
    Changed,   // the text changed
    Refused,   // a read-only field, or a paste a digits-only field does not take
    Full       // the paste was cut to the field's limit (the text changed)
};

// Runs the command on the field. A paste takes the clipboard's first line,
// or all its lines where the field keeps line breaks (each break an LF),
// without other control characters; a digits-only field takes only digits.
EditOutcome run_edit_command(TextField &field, EditCommand command, bool readOnly, bool digitsOnly);

} // namespace w32
