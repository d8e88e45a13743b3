// Win32 stand-in: dialog items by id: texts, numbers, checks and messages.
#include "user_state.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace w32;

// Only direct children are searched, in creation order, so where two items share an id the earlier
// one is found. The functions below that take an id all look it up here.
extern "C" HWND GetDlgItem(HWND dialogHandle, INT id) {
    Window *dialog = window_of(dialogHandle);
    if (!dialog)
        return nullptr;
    for (Window *c : dialog->children)
        if (INT(c->id) == id)
            return handle_of(c);
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

extern "C" INT GetDlgCtrlID(HWND hwnd) {
    Window *w = window_of(hwnd);
    // A window without a parent answers 0 whatever its id field holds.
    return w && w->parent ? INT(w->id) : 0;
}

extern "C" LRESULT SendDlgItemMessageA(HWND dialog, INT id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

extern "C" BOOL SetDlgItemTextA(HWND dialog, INT id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

extern "C" UINT GetDlgItemTextA(HWND dialog, INT id, LPSTR buffer, INT max) {
    // Emptied before the lookup, so a missing item leaves an empty string and not the caller's old
    // bytes.
    if (buffer && max > 0)
        buffer[0] = '\0';
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(GetWindowTextA(item, buffer, max)) : 0;
}

extern "C" BOOL SetDlgItemInt(HWND dialog, INT id, UINT value, BOOL isSigned) {
    char text[16];
    // The same bits print differently: 4294967295 is written as "-1" when signed. The longest
    // text, "-2147483648", takes 12 bytes with its terminator.
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", INT(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

extern "C" UINT GetDlgItemInt(HWND dialog, INT id, BOOL *translated, BOOL isSigned) {
    // Cleared first, so that each early return of 0 below can be told from a field that really
    // holds 0.
    if (translated)
        *translated = FALSE;
    char text[64];
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return 0;
    GetWindowTextA(item, text, sizeof text);
    const char *p = text;
    while (*p == ' ')
        ++p;
    if (!*p || (!isSigned && *p == '-'))
        return 0;
    char *end;
    long long v = std::strtoll(p, &end, 10);
    // Spaces around the number are allowed but nothing else is: " 12 " gives 12, "12a" fails.
    while (*end == ' ')
        ++end;
    if (*end || end == p)
        return 0;
    // strtoll saturates on overflow, so too many digits still land outside both ranges. 4294967295
    // passes unsigned and fails signed.
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return UINT(v);
}

extern "C" BOOL CheckDlgButton(HWND dialog, INT id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

extern "C" UINT IsDlgButtonChecked(HWND dialog, INT id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

extern "C" BOOL CheckRadioButton(HWND dialog, INT firstId, INT lastId, INT checkId) {
    if (!window_of(dialog))
        return FALSE;
    // Ids in the range that have no item are skipped. A checkId outside the range leaves the whole
    // range unchecked.
    for (INT id = firstId; id <= lastId; ++id)
        if (HWND item = GetDlgItem(dialog, id))
            SendMessageA(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
