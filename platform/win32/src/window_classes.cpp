// Win32 stand-in: window class registration and the built-in classes.
#include "user_state.h"

namespace w32 {
namespace {

// Keeps the list of window classes in the shared user() state and looks classes up in it by name.
// Callers reach the list through classes(), which first fills an empty one with the built-in
// classes. Both registering calls end in register_class, which appends a record; find_class
// chooses among records of the same name, and GetClassInfoExA reports its choice. Records are held
// by pointer, so they keep their address when the list grows or shrinks.
std::unique_ptr<WindowClass> builtin(const char *name, WNDPROC proc, UINT style, int wndExtra) {
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->proc = proc;
    c->style = style | CS_GLOBALCLASS;
    c->wndExtra = wndExtra;
    c->builtin = true;
    c->cursor = LoadCursorA(nullptr, IDC_ARROW);
    return c;
}

std::vector<std::unique_ptr<WindowClass>> &classes() {
    UserState &s = user();
    if (s.classes.empty()) {
        s.classes.push_back(builtin(WC_BUTTONA, button_proc, CS_DBLCLKS, 0));
        s.classes.push_back(builtin(WC_EDITA, edit_proc, CS_DBLCLKS, 0));
        s.classes.push_back(builtin(WC_STATICA, static_proc, 0, 0));
        s.classes.push_back(builtin(WC_COMBOBOXA, combo_proc, CS_DBLCLKS, 0));
        s.classes.push_back(builtin(WC_LISTBOXA, listbox_proc, CS_DBLCLKS, 0));
        s.classes.push_back(builtin(UPDOWN_CLASSA, updown_proc, 0, 0));
        s.classes.push_back(builtin(WC_TABCONTROLA, tab_proc, CS_DBLCLKS, 0));
        s.classes.push_back(builtin(TOOLTIPS_CLASSA, tooltip_proc, CS_SAVEBITS, 0));
        s.classes.push_back(builtin(kDialogClass, dialog_window_proc, CS_SAVEBITS | CS_DBLCLKS, 0));
        // A class background may be a system colour's index plus one in place of a brush. back()
        // is the dialog class, so that one must stay last.
        s.classes.back()->background = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    }
    return s.classes;
}

// Never 0 for a class in the list, so it can't be mistaken for failure: after the nine built-in
// classes, the first registered one has index 9 and gets 0xC009.
WORD atom_of(size_t index) {
    return WORD(0xC000 + index);
}

WORD register_class(const WNDCLASSEXA &wc) {
    if (!wc.lpszClassName || !wc.lpfnWndProc || IS_INTRESOURCE(wc.lpszClassName) || wc.cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto &list = classes();
    for (const auto &c : list) {
        // A built-in name is taken for every module, while two modules may each register the same
        // name of their own.
        if (same_text_ignoring_case(c->name.c_str(), wc.lpszClassName) && (c->builtin || c->instance == wc.hInstance)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto c = std::make_unique<WindowClass>();
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    list.push_back(std::move(c));
    return atom_of(list.size() - 1);
}

} // namespace

WindowClass *find_class(LPCSTR name, HINSTANCE instance) {
    if (!name || IS_INTRESOURCE(name))
        return nullptr;
    // The module's own class wins at once. Failing that, the last built-in or CS_GLOBALCLASS match
    // is taken, and only without one the first match of another module.
    WindowClass *global = nullptr;
    for (const auto &c : classes()) {
        if (!same_text_ignoring_case(c->name.c_str(), name))
            continue;
        if (!c->builtin && c->instance == instance)
            return c.get();
        if (c->builtin || (c->style & CS_GLOBALCLASS))
            global = c.get();
        else if (!global)
            global = c.get(); // a class of another module: one process, one name
    }
    return global;
}

} // namespace w32

using namespace w32;

extern "C" WORD RegisterClassExA(const WNDCLASSEXA *wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return register_class(*wc);
}

extern "C" WORD RegisterClassA(const WNDCLASSA *wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return register_class(ex);
}

extern "C" BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    auto &list = classes();
    for (auto it = list.begin(); it != list.end(); ++it) {
        WindowClass *c = it->get();
        if (c->builtin || c->instance != instance || !className || !same_text_ignoring_case(c->name.c_str(), className))
            continue;
        // Windows point at their class record, and erasing frees it, so it must stay while a
        // window uses it.
        if (c->windows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        list.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

extern "C" BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA *wc) {
    WindowClass *c = find_class(className, instance);
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = WNDCLASSEXA{sizeof(WNDCLASSEXA), c->style,      c->proc, 0,         c->wndExtra, c->instance, nullptr,
                      c->cursor,           c->background, nullptr, className, nullptr};
    return TRUE;
}
