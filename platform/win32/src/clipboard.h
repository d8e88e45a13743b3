// Win32 stand-in: the clipboard's text, as the edits cut, copy and paste it.
//
// On an X server the clipboard is the server's CLIPBOARD selection, shared
// with every other program there: a copy makes this program its owner
// (answering other programs' requests while it lives), a paste asks the
// owner, whoever it is. Headless, the clipboard is the process's own.
#pragma once

#include <string>

namespace w32 {

// The text (UTF-8) becomes the clipboard's.
void clipboard_put(const std::string &text);

// The clipboard's text, as UTF-8; false when it holds none (or its owner
// did not answer in time).
bool clipboard_take(std::string *text);

} // namespace w32
