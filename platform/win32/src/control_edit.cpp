// Win32 stand-in: single- and multi-line edit controls.
#include "text_field.h"
#include "user_state.h"

namespace w32 {
namespace {

struct EditState : Control {
    TextField field;
};

void changed(Window *w) {
    notify_parent_command(w, EN_UPDATE);
    if (alive(w))
        notify_parent_command(w, EN_CHANGE);
}

} // namespace

LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    TextField &f = ControlState<EditState>(w).field;
    switch (message) {
    case WM_CREATE: f.SetText(w->text.c_str()); return 0;
    case WM_SETTEXT:
        f.SetText(reinterpret_cast<LPCSTR>(lParam));
        w->text = f.text;
        changed(w);
        return TRUE;
    case WM_GETTEXT: {
        INT copied;
        copy_text(f.text, reinterpret_cast<LPSTR>(lParam), INT(wParam), &copied);
        return copied;
    }
    case WM_GETTEXTLENGTH: return LRESULT(f.text.size());
    case EM_LIMITTEXT: f.SetLimit(size_t(wParam)); return 0;
    case EM_GETLIMITTEXT: return LRESULT(f.limit);
    case EM_SETSEL: f.Select((long long)(INT(wParam)), (long long)(INT(lParam))); return 0;
    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD *>(wParam) = DWORD(f.selStart);
        if (lParam)
            *reinterpret_cast<DWORD *>(lParam) = DWORD(f.selEnd);
        return MAKELRESULT(WORD(f.selStart), WORD(f.selEnd));
    case EM_REPLACESEL:
        f.ReplaceSelection(reinterpret_cast<LPCSTR>(lParam));
        w->text = f.text;
        changed(w);
        return 0;
    case WM_CHAR: {
        if (w->style & ES_READONLY) {
            MessageBeep(0);
            return 0;
        }
        TextField::Typed r = f.Type(UINT(wParam), (w->style & ES_NUMBER) != 0);
        if (r == TextField::Typed::Changed) {
            w->text = f.text;
            changed(w);
        } else if (r == TextField::Typed::Full) {
            notify_parent_command(w, EN_MAXTEXT);
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_DELETE:
            if (!(w->style & ES_READONLY) && f.DeleteForward()) {
                w->text = f.text;
                changed(w);
            }
            break;
        case VK_LEFT: f.MoveCaret((long long)f.selEnd - 1); break;
        case VK_RIGHT: f.MoveCaret((long long)f.selEnd + 1); break;
        case VK_HOME: f.MoveCaret(0); break;
        case VK_END: f.MoveCaret((long long)f.text.size()); break;
        }
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (w->style & ES_MULTILINE)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS: notify_parent_command(w, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: notify_parent_command(w, EN_KILLFOCUS); return 0;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace w32
