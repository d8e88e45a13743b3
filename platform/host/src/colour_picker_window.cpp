// The host's colour picker dialog: the prompt, a swatch of the colour the
// fields make, the red, green and blue fields (0-255: a field out of range
// or not a number is refused on OK, with an alert that says so and the
// field selected), OK and Cancel. The swatch follows each field as it is typed.
#include "colour_picker_window.h"

#include "win32/win32.h"

#include <cstdlib>

namespace emberline {
namespace {

// Runs one modal dialog over a Picking that lives on PickColour's stack. Its address goes in as
// the dialog's creation parameter and WM_INITDIALOG stores it in GWLP_USERDATA, where picker_proc
// finds it again for each later message. Edits only rebuild the swatch brush; OK copies the fields
// into the Picking, and PickColour passes that on to the caller only when the answer is IDOK.
enum Item {
    kPrompt = 100,
    kSwatch = 101,
    kRed = 102,
    kGreen = 103,
    kBlue = 104,
};
// In the order of the rgb array, so index c names the same channel in both.
constexpr int kFields[3] = {kRed, kGreen, kBlue};
constexpr char kColourRange[] = "Red, green and blue are each a whole number from 0 to 255.";

constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// ES_NUMBER limits typing to digits, but a field can still be empty or hold 300, so field_value
// checks the text as well.
constexpr DWORD kField = kTab | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER;

// Positions are dialog units with a margin of 6: OK ends at 108 + 46 = 154 across and 76 + 14 = 90
// down, in a 160 by 96 dialog. Tab follows the list order, and labels the code never looks up
// share the id 0xFFFF.
const W32DialogItemTemplate kItems[] = {
    {WC_STATICA, "", kPrompt, kLabel | SS_NOPREFIX, 6, 6, 148, 9, 0},
    {WC_STATICA, " ", kSwatch, WS_VISIBLE | WS_BORDER, 6, 20, 60, 48, 0},
    {WC_STATICA, "Red:", 0xFFFF, kLabel, 76, 22, 30, 9, 0},
    {WC_EDITA, "", kRed, kField, 108, 20, 46, 12, 0},
    {WC_STATICA, "Green:", 0xFFFF, kLabel, 76, 39, 30, 9, 0},
    {WC_EDITA, "", kGreen, kField, 108, 37, 46, 12, 0},
    {WC_STATICA, "Blue:", 0xFFFF, kLabel, 76, 56, 30, 9, 0},
    {WC_EDITA, "", kBlue, kField, 108, 54, 46, 12, 0},
    {WC_BUTTONA, "Cancel", IDCANCEL, kTab | BS_PUSHBUTTON, 56, 76, 46, 14, 0},
    {WC_BUTTONA, "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 108, 76, 46, 14, 0},
};

const char kTemplate[] = "EmberlineColourPicker";
const W32DialogTemplate kTemplates[] = {
    {kTemplate, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, 0, kColourPickerTitle, "MS Sans Serif",
     8, 0, 0, 160, 96, kItems, sizeof kItems / sizeof kItems[0]},
};

// Registers the template table on the first call; later calls reuse the same instance.
HINSTANCE module() {
    static const W32ResourceTable table{kTemplates, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
    static HINSTANCE instance = W32RegisterModule("emberline host dialogs", &table);
    return instance;
}

struct Picking {
    std::string prompt;
    // The starting colour until OK succeeds, which show_swatch relies on as its fallback.
    std::array<std::uint8_t, 3> rgb{};
    HBRUSH swatch = nullptr;
};

// A field's value, or -1 when it is not a whole number from 0 to 255.
int field_value(HWND dialog, int field) {
    char text[16] = {};
    GetDlgItemTextA(dialog, field, text, int(sizeof text));
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // An empty text fails on its first character, "12a" because parsing stops at the "a", and
    // "300" on the range.
    if (!text[0] || *end || value < 0 || value > 255)
        return -1;
    return int(value);
}

void show_swatch(HWND dialog, Picking &p) {
    std::array<int, 3> shown{};
    for (int c = 0; c < 3; ++c) {
        const int v = field_value(dialog, kFields[c]);
        // A field that can't be read shows its starting value: from 10, 20, 30, clearing green
        // still paints 10, 20, 30.
        shown[size_t(c)] = v < 0 ? p.rgb[size_t(c)] : v;
    }
    if (p.swatch)
        DeleteObject(p.swatch);
    p.swatch = CreateSolidBrush(RGB(shown[0], shown[1], shown[2]));
    InvalidateRect(GetDlgItem(dialog, kSwatch), nullptr, TRUE);
}

INT_PTR picker_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *p = reinterpret_cast<Picking *>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    switch (message) {
    case WM_INITDIALOG:
        p = reinterpret_cast<Picking *>(lParam);
        // Stored before the fields are filled, so that change notices from filling them find the
        // Picking.
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        SetDlgItemTextA(dialog, kPrompt, p->prompt.c_str());
        for (int c = 0; c < 3; ++c)
            SetDlgItemInt(dialog, kFields[c], p->rgb[size_t(c)], FALSE);
        show_swatch(dialog, *p);
        return TRUE; // the first field has the keyboard
    case WM_CTLCOLORSTATIC:
        if (p && reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kSwatch))
            return reinterpret_cast<INT_PTR>(p->swatch);
        return FALSE;
    case WM_COMMAND:
        if (!p)
            return FALSE;
        switch (LOWORD(wParam)) {
        case kRed:
        case kGreen:
        case kBlue:
            if (HIWORD(wParam) == EN_CHANGE)
                show_swatch(dialog, *p);
            return TRUE;
        case IDOK:
            // All three fields are checked before any is stored, so a bad blue leaves the red and
            // green in rgb unchanged. Returning without EndDialog keeps the dialog open.
            for (int c = 0; c < 3; ++c) {
                const int v = field_value(dialog, kFields[c]);
                if (v < 0) {
                    MessageBoxA(dialog, kColourRange, kColourPickerTitle, MB_OK | MB_ICONEXCLAMATION);
                    HWND field = GetDlgItem(dialog, kFields[c]);
                    SetFocus(field);
                    SendMessageA(field, EM_SETSEL, 0, -1);
                    return TRUE;
                }
            }
            for (int c = 0; c < 3; ++c)
                p->rgb[size_t(c)] = std::uint8_t(field_value(dialog, kFields[c]));
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

bool PickColour(HWND owner, const std::string &prompt, std::array<std::uint8_t, 3> &rgb) {
    Picking p;
    p.prompt = prompt.empty() ? "Choose a colour:" : prompt;
    p.rgb = rgb;
    if (!owner)
        owner = GetActiveWindow();
    const INT_PTR answer = DialogBoxParamA(module(), kTemplate, owner, picker_proc, reinterpret_cast<LPARAM>(&p));
    // The last brush is freed only once the dialog, which paints with it, has closed.
    if (p.swatch)
        DeleteObject(p.swatch);
    // Anything but IDOK, a dialog that failed to open included, leaves the caller's rgb as it was.
    if (answer != IDOK)
        return false;
    rgb = p.rgb;
    return true;
}

} // namespace emberline
