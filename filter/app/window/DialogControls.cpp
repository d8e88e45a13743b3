/*
 * Reads and changes dialog controls that are addressed by dialog and control id. Numeric fields
 * are read by one scanner that tells a bare number, a number with a unit and no number apart. The
 * spin helper reads through it, while the restore helper compares the raw text and rewrites the
 * field only when it differs. Setting a combo box selection or a button check by message sends the
 * dialog no notification, so a caller that relies on one must do the follow-up itself.
 */
#include "app/window/DialogControls.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTextLimit = 256; // 255 characters and the terminator

HINSTANCE InstanceOf(HWND dialog) {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
}

// Scans a leading number of the field's text followed by an optional unit.
// The unit buffer holds the whole field, and the scan is bounded by it.
template <typename T>
int ScanField(HWND dialog, int id, const char* format, T& value) {
    char text[kTextLimit] = {};
    GetItemText(dialog, id, text, kTextLimit);
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0) return 0;
    // A lone minus is a negative number half typed: it reads as 0 and counts as a number.
    if (std::strcmp(text, "-") == 0) {
        value = 0;
        return 1;
    }
    // The width 255 in the callers' formats must follow kTextLimit if that changes.
    char unit[kTextLimit] = {};
    T scanned{};
    // Read as an integer, "12" answers 1 and "12.5" gives 12 with the unit ".5" and answers 2.
    // "abc" answers 0 and leaves value alone.
    const int fields = std::sscanf(text, format, &scanned, unit);
    if (fields >= 1) value = scanned;
    // sscanf answers EOF for a field of blanks, which becomes 0.
    return fields < 0 ? 0 : fields;
}

} // namespace

int LoadDialogString(HWND dialog, int stringId, char* buffer, int size) {
    return LoadStringA(InstanceOf(dialog), static_cast<UINT>(stringId), buffer, size);
}

void SetDialogTitle(HWND dialog, int stringId) {
    char title[kTextLimit] = {};
    LoadDialogString(dialog, stringId, title, kTextLimit);
    SetWindowTextA(dialog, title);
}

HWND GetItem(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

// Also false for a shown item while the dialog itself is hidden, since the test includes the
// parent windows.
bool IsItemVisible(HWND dialog, int id) {
    return IsWindowVisible(GetItem(dialog, id)) != FALSE;
}

void HideItem(HWND dialog, int id) {
    ShowWindow(GetItem(dialog, id), SW_HIDE);
}

void ShowItem(HWND dialog, int id) {
    ShowWindow(GetItem(dialog, id), SW_SHOW);
}

void ShowItemAs(HWND dialog, int id, int showCommand) {
    ShowWindow(GetItem(dialog, id), showCommand);
}

void EnableItem(HWND dialog, int id) {
    EnableWindow(GetItem(dialog, id), TRUE);
}

void DisableItem(HWND dialog, int id) {
    EnableWindow(GetItem(dialog, id), FALSE);
}

void EnableItemAs(HWND dialog, int id, bool enable) {
    EnableWindow(GetItem(dialog, id), enable ? TRUE : FALSE);
}

bool IsItemEnabled(HWND dialog, int id) {
    return IsWindowEnabled(GetItem(dialog, id)) != FALSE;
}

bool SetItemInt(HWND dialog, int id, int value) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    if (length <= 0) return false;
    HWND item = GetItem(dialog, id);
    if (!SetWindowTextA(item, text)) return false;
    // An empty selection at the end puts the caret behind the last digit: for 120 both ends are 3.
    SendMessageA(item, CB_SETEDITSEL, 0, MAKELPARAM(length, length));
    UpdateWindow(item);
    return true;
}

int GetItemInt(HWND dialog, int id, int& value) {
    return ScanField(dialog, id, "%d%255s", value);
}

int GetItemFloat(HWND dialog, int id, float& value) {
    return ScanField(dialog, id, "%f%255s", value);
}

void RestoreItemInt(HWND dialog, int id, int value) {
    char text[kTextLimit] = {};
    GetItemText(dialog, id, text, kTextLimit);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%d", value);
    // The texts are compared, not the numbers, so "007" or "7pt" is rewritten as "7" with a beep.
    // An exact match leaves the field and its caret alone.
    if (std::strcmp(text, expected) == 0) return;
    SetItemInt(dialog, id, value);
    MessageBeep(0xFFFFFFFFu);
}

int AlignSpinWithField(HWND dialog, int spin, int field, int fallback) {
    int value = 0;
    // An empty or unreadable field counts as the fallback.
    if (GetItemInt(dialog, field, value) < 1) value = fallback;
    HWND item = GetItem(dialog, spin);
    SendMessageA(item, UDM_SETPOS, 0, MAKELPARAM(value, 0));
    // The position is read back because the control moves one outside its range to the nearest
    // bound: 500 in a range of 0 to 100 becomes 100. The signed cast keeps negatives, 0xFFFB as
    // -5.
    return static_cast<SHORT>(LOWORD(SendMessageA(item, UDM_GETPOS, 0, 0)));
}

int GetComboSelection(HWND dialog, int id) {
    // Answers -1 when no entry is selected.
    return static_cast<int>(SendMessageA(GetItem(dialog, id), CB_GETCURSEL, 0, 0));
}

int GetComboCount(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0));
}

void InsertComboString(HWND dialog, int id, int index, const char* text) {
    // The entry goes in at the index even in a sorted box; index -1 appends it.
    SendDlgItemMessageA(dialog, id, CB_INSERTSTRING, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(text));
}

void DeleteComboString(HWND dialog, int id, int index) {
    // Later entries move down by one, so indices held by the caller shift.
    SendDlgItemMessageA(dialog, id, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void GetComboString(HWND dialog, int id, int index, char* text, std::size_t size) {
    text[0] = '\0';
    const auto length =
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // CB_GETLBTEXT takes no buffer size, so the length is checked first. A bad index or a text
    // that does not fit leaves the empty string set above; size must be at least 1.
    if (length < 0 || static_cast<std::size_t>(length) >= size) return;
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(text));
}

int GetComboSelectionFloat(HWND dialog, int id, float& value) {
    HWND combo = GetItem(dialog, id);
    const auto index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    // Nothing selected: the negative answer is passed on and value stays as it was.
    if (index < 0) return static_cast<int>(index);
    const auto length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0 || length >= kTextLimit) return 0;
    char text[kTextLimit] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    if (text[0] == '\0') return 0;
    float scanned = 0.0f;
    // An entry that does not start with a number leaves value alone, yet its index is still
    // answered.
    if (std::sscanf(text, "%f", &scanned) == 1) value = scanned;
    return static_cast<int>(index);
}

void SetComboSelection(HWND dialog, int id, int index) {
    // Index -1 clears the selection.
    SendMessageA(GetItem(dialog, id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool OffsetItem(HWND dialog, int id, int dx, int dy, int dw, int dh, bool repaint) {
    HWND item = GetItem(dialog, id);
    RECT rect{};
    if (!item || !GetWindowRect(item, &rect)) return false;
    // MoveWindow places a child in its parent's client coordinates, while GetWindowRect answers
    // screen ones. An item at 10,20 and 80 wide, with dx 5 and dw 10, ends at 15,20 and 90 wide.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return MoveWindow(item, rect.left + dx, rect.top + dy, rect.right - rect.left + dw,
                      rect.bottom - rect.top + dh, repaint ? TRUE : FALSE) != FALSE;
}

int GetItemText(HWND dialog, int id, char* buffer, int size) {
    // Answers the characters copied without the terminator; a longer text is cut to size - 1.
    return GetWindowTextA(GetItem(dialog, id), buffer, size);
}

void SetItemTextFromString(HWND dialog, int id, int stringId) {
    char text[kTextLimit] = {};
    // A string that is missing or empty leaves the item's text as it was.
    if (LoadDialogString(dialog, stringId, text, kTextLimit) > 0)
        SetWindowTextA(GetItem(dialog, id), text);
}

bool IsButtonChecked(HWND dialog, int id) {
    // The third, indeterminate state of a three-state button counts as not checked.
    return SendMessageA(GetItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetButtonCheck(HWND dialog, int id, int state) {
    SendMessageA(GetItem(dialog, id), BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

void SetDefaultButton(HWND dialog, int id) {
    // The dialog is told which button Enter presses; the style change then draws that button as
    // the default one.
    SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0);
    SendMessageA(GetItem(dialog, id), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void CheckItem(HWND dialog, int id) {
    CheckDlgButton(dialog, id, BST_CHECKED);
}

void UncheckItem(HWND dialog, int id) {
    CheckDlgButton(dialog, id, BST_UNCHECKED);
}

bool IsItemChecked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
