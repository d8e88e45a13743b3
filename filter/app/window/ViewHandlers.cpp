// The view combo box: six standard camera positions, up to four custom views
// the user stored by name, and "Set View..." to store the current camera as
// a new one.
//
// Entries: 0 Home to 5 Right Side; 6 "Custom View" while the list is closed
// (a camera matching no entry shows as it; it cannot be picked), the
// separator while it is open; 7 to 6 + n the custom views, oldest first; a
// separator while there are any; "Set View..." last. A name search that
// meets a fixed entry never touches it: the name is offered again.
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelView.h"
#include "app/window/Alerts.h"
#include "app/window/DialogControls.h"
#include "app/window/Panels.h"
#include "app/window/VKestrelWindow_Win.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kCustomViewEntry = 6;
constexpr int kFirstCustomView = 7;
constexpr int kMostCustomViews = 4;
constexpr const char* kSeparatorLine = "------------------------------";

// Yes, No or Cancel to a question of the string table followed by the name
// and " ?".
int AskReplace(HWND dialog, int stringId, const char* name) {
    char question[256] = {}, caption[256] = {};
    LoadDialogString(dialog, stringId, question, sizeof question);
    LoadDialogString(dialog, str::kAlertCaption, caption, sizeof caption);
    char text[600];
    std::snprintf(text, sizeof text, "%s%s ?", question, name);
    return MessageBoxA(dialog, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION);
}


} // namespace

void VKestrelWindow_Win::OnViewChanged(HWND dialog, int combo) {
    const int s = GetComboSelection(dialog, combo);
    const int n = fCustomViewCount;
    if (s >= 0 && s == GetComboCount(dialog, combo) - 1) {
        if (n == kMostCustomViews) ShowAlert(str::kCustomViewLimit, dialog);
        NewCustomView(dialog, combo);
    } else if (s >= 0 && s < kCustomViewEntry) {
        fApplyingStandardView = 1;
        fView->SetStandardView(static_cast<StandardView>(s + 1), 0, false);
        fView->FrameText();
        if (!IsRedrawSuspended()) fView->Refresh(true);
        fApplyingStandardView = 0;
        fViewSelection = s;
    } else if (s >= kFirstCustomView && s < kFirstCustomView + n) {
        fApplyingStandardView = 1;
        fView->SetStandardView(StandardView::kCustomView,
                               static_cast<std::int16_t>(s - kFirstCustomView),
                               !IsRedrawSuspended());
        fApplyingStandardView = 0;
        fViewSelection = s;
    } else {
        SetComboSelection(dialog, combo, fViewSelection);
    }
    HidePreview(false);
    Redraw();
}

void VKestrelWindow_Win::SetCustomViewEntry(HWND dialog, int combo, bool separator) {
    const bool selected = GetComboSelection(dialog, combo) == kCustomViewEntry;
    char label[256] = {};
    if (separator)
        std::snprintf(label, sizeof label, "%s", kSeparatorLine);
    else
        LoadDialogString(dialog, str::kCustomViewTitle, label, sizeof label);
    DeleteComboString(dialog, combo, kCustomViewEntry);
    InsertComboString(dialog, combo, kCustomViewEntry, label);
    if (selected) SetComboSelection(dialog, combo, kCustomViewEntry);
}

void VKestrelWindow_Win::MakeCustomViewName(HWND dialog, int combo, char* name) {
    char base[kCustomNameLength + 1];
    std::snprintf(base, sizeof base, "%s", name);
    std::int32_t counter = fCustomViewCounter;
    char candidate[kCustomNameLength + 16];
    std::snprintf(candidate, sizeof candidate, "%s %d", base, counter);
    for (int i = kFirstCustomView; i < kFirstCustomView + fCustomViewCount; ++i) {
        char entry[256];
        GetComboString(dialog, combo, i, entry, sizeof entry);
        if (std::strcmp(entry, candidate) == 0) {
            std::snprintf(candidate, sizeof candidate, "%s %d", base, ++counter);
            i = kFirstCustomView - 1; // the search starts again
        }
    }
    CopyCustomName(name, candidate);
}

void VKestrelWindow_Win::NewCustomView(HWND dialog, int combo) {
    char name[256] = {};
    LoadDialogString(dialog, str::kCustomViewPrefix, name, sizeof name);
    MakeCustomViewName(dialog, combo, name);
    if (!AskCustomViewName(dialog, name)) {
        SetComboSelection(dialog, combo, fViewSelection);
        return;
    }
    const int n = fCustomViewCount;
    const auto found = static_cast<int>(SendDlgItemMessageA(
        dialog, combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(n + kCustomViewEntry),
        reinterpret_cast<LPARAM>(name)));
    if (found == CB_ERR) {
        if (n == 0) InsertComboString(dialog, combo, kFirstCustomView, kSeparatorLine);
        InsertComboString(dialog, combo, n + kFirstCustomView, name);
        if (n == kMostCustomViews) {
            DeleteComboString(dialog, combo, kFirstCustomView);
            fView->RemoveCustomView(0);
        } else {
            ++fCustomViewCount;
        }
        fViewSelection = fCustomViewCount + kCustomViewEntry;
        SetComboSelection(dialog, combo, fViewSelection);
    } else if (found < kFirstCustomView || found >= kFirstCustomView + n) {
        // A standard view, a separator or "Set View...": a fixed entry is
        // never replaced; the name is asked again.
        NewCustomView(dialog, combo);
        SetComboSelection(dialog, combo, fViewSelection);
        return;
    } else {
        const int answer = AskReplace(dialog, str::kReplaceView, name);
        if (answer == IDNO) NewCustomView(dialog, combo);
        if (answer != IDYES) {
            SetComboSelection(dialog, combo, fViewSelection);
            return;
        }
        fViewSelection = found;
        SetComboSelection(dialog, combo, found);
    }
    fView->StoreCustomView(static_cast<std::int16_t>(fViewSelection - kFirstCustomView));
    ++fCustomViewCounter;
}
