// Win32 stand-in: the dialogs the window system itself shows a person
// (message boxes, the open-file dialog), as templates of a module of its own.
#pragma once

#include "win32/win_base.h"

namespace w32 {

// Template names of the module's dialogs.
inline constexpr const char kMessageBoxTemplate[] = "W32MessageBox";
inline constexpr const char kOpenFileTemplate[] = "W32OpenFile";

// Item ids of the open-file dialog.
enum OpenFileItem {
    kOpenFolderField = 1152,
    kOpenList = 1120,
    kOpenNameField = 1148,
};
inline constexpr int kMessageBoxText = 0xFFFF;

// The module that holds the templates, registered on first use.
HINSTANCE user_dialogs_module();

} // namespace w32
