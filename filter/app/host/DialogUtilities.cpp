/*
 * Moves values between dialog items and variables, and places, shows, enables and focuses windows.
 * Numbers travel as text: FetchInt and FetchReal read an item, parse it and grade the result, and
 * StuffReal writes one back. After kFetchOutOfRange a caller can pass the same value and limits to
 * the matching alert routine, which corrects both variable and item, shows the limits and returns
 * the focus to the field.
 */
#include "app/host/DialogUtilities.h"

#include "app/host/CountedStrings.h"
#include "app/host/HostServices.h"
#include "win32/win_controls.h"
#include "win32/win_dialogs.h"
#include "win32/win_windows.h"

#include <algorithm>
#include <cstring>

void CenterDialog(HWND window) {
    CenterDialog(window, nullptr);
}

void CenterDialog(HWND window, HWND parent) {
    if (window == nullptr) return;
    if (parent == nullptr) parent = GetParent(window);
    if (parent == nullptr) parent = GetDesktopWindow();
    RECT area{};
    // The client rectangle is in the parent's own coordinates, so its corner is converted to
    // screen coordinates, which the limits below are measured in.
    GetClientRect(parent, &area);
    POINT origin{area.left, area.top};
    ClientToScreen(parent, &origin);
    const int parentWidth = area.right - area.left;
    const int parentHeight = area.bottom - area.top;

    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;

    int caption = GetSystemMetrics(SM_CYCAPTION);
    const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    if ((style & WS_SYSMENU) == 0) caption -= caption / 3;

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // A parent 800 wide at x 100 and a window 400 wide with a caption of 24 give 400 / 2 + 100 -
    // 24 = 276. The free space is floored at 0 for a window larger than its parent.
    int x = std::max(parentWidth - width, 0) / 2 + origin.x - caption;
    if (x + width > screenWidth) x = std::max(screenWidth - width, 0);
    int y = std::max(parentHeight - height, 0) / 3 + origin.y;
    if (y + height > screenHeight) y = std::max(screenHeight - height, 0);
    // A window wider than its parent would start left of the screen by the
    // caption's height: its left edge stays on the screen.
    x = std::max(x, 0);
    y = std::max(y, 0);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int GetCheckedRadio(HWND dialog, int first, int last) {
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
    return 0;
}

void MakeDefaultAndFocus(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SetFocus(GetDlgItem(dialog, id));
}

void SelectAllAndFocus(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
    SetFocus(GetDlgItem(dialog, id));
}

void ShowDlgItem(HWND dialog, int id) {
    ShowWindow(GetDlgItem(dialog, id), SW_SHOW);
}

void HideDlgItem(HWND dialog, int id) {
    ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

void ShowDlgItemIf(HWND dialog, int id, bool show) {
    ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE);
}

void EnableDlgItem(HWND dialog, int id) {
    EnableWindow(GetDlgItem(dialog, id), TRUE);
}

void DisableDlgItem(HWND dialog, int id) {
    EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void EnableDlgItemIf(HWND dialog, int id, bool enable) {
    EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

bool ToggleCheck(HWND dialog, int id) {
    // A box in the third state counts as not checked and so turns checked.
    const bool on = IsDlgButtonChecked(dialog, id) != BST_CHECKED;
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
    return on;
}

void GetItemCounted(HWND dialog, int id, std::uint8_t* text) {
    // Room for 255 characters and a NUL, the most a counted string holds. It starts zeroed, so an
    // item that can't be read gives an empty text.
    char buffer[kCountedMax + 1] = {};
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    SetCounted(text, buffer);
}

void SetItemCounted(HWND dialog, int id, const std::uint8_t* text) {
    char buffer[kCountedMax] = {};
    CountedToC(text, buffer, sizeof buffer); // at most 254 characters
    SetDlgItemTextA(dialog, id, buffer);
}

// The value is stored even when out of range, so that AlertIntRange can clamp it: with limits 1
// and 999, "1234" stores 1234 and gives kFetchOutOfRange. A number beyond 32 bits arrives
// saturated and is compared in that form.
int FetchInt(HWND dialog, int id, std::int32_t minimum, std::int32_t maximum, std::int32_t* value) {
    std::uint8_t text[256];
    GetItemCounted(dialog, id, text);
    std::int32_t v = 0;
    if (!CountedStringToInt(text, &v)) {
        if (value != nullptr) *value = 0;
        return kFetchNotANumber;
    }
    if (value != nullptr) *value = v;
    return (v < minimum || v > maximum) ? kFetchOutOfRange : kFetchValid;
}

void StuffReal(HWND dialog, int id, double value, int digits) {
    std::uint8_t text[256];
    RealToCountedString(value, digits, text);
    SetItemCounted(dialog, id, text);
}

namespace {

// An integer part, a full stop and a fraction, between optional blanks; an
// optional minus in front. False for anything else.
bool ParseDecimal(const char* text, double* value) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    double whole = 0.0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) whole = whole * 10.0 + (*p - '0');
    double fraction = 0.0;
    double place = 1.0;
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p, ++digits) {
            place /= 10.0;
            fraction += (*p - '0') * place;
        }
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Digits on both sides of the full stop are counted, so ".5" and "5." pass while "." alone
    // doesn't. "5." has to pass, as StuffReal writes that form at 0 digits.
    if (digits == 0 || *p != '\0') return false;
    *value = negative ? -(whole + fraction) : whole + fraction;
    return true;
}

} // namespace

int FetchReal(HWND dialog, int id, double minimum, double maximum, double* value) {
    char text[kCountedMax + 1] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    double v = 0.0;
    if (!ParseDecimal(text, &v)) {
        if (value != nullptr) *value = 0.0;
        return kFetchNotANumber;
    }
    if (value != nullptr) *value = v;
    return (v < minimum || v > maximum) ? kFetchOutOfRange : kFetchValid;
}

// Meant for a value outside the range: one inside would become the maximum. With limits 1 and 500,
// 0 turns into 1 and 700 into 500. The item is rewritten before the alert, and selecting comes
// last so that the user can type over the number.
void AlertIntRange(HWND dialog, int id, std::int32_t minimum, std::int32_t maximum,
                   std::int32_t* value, HINSTANCE instance, int stringId) {
    if (value == nullptr) return;
    *value = *value < minimum ? minimum : maximum;
    std::uint8_t text[256], low[256], high[256];
    NumberToCountedString(*value, text);
    SetItemCounted(dialog, id, text);
    MessageBeep(MB_ICONEXCLAMATION);
    NumberToCountedString(minimum, low);
    NumberToCountedString(maximum, high);
    ShowParamAlert(instance, dialog, true, stringId, low, high);
    SelectAllAndFocus(dialog, id);
}

// The value takes the exact limit, while the item and the alert show it rounded to `digits`.
void AlertRealRange(HWND dialog, int id, double minimum, double maximum, double* value, int digits,
                    HINSTANCE instance) {
    if (value == nullptr) return;
    *value = *value < minimum ? minimum : maximum;
    StuffReal(dialog, id, *value, digits);
    MessageBeep(MB_ICONEXCLAMATION);
    std::uint8_t low[256], high[256];
    RealToCountedString(minimum, digits, low);
    RealToCountedString(maximum, digits, high);
    ShowParamAlert(instance, dialog, true, static_cast<int>(kStringRealRange), low, high);
    SelectAllAndFocus(dialog, id);
}

// Steps can share one variable that starts at 0: codes 0, -5, -7 leave -5. The result concerns
// only the present code, not an error kept earlier.
bool KeepFirstError(std::int16_t* error, std::int16_t code) {
    if (code == 0) return true;
    if (error != nullptr && *error == 0) *error = code;
    return false;
}

bool KeepFirstErrorFlag(std::int16_t* error, bool ok) {
    return KeepFirstError(error, ok ? std::int16_t{0} : std::int16_t{-128});
}
