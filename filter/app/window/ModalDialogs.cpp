// The small modal dialogs of the main window. Each wrapper hands its dialog
// the values through a record kept in the dialog's user data while it runs.
#include "app/resources/ResourceIds.h"
#include "app/window/Alerts.h"
#include "app/window/DialogControls.h"
#include "app/window/DialogUtilities.h"
#include "app/window/MainWindow.h"
#include "app/window/Panels.h"
#include "app/window/ToolTips.h"
#include "app/window/VKestrelWindow_Win.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kMinimumSides = 3;
constexpr int kMaximumSides = 20;
// Combo indices start at 0: the eight fixed paths take 0 to 7 and a separator takes 8, so the
// first custom path is at 9.
constexpr int kFirstCustomPath = 9;
// Entries of the path combo that are not custom paths: eight paths, two
// separators, "New Path..." and "Delete Path...".
constexpr int kFixedPathEntries = 11;

// Lets one dialog procedure serve both naming dialogs: the title and the edit control differ,
// while the name travels in and out through the buffer.
struct NameRequest {
    int titleString;
    int edit;
    char name[kCustomNameLength + 1];
};

struct PolygonRequest {
    bool polygonNotStar;
    int sides;
};

struct OptionsRequest {
    bool showToolTips;
    int lightIconSize;
};

HINSTANCE InstanceOf(HWND window) {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
}

template <typename T>
T* RequestOf(HWND dialog) {
    // Valid only after WM_INITDIALOG has stored the pointer, and only for the type that dialog was
    // started with, since the cast checks nothing.
    return reinterpret_cast<T*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// DialogBoxParamA returns only after the dialog has ended, so a request on the caller's stack
// outlives its use. A dialog that cannot be created gives a result other than IDOK, which callers
// treat like a cancel.
INT_PTR RunDialog(HWND owner, int templateId, DLGPROC procedure, void* request) {
    return DialogBoxParamA(InstanceOf(owner), MAKEINTRESOURCEA(templateId), owner, procedure,
                           reinterpret_cast<LPARAM>(request));
}

// `name` must hold kCustomNameLength + 1 characters, as up to that many are copied back. A cancel
// or an empty name returns false and leaves `name` as it was.
bool AskName(HWND dialog, char* name, int templateId, int titleString, int edit) {
    NameRequest request{titleString, edit, {}};
    std::snprintf(request.name, sizeof request.name, "%s", name);
    if (RunDialog(dialog, templateId, NameDialogProc, &request) != IDOK || request.name[0] == '\0')
        return false;
    std::memcpy(name, request.name, std::strlen(request.name) + 1);
    return true;
}

} // namespace

INT_PTR NameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto* request = reinterpret_cast<NameRequest*>(lParam);
        SetDialogTitle(dialog, request->titleString);
        SetWindowTextA(GetItem(dialog, request->edit), request->name);
        SelectAllAndFocus(dialog, request->edit); // typing replaces the name offered
        return FALSE;                             // the focus is set
    }
    case WM_COMMAND:
        // Comparing the whole wParam works because a button click has the notification code 0 in
        // the high word, leaving just the id.
        if (wParam == IDOK) {
            auto* request = RequestOf<NameRequest>(dialog);
            // The size passed keeps the text within the record's buffer.
            GetItemText(dialog, request->edit, request->name, sizeof request->name);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

bool AskCustomViewName(HWND dialog, char* name) {
    return AskName(dialog, name, res::kNameViewDialog, str::kCustomViewTitle, ctl::kViewName);
}

bool AskCustomPathName(HWND dialog, char* name) {
    return AskName(dialog, name, res::kNamePathDialog, str::kCustomPathTitle, ctl::kPathName);
}

// Stays open until the number of sides lies between 3 and 20 inclusive: 2 and 21 each bring an
// alert, and returning without EndDialog lets the user correct the entry. The request is written
// only after both checks, so a rejected number never reaches it.
INT_PTR PolygonDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto* request = reinterpret_cast<PolygonRequest*>(lParam);
        SetDialogTitle(dialog, str::kPolygonTitle);
        CheckItem(dialog, request->polygonNotStar ? ctl::kPolygon : ctl::kStar);
        SetItemInt(dialog, ctl::kSides, request->sides);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
            // Starting at 0 means that a field from which no number is stored is refused as too
            // few sides.
            int sides = 0;
            GetItemInt(dialog, ctl::kSides, sides);
            if (sides < kMinimumSides) {
                ShowAlert(str::kPolygonTooFew, nullptr);
                return TRUE;
            }
            if (sides > kMaximumSides) {
                ShowAlert(str::kPolygonTooMany, nullptr);
                return TRUE;
            }
            auto* request = RequestOf<PolygonRequest>(dialog);
            request->polygonNotStar = IsItemChecked(dialog, ctl::kPolygon);
            request->sides = sides;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Both references are in and out values: they set the dialog's first state and change only when it
// ends with OK.
bool AskPolygonOptions(HWND dialog, bool& polygonNotStar, int& sides) {
    PolygonRequest request{polygonNotStar, sides};
    if (RunDialog(dialog, res::kPolygonDialog, PolygonDialogProc, &request) != IDOK) return false;
    polygonNotStar = request.polygonNotStar;
    sides = request.sides;
    return true;
}

INT_PTR OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto* request = reinterpret_cast<OptionsRequest*>(lParam);
        SetDialogTitle(dialog, str::kOptionsTitle);
        // Sizes 2, 3 and 4 map to three consecutive button ids, so size 3 checks kIconSmall + 1.
        // Any other size leaves all three unchecked, and OK then keeps the size unless the user
        // picks one.
        if (request->lightIconSize >= 2 && request->lightIconSize <= 4)
            CheckItem(dialog, ctl::kIconSmall + request->lightIconSize - 2);
        if (request->showToolTips) CheckItem(dialog, ctl::kShowToolTips);
        return TRUE;
    }
    case WM_COMMAND: {
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        auto* request = RequestOf<OptionsRequest>(dialog);
        switch (LOWORD(wParam)) {
        case IDOK:
            for (int size = 2; size <= 4; ++size)
                if (IsItemChecked(dialog, ctl::kIconSmall + size - 2))
                    request->lightIconSize = size;
            request->showToolTips = IsItemChecked(dialog, ctl::kShowToolTips);
            // Tool tips are switched here, on OK, so a cancel leaves them as they were.
            ActivateToolTips(request->showToolTips);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case ctl::kResetAll:
            // Takes effect at once and keeps the dialog open; a later Cancel does not undo it.
            if (gWindowObject) gWindowObject->ResetToDefaults();
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

// Returns true after a cancel as well, with both values unchanged, so the result does not tell
// whether OK was pressed.
bool AskOptions(HWND dialog, bool& showToolTips, int& lightIconSize) {
    OptionsRequest request{showToolTips, lightIconSize};
    if (RunDialog(dialog, res::kOptionsDialog, OptionsDialogProc, &request) == IDOK) {
        showToolTips = request.showToolTips;
        lightIconSize = request.lightIconSize;
    }
    return true;
}

// Uses the item data of the path combo as deletion marks: 1 for a path to delete, 0 for one to
// keep. The dialog removes nothing from the combo itself; the marks are left for the caller to act
// on.
INT_PTR DeletePathsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDialogTitle(dialog, str::kDeleteCustomPath);
        HWND combo = reinterpret_cast<HWND>(lParam);
        HWND list = GetItem(dialog, ctl::kDeleteList);
        const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        // n = count - 11 is one more than the number of custom paths.
        const int customPaths = count - kFixedPathEntries;
        // With two custom paths the combo has 14 entries, so customPaths is 3 and the loop covers
        // 9 to 10. With none it has 12, customPaths is 1, and the range 9 to 8 is empty.
        for (int index = kFirstCustomPath; index <= kFirstCustomPath + customPaths - 2; ++index) {
            // Clears a mark that an earlier, cancelled run may have left behind.
            SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), 0);
            const auto length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
            if (length < 0) continue;
            // CB_GETLBTEXTLEN does not count the terminating null that CB_GETLBTEXT writes, hence
            // the extra character.
            std::string text(static_cast<std::size_t>(length) + 1, '\0');
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(text.data()));
            const auto row =
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            // Each row remembers its combo index, because row numbers stop matching the combo once
            // rows are deleted.
            SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), index);
        }
        SetFocus(list);
        return FALSE;
    }
    case WM_COMMAND:
        if (wParam == static_cast<WPARAM>(ctl::kDeleteButton)) {
            HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER));
            HWND list = GetItem(dialog, ctl::kDeleteList);
            // Runs from the bottom up, since deleting a row shifts the ones below it; going down
            // would skip the row after each deletion.
            for (auto row = SendMessageA(list, LB_GETCOUNT, 0, 0) - 1; row >= 0; --row) {
                if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(row), 0) <= 0) continue;
                const auto index = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
                SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), 1);
                SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
            }
            return TRUE;
        }
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The combo handle itself is the dialog's parameter, so no request record is needed. On false,
// marks may still be set in the combo and must not be acted on.
bool AskDeleteCustomPaths(HWND dialog, int pathCombo) {
    return DialogBoxParamA(InstanceOf(dialog), MAKEINTRESOURCEA(res::kDeletePathsDialog), dialog,
                           DeletePathsDialogProc,
                           reinterpret_cast<LPARAM>(GetItem(dialog, pathCombo))) == IDOK;
}
