/*
 * Fills dialog controls from resources and plain values, and looks after the bitmaps they show.
 * Menu resources serve as string lists: one helper walks the items and hands each text to a combo
 * box or a tab control. Buttons and statics do not free a bitmap set on them, so a setter deletes
 * the one it replaces and the release functions delete the last. A colour swatch gets its bitmap
 * once and can then be repainted in place.
 */
#include "app/window/ControlSetup.h"

#include "app/window/DialogControls.h"
#include "framework/FailureCodes.h"

namespace {

constexpr int kMenuTextLimit = 257; // 256 characters and the terminator

HINSTANCE InstanceOf(HWND dialog) {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
}

struct MenuHandle {
    HMENU menu;
    explicit MenuHandle(HMENU m) : menu(m) {}
    // A loaded menu that belongs to no window is not freed along with one, so it is destroyed
    // here.
    ~MenuHandle() {
        if (menu) DestroyMenu(menu);
    }
    MenuHandle(const MenuHandle&) = delete;
    MenuHandle& operator=(const MenuHandle&) = delete;
};

// Calls back with each item string of a menu resource, in order.
template <typename F>
void ForEachMenuItem(HWND dialog, int menu, F&& f) {
    MenuHandle handle(LoadMenuA(InstanceOf(dialog), MAKEINTRESOURCEA(menu)));
    if (!handle.menu) return;
    const int count = GetMenuItemCount(handle.menu);
    for (int i = 0; i < count; ++i) {
        char text[kMenuTextLimit] = {};
        GetMenuStringA(handle.menu, static_cast<UINT>(i), text, kMenuTextLimit, MF_BYPOSITION);
        // The text lives in a buffer of this pass, so the callback must copy it or use it at once.
        f(text);
    }
}

} // namespace

// Entries are appended to those already in the box, so a second call would add the menu's strings
// again.
int FillComboFromMenu(HWND dialog, int combo, int menu, int index, int value) {
    HWND box = GetItem(dialog, combo);
    ForEachMenuItem(dialog, menu, [&](const char* text) {
        SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    });
    if (index == -1) {
        SetItemInt(dialog, combo, value);
        return -1;
    }
    SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return index;
}

void SetComboValueRange(HWND dialog, int combo, int minimum, int maximum) {
    // Each bound goes through 16 unsigned bits so that a negative minimum does not spill into the
    // maximum: -100 and 200 pack as 0x00C8FF9C. Both bounds must fit in a signed 16-bit number.
    const auto packed = static_cast<std::uint32_t>(static_cast<std::uint16_t>(minimum)) |
                        static_cast<std::uint32_t>(static_cast<std::uint16_t>(maximum)) << 16;
    SetWindowLongPtrA(GetItem(dialog, combo), GWLP_USERDATA, static_cast<LONG_PTR>(packed));
}

void GetComboValueRange(HWND dialog, int combo, int& minimum, int& maximum) {
    const auto packed =
        static_cast<std::uint32_t>(GetWindowLongPtrA(GetItem(dialog, combo), GWLP_USERDATA));
    // The signed cast brings negatives back, 0xFF9C as -100. User data that was never set reads as
    // the range 0 to 0.
    minimum = static_cast<std::int16_t>(packed & 0xFFFF);
    maximum = static_cast<std::int16_t>(packed >> 16);
}

void SetSpinRange(HWND dialog, int spin, int upper, int lower) {
    // The message wants the upper bound in the low word and the lower bound in the high word, 16
    // bits each.
    SendMessageA(GetItem(dialog, spin), UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
}

void SetEditTextLimited(HWND dialog, int edit, int limit, const char* text) {
    HWND box = GetItem(dialog, edit);
    // The limit holds for typing only; a longer text set by the next call still shows in full.
    SendMessageA(box, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    SetWindowTextA(box, text);
}

void SetCheckBox(HWND dialog, int id, bool checked) {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void SetButtonBitmap(HWND dialog, int button, int bitmap, bool checked) {
    HANDLE image = LoadImageA(InstanceOf(dialog), MAKEINTRESOURCEA(bitmap), IMAGE_BITMAP, 0, 0,
                              LR_CREATEDIBSECTION);
    HWND box = GetItem(dialog, button);
    HANDLE previous = reinterpret_cast<HANDLE>(
        SendMessageA(box, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image)));
    // Deleted only after the button has let go of it.
    if (previous && previous != image) DeleteObject(previous);
    if (checked) SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
}

void SetStaticBitmap(HWND dialog, int control, int bitmap) {
    HANDLE image = LoadImageA(InstanceOf(dialog), MAKEINTRESOURCEA(bitmap), IMAGE_BITMAP, 0, 0,
                              LR_CREATEDIBSECTION);
    HANDLE previous = reinterpret_cast<HANDLE>(SendMessageA(
        GetItem(dialog, control), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image)));
    if (previous && previous != image) DeleteObject(previous);
}

void SetColorSwatch(HWND dialog, int button, const VColour16& colour, bool checked) {
    HWND box = GetItem(dialog, button);
    RECT rect{};
    GetWindowRect(box, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC dc = GetDC(dialog);
    // Made from the dialog's DC, as a fresh memory DC would yield a monochrome bitmap. The DC is
    // released before the check below, which may throw.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    ReleaseDC(dialog, dc);
    FailIfNil(bitmap);
    FillBitmapWithColour(dialog, bitmap, width, height, colour);
    HANDLE previous = reinterpret_cast<HANDLE>(
        SendMessageA(box, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    if (previous && previous != bitmap) DeleteObject(previous);
    if (checked) SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
}

void FillTabsFromMenu(HWND dialog, int tab, int menu) {
    HWND tabs = GetItem(dialog, tab);
    int position = 0;
    ForEachMenuItem(dialog, menu, [&](const char* text) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(text);
        SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(position++),
                     reinterpret_cast<LPARAM>(&item));
    });
}

void PaintColorSwatch(HWND dialog, int button, const VColour16& colour) {
    HWND box = GetItem(dialog, button);
    auto* bitmap = reinterpret_cast<HBITMAP>(SendMessageA(box, BM_GETIMAGE, IMAGE_BITMAP, 0));
    FailIfNil(bitmap);
    RECT rect{};
    GetWindowRect(box, &rect);
    // The size must match the one SetColorSwatch gave the bitmap; both take it from the button's
    // window rectangle.
    FillBitmapWithColour(dialog, bitmap, rect.right - rect.left, rect.bottom - rect.top, colour);
    // The button does not notice new pixels in its bitmap, so it is redrawn explicitly.
    InvalidateRect(box, nullptr, TRUE);
    UpdateWindow(box);
}

void FillBitmapWithColour(HWND dialog, HBITMAP bitmap, int width, int height,
                          const VColour16& colour) {
    // Channels have 16 bits and GDI takes 8: 0x80FF becomes 0x80.
    HBRUSH brush = CreateSolidBrush(RGB(colour.red >> 8, colour.green >> 8, colour.blue >> 8));
    HDC dialogDC = GetDC(dialog);
    HDC memory = CreateCompatibleDC(dialogDC);
    // A bitmap can be selected into only one DC at a time, so it must not be in another when this
    // is called.
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldBrush = SelectObject(memory, brush);
    PatBlt(memory, 0, 0, width, height, PATCOPY);
    SelectObject(memory, oldBrush);
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
    ReleaseDC(dialog, dialogDC);
    DeleteObject(brush);
}

void ReleaseButtonBitmaps(HWND dialog, std::initializer_list<int> buttons) {
    for (int id : buttons) {
        HWND button = GetItem(dialog, id);
        if (!button) continue;
        // Setting a null image returns the old one, so a second call finds nothing to delete.
        auto* image = reinterpret_cast<HGDIOBJ>(SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, 0));
        if (image) DeleteObject(image);
    }
}

void ReleaseStaticBitmaps(HWND dialog, std::initializer_list<int> statics) {
    for (int id : statics) {
        HWND control = GetItem(dialog, id);
        if (!control) continue;
        auto* image =
            reinterpret_cast<HGDIOBJ>(SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, 0));
        if (image) DeleteObject(image);
    }
}
