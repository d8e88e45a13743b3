// Win32 stand-in: dialogs made from templates, the modal loop, EndDialog and
// the dialog class's window procedure.
//
// The modal loop keeps a frame on the window system's modal stack while it
// runs; the frame carries the dialog's script, which the queue asks for
// input when it runs dry. A guard undoes the loop whichever way it ends
// (EndDialog, WM_QUIT, or an exception passing through): the dialog is
// destroyed, the owner enabled again, the frame popped and the run recorded.
#include "user_state.h"

#include "win32/win_gdi_text.h"
#include "win32/win_gdi_textout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace w32 {

const char kDialogClass[] = "#32770";

DialogState::~DialogState() {
    if (font)
        DeleteObject(font);
}

namespace {

constexpr int kBaseX = 6; // dialog base units of the 8-point dialog font
constexpr int kBaseY = 13;

struct BaseUnits {
    int x, y;
};

BaseUnits base_units(WORD pointSize) {
    if (pointSize == 0 || pointSize == 8)
        return {kBaseX, kBaseY};
    return {int(std::lround(kBaseX * pointSize / 8.0)), int(std::lround(kBaseY * pointSize / 8.0))};
}

// units * base / divisor, rounded half away from zero.
int scale(int units, int base, int divisor) {
    long long n = (long long)units * base;
    return int(n >= 0 ? (n + divisor / 2) / divisor : -((-n + divisor / 2) / divisor));
}

// The average width of a letter in the context's font, rounded as the
// dialog base units are.
int average_letter_width(HDC dc) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, kLetters, 52, &size);
    return int((size.cx / 26 + 1) / 2);
}

// The template's font: its face at its point size on a 96 dpi screen. A
// face that is not installed falls back to the regular sans-serif style,
// whose letters may be wider than the face's; the layout is in units of
// the face's letters, so the em then shrinks (by a third at most) until the
// average letter is no wider than the horizontal base unit.
HFONT template_font(const W32DialogTemplate &t, BaseUnits units) {
    LOGFONTA lf{};
    const int points = t.pointSize ? t.pointSize : 8;
    const LONG em = std::lround(points * 96 / 72.0);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (t.fontName)
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", t.fontName);
    HDC dc = CreateCompatibleDC(nullptr);
    for (LONG size = em; dc && size > em * 2 / 3; --size) {
        lf.lfHeight = -size;
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        const bool fits = average_letter_width(dc) <= units.x;
        SelectObject(dc, old);
        if (fits) {
            DeleteDC(dc);
            return font;
        }
        DeleteObject(font);
    }
    if (dc)
        DeleteDC(dc);
    lf.lfHeight = -em;
    return CreateFontIndirectA(&lf);
}

bool enabled_owner(Window *owner) {
    return owner && !(owner->style & WS_DISABLED);
}

// Makes the dialog window and its items and sends WM_INITDIALOG.
HWND make_dialog(HINSTANCE instance, LPCSTR templateName, HWND ownerHandle, DLGPROC proc, LPARAM param, bool modal) {
    const W32DialogTemplate *t = find_dialog_template(instance, templateName);
    if (!t)
        return nullptr;
    Window *owner = ownerHandle ? window_of(ownerHandle) : nullptr;
    if (ownerHandle && !owner)
        return nullptr;
    if (owner == user().desktop)
        owner = nullptr;
    BaseUnits bu = base_units(t->pointSize);

    DWORD style = t->style & ~WS_VISIBLE;
    if (!(style & WS_CHILD))
        style |= WS_POPUP;
    if (style & DS_MODALFRAME)
        style |= WS_DLGFRAME;
    RECT frame = frame_insets(style, t->exStyle);
    int clientWidth = scale(t->cx, bu.x, 4);
    int clientHeight = scale(t->cy, bu.y, 8);
    int width = clientWidth + frame.left + frame.right;
    int height = clientHeight + frame.top + frame.bottom;
    int x, y;
    UserState &s = user();
    if (t->style & DS_CENTER) {
        x = (s.desktopWidth - width) / 2;
        y = (s.desktopHeight - height) / 2;
    } else {
        // A child dialog (a panel inside another) is placed in its parent's
        // client area; a popup relative to its owner's, on the screen.
        POINT o{0, 0};
        if (owner && !(style & WS_CHILD))
            o = client_origin(owner);
        x = o.x + scale(t->x, bu.x, 4);
        y = o.y + scale(t->y, bu.y, 8);
    }

    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    state->modal = modal;
    state->templateName = resource_name_text(templateName);
    HWND dialog = create_window(t->exStyle | WS_EX_CONTROLPARENT, kDialogClass, t->caption, style, x, y, width, height,
                                owner ? handle_of(owner) : nullptr, nullptr, instance, nullptr, std::move(state));
    if (!dialog)
        return nullptr;
    Window *d = find_window(dialog);
    d->dialog->font = template_font(*t, bu);
    SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(d->dialog->font), FALSE);
    if (!alive(d))
        return nullptr;

    for (UINT i = 0; i < t->itemCount; ++i) {
        const W32DialogItemTemplate &item = t->items[i];
        HWND control = CreateWindowExA(item.exStyle, item.className, item.text, (item.style | WS_CHILD) & ~WS_POPUP,
                                       scale(item.x, bu.x, 4), scale(item.y, bu.y, 8), scale(item.cx, bu.x, 4),
                                       scale(item.cy, bu.y, 8), dialog, reinterpret_cast<HMENU>(UINT_PTR(item.id)),
                                       instance, nullptr);
        if (!control) {
            if (alive(d))
                DestroyWindow(dialog);
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(d->dialog->font), FALSE);
        if (!alive(d))
            return nullptr;
        if (!d->dialog->defaultId && same_text_ignoring_case(item.className, WC_BUTTONA) &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            d->dialog->defaultId = item.id;
    }

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    LRESULT focusFirst = SendMessageA(dialog, WM_INITDIALOG, WPARAM(first), param);
    if (!alive(d))
        return nullptr;
    if (focusFirst && first && find_window(first)) {
        SetFocus(first);
        if (SendMessageA(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageA(first, EM_SETSEL, 0, -1);
    }
    if (!alive(d))
        return nullptr;
    if ((t->style & WS_VISIBLE) && !d->dialog->ended)
        ShowWindow(dialog, SW_SHOW);
    return alive(d) ? dialog : nullptr;
}

// Undoes a modal loop whichever way it ends.
struct ModalGuard {
    ModalFrame frame;
    Window *owner = nullptr;
    bool reenableOwner = false;
    uint32_t startedAt = 0;
    bool byDiagnostic = false;
    INT_PTR result = -1;

    ~ModalGuard() {
        UserState &s = user();
        RECT rect{};
        if (alive(frame.dialog))
            GetWindowRect(handle_of(frame.dialog), &rect);
        s.modal.erase(std::remove(s.modal.begin(), s.modal.end(), &frame), s.modal.end());
        record_dialog_run(frame, result, startedAt, rect, byDiagnostic);
        if (reenableOwner && alive(owner))
            EnableWindow(handle_of(owner), TRUE);
        if (alive(frame.dialog))
            DestroyWindow(handle_of(frame.dialog));
        if (reenableOwner && alive(owner))
            SetActiveWindow(handle_of(owner));
    }
};

} // namespace

LRESULT dialog_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w || !w->dialog)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    DialogState *d = w->dialog.get();
    if (d->proc) {
        d->msgResult = 0;
        INT_PTR answer = d->proc(hwnd, message, wParam, lParam);
        if (!alive(w))
            return answer;
        switch (message) {
        case WM_INITDIALOG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC: return answer;
        }
        if (answer)
            return w->dialog->msgResult;
    }
    return DefDlgProcA(hwnd, message, wParam, lParam);
}

} // namespace w32

using namespace w32;

extern "C" LRESULT DefDlgProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w || !w->dialog)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    DialogState *d = w->dialog.get();
    switch (message) {
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    case DM_GETDEFID: return MAKELRESULT(d->defaultId ? d->defaultId : IDOK, DC_HASDEFID);
    case DM_SETDEFID: {
        int old = d->defaultId;
        d->defaultId = int(wParam);
        // The default button's look follows it.
        for (Window *c : w->children) {
            if (!c->cls || c->cls->name != WC_BUTTONA)
                continue;
            DWORD type = c->style & BS_TYPEMASK;
            if (int(c->id) == old && type == BS_DEFPUSHBUTTON)
                SendMessageA(handle_of(c), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            else if (int(c->id) == d->defaultId && type == BS_PUSHBUTTON)
                SendMessageA(handle_of(c), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
        return TRUE;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
        else
            MessageBeep(0);
        return 0;
    }
    case WM_SETFOCUS: {
        HWND target =
            d->lastFocus && find_window(d->lastFocus) ? d->lastFocus : GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (target && IsChild(hwnd, target))
            SetFocus(target);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (target && IsChild(hwnd, target))
            SetFocus(target);
        return 0;
    }
    case WM_INITDIALOG: return FALSE;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

extern "C" HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    HWND dialog = make_dialog(instance, templateName, owner, proc, param, false);
    if (dialog)
        take_modeless_script(dialog, resource_name_text(templateName));
    return dialog;
}

extern "C" INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND ownerHandle, DLGPROC proc,
                                   LPARAM param) {
    UserState &s = user();
    Window *owner = ownerHandle ? top_level_of(window_of(ownerHandle)) : nullptr;
    if (ownerHandle && !owner)
        return -1;
    if (owner == s.desktop)
        owner = nullptr;

    ModalGuard guard;
    take_script(guard.frame, resource_name_text(templateName));
    guard.startedAt = s.clock;
    guard.owner = owner;
    guard.reenableOwner = enabled_owner(owner);
    if (guard.reenableOwner)
        EnableWindow(handle_of(owner), FALSE);
    s.modal.push_back(&guard.frame);

    HWND dialog = make_dialog(instance, templateName, owner ? handle_of(owner) : nullptr, proc, param, true);
    Window *d = find_window(dialog);
    if (!d)
        return -1;
    guard.frame.dialog = d;
    if (!d->dialog->ended && !(d->style & WS_VISIBLE))
        ShowWindow(dialog, SW_SHOW);

    while (alive(d) && !d->dialog->ended) {
        MSG msg;
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == -1)
            break;
        if (!got) {
            // The loop outside must see the quit too.
            bool diagnostic = s.quitIsDiagnostic;
            guard.byDiagnostic = diagnostic;
            PostQuitMessage(INT(msg.wParam));
            s.quitIsDiagnostic = diagnostic;
            return guard.result = -1;
        }
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    guard.result = alive(d) ? d->dialog->result : -1;
    return guard.result;
}

extern "C" BOOL EndDialog(HWND hwnd, INT_PTR result) {
    Window *w = window_of(hwnd);
    if (!w || !w->dialog)
        return FALSE;
    w->dialog->ended = true;
    w->dialog->result = result;
    if (!w->dialog->modal) {
        if (w->owner && alive(w->owner))
            EnableWindow(handle_of(w->owner), TRUE);
        ShowWindow(hwnd, SW_HIDE);
    }
    return TRUE;
}

extern "C" BOOL MapDialogRect(HWND hwnd, RECT *rect) {
    if (!window_of(hwnd) || !rect)
        return FALSE;
    rect->left = scale(rect->left, kBaseX, 4);
    rect->right = scale(rect->right, kBaseX, 4);
    rect->top = scale(rect->top, kBaseY, 8);
    rect->bottom = scale(rect->bottom, kBaseY, 8);
    return TRUE;
}

extern "C" HFONT W32CreateDialogFont(LPCSTR fontName, WORD pointSize) {
    W32DialogTemplate t{};
    t.fontName = fontName;
    t.pointSize = pointSize;
    return template_font(t, base_units(pointSize));
}

extern "C" LONG GetDialogBaseUnits(void) {
    return MAKELONG(kBaseX, kBaseY);
}
