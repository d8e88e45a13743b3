// Win32 stand-in: a message box a person answers, a modal dialog of its
// own sized for its text: the buttons of its type in a row under the text,
// the default one (MB_DEFBUTTON1..3) taking Return, Escape and the close
// button answering Cancel when the box has one (an OK box: OK; a Yes/No
// box: nothing).
#include "user_dialogs.h"
#include "user_state.h"

#include "win32/win32.h"

#include <algorithm>
#include <string>
#include <vector>

namespace w32 {
namespace {

constexpr int kMargin = 12, kGap = 6, kButtonWidth = 75, kButtonHeight = 23, kMostTextWidth = 420;

struct Button {
    int id;
    const char *label;
};

struct BoxSetup {
    std::string text, caption;
    UINT type = 0;
    std::vector<Button> buttons;
};

std::vector<Button> buttons_of(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    }
    return {{IDOK, "OK"}};
}

bool has_button(const BoxSetup &box, int id) {
    return std::any_of(box.buttons.begin(), box.buttons.end(), [id](const Button &b) { return b.id == id; });
}

void lay_out(HWND dialog, BoxSetup &box) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    RECT text{0, 0, kMostTextWidth, 0};
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    DrawTextA(dc, box.text.c_str(), INT(box.text.size()), &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    const int count = int(box.buttons.size());
    const int row = count * kButtonWidth + (count - 1) * kGap;
    const int width = std::max<int>(text.right, row) + 2 * kMargin;
    const int height = kMargin + int(text.bottom) + 2 * kMargin + kButtonHeight + kMargin;
    MoveWindow(GetDlgItem(dialog, kMessageBoxText), kMargin, kMargin, text.right, text.bottom, FALSE);
    SetDlgItemTextA(dialog, kMessageBoxText, box.text.c_str());
    const UINT which = std::min<UINT>((box.type & MB_DEFMASK) >> 8, UINT(count - 1));
    int x = (width - row) / 2;
    for (int i = 0; i < count; ++i, x += kButtonWidth + kGap) {
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (UINT(i) == which ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND button = CreateWindowExA(0, WC_BUTTONA, box.buttons[size_t(i)].label, style, x,
                                      height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, dialog,
                                      reinterpret_cast<HMENU>(INT_PTR(box.buttons[size_t(i)].id)), nullptr, nullptr);
        SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (UINT(i) == which) {
            SendMessageA(dialog, DM_SETDEFID, WPARAM(box.buttons[size_t(i)].id), 0);
            SetFocus(button);
        }
    }
    RECT frame{0, 0, width, height};
    const DWORD style = DWORD(GetWindowLongA(dialog, GWL_STYLE));
    AdjustWindowRectEx(&frame, style, FALSE, DWORD(GetWindowLongA(dialog, GWL_EXSTYLE)));
    const int outerWidth = frame.right - frame.left, outerHeight = frame.bottom - frame.top;
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2, outerWidth, outerHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR box_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    BoxSetup *box = reinterpret_cast<BoxSetup *>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    switch (message) {
    case WM_INITDIALOG:
        box = reinterpret_cast<BoxSetup *>(lParam);
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        SetWindowTextA(dialog, box->caption.c_str());
        lay_out(dialog, *box);
        return FALSE; // the default button has the focus
    case WM_COMMAND: {
        if (!box)
            return FALSE;
        int id = LOWORD(wParam);
        // Escape and the close button: Cancel, or OK in a box with OK alone.
        if (id == IDCANCEL && !has_button(*box, IDCANCEL))
            id = box->buttons.size() == 1 ? box->buttons[0].id : 0;
        if (has_button(*box, id))
            EndDialog(dialog, id);
        return TRUE;
    }
    }
    return FALSE;
}

} // namespace

int ask_message_box(HWND owner, const std::string &text, const std::string &caption, UINT type) {
    BoxSetup box;
    box.text = text;
    box.caption = caption;
    box.type = type;
    box.buttons = buttons_of(type);
    // A box without an owner (a task-modal one) is modal to the active window.
    if (!owner)
        owner = GetActiveWindow();
    INT_PTR answer =
        DialogBoxParamA(user_dialogs_module(), kMessageBoxTemplate, owner, box_proc, reinterpret_cast<LPARAM>(&box));
    if (answer <= 0)
        return box.buttons.back().id;
    return int(answer);
}

} // namespace w32
