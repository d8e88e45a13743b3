// Win32 stand-in: the templates of the dialogs the window system shows a
// person.
#include "user_dialogs.h"

#include "win32/win32.h"

namespace w32 {
namespace {

// Constant tables describe two dialogs, a message box and an open-file box, as templates that
// point at their arrays of items. user_dialogs_module() puts the templates in a resource table,
// registers it as a module and answers the module's handle. The tables only describe the dialogs;
// no window is made here.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;

// The text; the buttons and the size are the box's own, made for its text.
const W32DialogItemTemplate kMessageBoxItems[] = {
    {WC_STATICA, "", WORD(kMessageBoxText), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 8, 8, 200, 20, 0},
};

// Dialog items are tabbed through in template order. The right edges line up at 224 (48 + 176, 6 +
// 218, 176 + 48), a margin of 6 inside the width of 230.
const W32DialogItemTemplate kOpenFileItems[] = {
    {WC_STATICA, "Folder:", 0xFFFF, WS_VISIBLE | SS_LEFT, 6, 8, 40, 9, 0},
    {WC_EDITA, "", kOpenFolderField, kTab | WS_BORDER | ES_AUTOHSCROLL, 48, 6, 176, 12, 0},
    {WC_LISTBOXA, "", kOpenList, kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS, 6, 24, 218, 96, 0},
    {WC_STATICA, "File name:", 0xFFFF, WS_VISIBLE | SS_LEFT, 6, 128, 40, 9, 0},
    {WC_EDITA, "", kOpenNameField, kTab | WS_BORDER | ES_AUTOHSCROLL, 48, 126, 176, 12, 0},
    {WC_BUTTONA, "Cancel", IDCANCEL, kTab | BS_PUSHBUTTON, 124, 146, 48, 14, 0},
    {WC_BUTTONA, "Open", IDOK, kTab | BS_DEFPUSHBUTTON, 176, 146, 48, 14, 0},
};

const W32DialogTemplate kTemplates[] = {
    {kMessageBoxTemplate, kModal | DS_CENTER, 0, "", "MS Sans Serif", 8, 0, 0, 216, 60, kMessageBoxItems,
     sizeof kMessageBoxItems / sizeof kMessageBoxItems[0]},
    {kOpenFileTemplate, kModal | DS_CENTER, 0, "Open", "MS Sans Serif", 8, 0, 0, 230, 166, kOpenFileItems,
     sizeof kOpenFileItems / sizeof kOpenFileItems[0]},
};

} // namespace

HINSTANCE user_dialogs_module() {
    // Static, because registration is handed the table's address.
    static const W32ResourceTable table{
        kTemplates, sizeof kTemplates / sizeof kTemplates[0], nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
        0};
    static HINSTANCE module = W32RegisterModule("w32 user dialogs", &table);
    return module;
}

} // namespace w32
