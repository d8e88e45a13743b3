// Win32 stand-in: the open-file dialog a person answers. A folder field,
// the folder's subfolders ("[name]", its parent "[..]" first) and the files
// its patterns name, in name order, and a file-name field. A chosen entry
// goes into the file-name field; Open (or Return, or a double click on the
// entry) opens the folder the field names, or the folder field's folder when that has the keyboard,
// else answers with the file; a name that is neither beeps.
#include "user_dialogs.h"
#include "user_state.h"

#include "win32/win32.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace w32 {
namespace {

namespace fs = std::filesystem;

// Runs the dialog on one OpenSetup that lives on the stack of ask_open_file for as long as the
// modal call lasts. Its address arrives with WM_INITDIALOG and is kept in the dialog's user data,
// where open_proc finds it for later messages. show_folder fills the list from the current folder,
// a selection is copied to the name field, and open either moves to another folder through
// enter_folder or stores the chosen path and ends the dialog.
struct OpenSetup {
    std::string folder;
    std::string name;
    std::vector<std::string> patterns;
    std::string chosen;
};

// Changes ASCII letters only; other bytes, such as those of UTF-8 text, stay as they are.
std::string lower(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool listed(const std::string &name, const std::vector<std::string> &patterns) {
    if (patterns.empty())
        return true;
    for (const std::string &p : patterns) {
        if (p == "*" || p == "*.*")
            return true;
        // Only the part after the last star counts, compared as an ending without regard to case:
        // "*.TXT" becomes ".txt" and matches "Notes.Txt".
        const std::string tail = lower(p.substr(p.rfind('*') == std::string::npos ? 0 : p.rfind('*') + 1));
        const std::string n = lower(name);
        // The length test comes first, because the subtraction would wrap around for a name
        // shorter than the ending.
        if (n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    }
    return false;
}

// The buffer bounds the text: at most 4095 characters and the terminator are read.
std::string item_text(HWND dialog, int id) {
    char text[4096] = {};
    GetDlgItemTextA(dialog, id, text, INT(sizeof text));
    return text;
}

void show_folder(HWND dialog, OpenSetup &setup) {
    SetDlgItemTextA(dialog, kOpenFolderField, setup.folder.c_str());
    HWND list = GetDlgItem(dialog, kOpenList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> folders, files;
    std::error_code error;
    // The error_code forms do not throw on a file system error: an unreadable folder gives no
    // entries, and an error midway keeps those read so far.
    for (fs::directory_iterator it(setup.folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        // A separate error code, so that one entry whose kind can't be read does not end the loop.
        std::error_code kind;
        if (it->is_directory(kind))
            folders.push_back("[" + name + "]");
        else if (listed(name, setup.patterns))
            files.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // A root folder has no relative part and so gets no parent entry. The insertion follows the
    // sort to keep "[..]" on top.
    if (fs::path(setup.folder).has_relative_path())
        folders.insert(folders.begin(), "[..]");
    for (const auto *names : {&folders, &files})
        for (const std::string &name : *names)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void enter_folder(HWND dialog, OpenSetup &setup, const fs::path &folder) {
    std::error_code error;
    // Makes the path absolute and resolves its dots, so entering "/data/in/.." shows "/data" in
    // the folder field.
    fs::path whole = fs::weakly_canonical(fs::absolute(folder, error), error);
    setup.folder = whole.string();
    SetDlgItemTextA(dialog, kOpenNameField, "");
    show_folder(dialog, setup);
}

// Open: a folder is entered, a file is the answer.
void open(HWND dialog, OpenSetup &setup) {
    std::error_code error;
    // Return in the folder field arrives as the same command as the Open button, so the focus
    // decides which field is meant.
    if (GetFocus() == GetDlgItem(dialog, kOpenFolderField)) {
        const fs::path folder = item_text(dialog, kOpenFolderField);
        if (fs::is_directory(folder, error))
            enter_folder(dialog, setup, folder);
        else
            MessageBeep(MB_ICONWARNING);
        return;
    }
    std::string name = item_text(dialog, kOpenNameField);
    // Takes the list's brackets off a folder entry: "[docs]" becomes "docs" and "[..]" becomes
    // "..". The size test leaves a bare "[]" alone.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    if (name.empty()) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    fs::path path(name);
    // A relative name is taken from the folder shown, not from the process's current folder.
    if (path.is_relative())
        path = fs::path(setup.folder) / path;
    if (fs::is_directory(path, error)) {
        enter_folder(dialog, setup, path);
    } else if (fs::is_regular_file(path, error)) {
        // The answer is stored before the dialog ends, since ask_open_file reads it as soon as the
        // modal call returns IDOK.
        setup.chosen = path.lexically_normal().string();
        EndDialog(dialog, IDOK);
    } else {
        MessageBeep(MB_ICONWARNING);
    }
}

INT_PTR open_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    OpenSetup *setup = reinterpret_cast<OpenSetup *>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    switch (message) {
    case WM_INITDIALOG:
        setup = reinterpret_cast<OpenSetup *>(lParam);
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        show_folder(dialog, *setup);
        SetDlgItemTextA(dialog, kOpenNameField, setup->name.c_str());
        SetFocus(GetDlgItem(dialog, kOpenNameField));
        // FALSE tells the dialog manager to leave the focus where SetFocus just put it.
        return FALSE;
    case WM_COMMAND:
        // Controls can send commands before WM_INITDIALOG has stored the pointer; those are left
        // unhandled.
        if (!setup)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK: open(dialog, *setup); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case kOpenList:
            if (HIWORD(wParam) == LBN_DBLCLK) { // the entry (in the file-name field by now) is opened
                open(dialog, *setup);
                return TRUE;
            }
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                HWND list = GetDlgItem(dialog, kOpenList);
                const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
                // No selection gives a negative index, which is carried on as length -1 and leaves
                // the name field unchanged.
                const LRESULT length = at < 0 ? -1 : SendMessageA(list, LB_GETTEXTLEN, WPARAM(at), 0);
                if (length >= 0) {
                    // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, so one more
                    // byte is reserved and then cut off.
                    std::string text(size_t(length) + 1, '\0');
                    SendMessageA(list, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(text.data()));
                    text.resize(size_t(length));
                    SetDlgItemTextA(dialog, kOpenNameField, text.c_str());
                }
            }
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

std::string ask_open_file(HWND owner, const std::string &initial, const std::vector<std::string> &patterns) {
    OpenSetup setup;
    setup.patterns = patterns;
    std::error_code error;
    fs::path start = initial.empty() ? fs::current_path(error) : fs::path(initial);
    // A start that is not a folder is split: "/data/a.txt" opens "/data" with "a.txt" in the name
    // field, and a bare "a.txt" opens the current folder.
    if (!initial.empty() && !fs::is_directory(start, error)) {
        setup.name = start.filename().string();
        start = start.has_parent_path() ? start.parent_path() : fs::current_path(error);
    }
    setup.folder = fs::weakly_canonical(fs::absolute(start, error), error).string();
    if (!owner)
        owner = GetActiveWindow();
    const INT_PTR answer =
        DialogBoxParamA(user_dialogs_module(), kOpenFileTemplate, owner, open_proc, reinterpret_cast<LPARAM>(&setup));
    // Cancel and a dialog that could not be created both give an empty string.
    return answer == IDOK ? setup.chosen : std::string();
}

} // namespace w32
