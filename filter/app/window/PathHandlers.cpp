// The Path tab: the path combo box (eight analytic kinds, the custom paths,
// "New Path..." and "Delete Path..."), the two parameter fields of the
// analytic kinds, the path tool buttons, and naming, converting and deleting
// custom paths.
//
// Combo entries: 0 Line to 7 Vortex (path kind = index + 1), 8 a separator,
// 9 to 8 + n the custom paths (custom path k at 8 + k), a second separator
// while there are any, "New Path...", "Delete Path...". A name search that
// meets a fixed entry never deletes it: the clash is answered as No.
#include "app/resources/ResourceIds.h"
#include "app/scene/KestrelTools.h"
#include "app/scene/VKestrelView.h"
#include "app/window/Alerts.h"
#include "app/window/ControlSetup.h"
#include "app/window/CustomPathsAlerts.h"
#include "app/window/DialogControls.h"
#include "app/window/Panels.h"
#include "app/window/VKestrelWindow_Win.h"
#include "model/pathedit/VCustomPathData.h"
#include "model/paths/AnalyticPaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kAnalyticKinds = 8;
// Also the offset between a custom path's number and its combo entry: number 1 stands at entry 9,
// and entry 11 is number 3.
constexpr int kSeparatorEntry = 8;
constexpr int kFirstCustomEntry = 9;
constexpr const char* kSeparatorLine = "------------------------------";

// Hands a curve value to the setter of the kind's first or second parameter.
void SetCurveParameter(VCurve* curve, int kind, int which, float value) {
    const bool first = which == 1;
    // Kind 1, the line, has no parameters and falls to the default. For the others the cast checks
    // that the view's curve really is of the kind the combo box names; if it is not, the value is
    // dropped.
    switch (kind) {
    case 2:
        // The first field is labelled Height and the second Width, hence Y radius before X radius.
        if (auto* c = dynamic_cast<VCurveEllipse*>(curve))
            first ? c->SetYRadius(value) : c->SetXRadius(value);
        break;
    case 3:
        if (auto* c = dynamic_cast<VCurveSinCurve*>(curve))
            first ? c->SetAmplitude(value) : c->SetWavelength(value);
        break;
    case 4:
        if (auto* c = dynamic_cast<VCurveDecayingSin*>(curve))
            first ? c->SetAmplitude(value) : c->SetWavelength(value);
        break;
    case 5:
        if (auto* c = dynamic_cast<VCurveNormal*>(curve))
            first ? c->SetHeight(value) : c->SetWidthFactor(value);
        break;
    case 6:
        if (auto* c = dynamic_cast<VCurveHelix*>(curve))
            first ? c->SetPitch(value) : c->SetRadius(value);
        break;
    case 7:
        if (auto* c = dynamic_cast<VCurveSphericalHelix*>(curve)) {
            if (first)
                c->SetPitch(value);
            else
                c->SetRadius(value);
        }
        break;
    case 8:
        if (auto* c = dynamic_cast<VCurveVortex*>(curve))
            first ? c->SetRise(value) : c->SetGrowth(value);
        break;
    default:
        break;
    }
}

// The labels before the two fields by kind.
struct Labels {
    const char* first;
    const char* second;
};

// Kinds 6 to 8 share the default labels. For the vortex, Pitch therefore drives the rise and
// Radius the growth.
Labels LabelsOf(int kind) {
    switch (kind) {
    case 2:
    case 5:
        return {"Height:", "Width:"};
    case 3:
    case 4:
        return {"Amplitude:", "Wavelength:"};
    default:
        return {"Pitch:", "Radius:"};
    }
}


} // namespace

// Reads the main path combo box, whichever combo the caller was given. Entry 2 gives kind 3, while
// custom path 1 at entry 9 gives 10, so callers must check for 1 to 8 before they index
// fPathParameters.
int VKestrelWindow_Win::CurrentPathKind(HWND dialog) {
    return GetComboSelection(dialog, ctl::kPathCombo) + 1;
}

void VKestrelWindow_Win::ShowAnalyticPathControls(HWND dialog, int kind) {
    // The whole id range is hidden first, so that no path tool of a custom path stays visible
    // beside the analytic fields.
    for (int id = ctl::kPathValue1Label - 2; id <= ctl::kPathToolStar; ++id) HideItem(dialog, id);
    ShowItem(dialog, ctl::kConvertPath);
    // A line has no parameters; it keeps only the Convert button.
    if (kind <= 1) return;
    const Labels labels = LabelsOf(kind);
    SetDlgItemTextA(dialog, ctl::kPathValue1Label, labels.first);
    SetDlgItemTextA(dialog, ctl::kPathValue2Label, labels.second);
    for (int id : {ctl::kPathValue1Label, ctl::kPathValue2Label, ctl::kPathValue1Spin,
                   ctl::kPathValue1, ctl::kPathValue2Spin, ctl::kPathValue2})
        ShowItem(dialog, id);
    // The table is indexed by the kind itself, not by the combo entry, and holds percentages from
    // 0 to 100 rather than curve units.
    SetItemInt(dialog, ctl::kPathValue1, fPathParameters[static_cast<std::size_t>(kind)][0]);
    SetItemInt(dialog, ctl::kPathValue2, fPathParameters[static_cast<std::size_t>(kind)][1]);
}

void VKestrelWindow_Win::ShowPathEditTools(HWND dialog, bool drawing) {
    for (int id = ctl::kPathValue1Label - 2; id <= ctl::kPathToolStar; ++id) HideItem(dialog, id);
    for (int id = ctl::kPathToolDragPoint; id <= ctl::kPathToolDeletePoint; ++id)
        ShowItem(dialog, id);
    // The drawing tools appear only for a path begun with New Path; a converted or reloaded one
    // gets just the point tools.
    if (!drawing) return;
    ShowItem(dialog, ctl::kPathToolDraw);
    ShowItem(dialog, ctl::kPathToolEllipse);
    // Only one of the two shape buttons is visible at a time, so a change of fPolygonNotStar needs
    // another call to this method.
    ShowItem(dialog, fPolygonNotStar ? ctl::kPathToolPolygon : ctl::kPathToolStar);
}

void VKestrelWindow_Win::UpdatePathControls(HWND dialog, int combo) {
    const int s = GetComboSelection(dialog, combo);
    const int kind = s + 1;
    const int n = static_cast<int>(fView->GetCustomPathCount());
    HWND tabs = GetItem(dialog, ctl::kMainTabs);
    // The Path tab has index 1. With another tab in front its controls must stay hidden, or they
    // would show through on that tab.
    const bool pathTab = tabs != nullptr && SendMessageA(tabs, TCM_GETCURSEL, 0, 0) == 1;
    if (pathTab) {
        // With two custom paths the entries 9 and 10 show the edit tools. A separator, New Path or
        // Delete Path matches neither branch and leaves the controls as they are.
        if (kind >= 1 && kind <= kAnalyticKinds)
            ShowAnalyticPathControls(dialog, kind);
        else if (s >= kFirstCustomEntry && s < kFirstCustomEntry + n)
            ShowPathEditTools(dialog, fCustomPathFromNew != 0);
    }
    // A checked path tool whose button went away gives way to the select tool.
    for (int id = ctl::kPathToolDragPoint; id <= ctl::kPathToolStar; ++id)
        if (IsItemChecked(dialog, id) && !IsItemVisible(dialog, id)) {
            // SelectTool does not check the button of the tool it is given, so the button comes
            // first. Checking it clears all the other tool buttons, and the search can stop.
            if (CheckToolButton(ctl::kToolLightMove)) SelectTool(kToolSelect);
            break;
        }
}

// Applies whatever entry the combo box now shows. New and Delete are found by counting from the
// end, since the custom paths move them: with two custom paths there are 14 entries, with New at
// 12 and Delete at 13; with none there are 11, with New at 9 and Delete at 10. fPathSelection
// remembers the last entry that named a real path, for falling back.
void VKestrelWindow_Win::OnPathChanged(HWND dialog, int combo) {
    fCustomPathFromNew = 0;
    UpdatePathControls(dialog, combo);
    const int s = GetComboSelection(dialog, combo);
    const int k = s + 1;
    const int n = static_cast<int>(fView->GetCustomPathCount());
    const int count = GetComboCount(dialog, combo);
    // The path being left is saved before a branch below replaces the view's curve.
    // fCustomPathNumber still holds its number at this point.
    StoreCurrentCustomPath(dialog, combo, fCustomPathNumber);
    if (k >= 1 && k <= kAnalyticKinds) {
        fPathSelection = s;
        fView->SetAnalyticPath(k);
        // The stored percentages are given to the newly set curve. Both calls go without a
        // refresh, because the end of the method redraws once for everything.
        if (k >= 2) {
            const auto& p = fPathParameters[static_cast<std::size_t>(k)];
            SetPathParameter(dialog, 1, static_cast<float>(p[0]), false);
            SetPathParameter(dialog, 2, static_cast<float>(p[1]), false);
        }
    } else if (k >= kFirstCustomEntry + 1 && k <= n + kFirstCustomEntry) {
        // Entry 9 gives number 1. On failure an alert has already been shown, and only the
        // selection has to be put back.
        if (SelectCustomPath(dialog, s - kSeparatorEntry)) {
            fPathSelection = s;
        } else {
            // The path stays the one shown before.
            SetComboSelection(dialog, combo, fPathSelection);
            // The controls were already switched for the refused entry at the top, so they are
            // switched again for the old one.
            UpdatePathControls(dialog, combo);
        }
    } else if (s == count - 2) {
        OnNewPath(dialog, combo);
    } else if (s == count - 1) {
        OnDeleteCustomPaths(dialog, combo);
        return; // it applies the selection it leaves
    } else {
        // A separator is no choice; the selection returns to the last real path.
        SetComboSelection(dialog, combo, fPathSelection);
    }
    fView->SetShowPath(IsItemChecked(dialog, ctl::kShowPath));
    // The tool is selected again because the new path can change what it may do: a text tool
    // without a path gives way to draw-path, and a point tool enters path editing again.
    SelectTool(fCurrentTool);
    HidePreview(false);
    Redraw();
}

// Takes a percentage, keeps it for the kind and hands the curve the matching value from that
// parameter's range. The table keeps whole numbers, so 37.6 is stored as 37 while the curve gets
// the full value. Callers that set several values pass refresh as false and redraw themselves.
void VKestrelWindow_Win::SetPathParameter(HWND dialog, int which, float value, bool refresh) {
    const int kind = CurrentPathKind(dialog);
    // Kind and parameter number both index the table below, so a custom path or a separator has to
    // stop here.
    if (kind < 1 || kind > kAnalyticKinds || which < 1 || which > 2) return;
    fPathParameters[static_cast<std::size_t>(kind)][static_cast<std::size_t>(which - 1)] =
        static_cast<std::int32_t>(value);
    float minimum = 0.0f, maximum = 0.0f;
    GetPathParameterRange(kind, which, minimum, maximum);
    if (kind >= 2)
        SetCurveParameter(fView->GetPathCurve(), kind, which,
                          PercentToRange(value, minimum, maximum));
    fView->RefreshPath();
    if (refresh) {
        HidePreview(false);
        Redraw();
    }
}

void VKestrelWindow_Win::OnPathValuePick(HWND dialog, int field, int which) {
    // A pick ends any typing in progress, so the next typed change records a new value to fall
    // back on.
    fTypedField = 0;
    float value = 0.0f;
    GetComboSelectionFloat(dialog, field, value);
    SetPathParameter(dialog, which, value, true);
}

void VKestrelWindow_Win::OnPathValueDelta(HWND dialog, int spin, NMUPDOWN* notification,
                                          int which) {
    if (notification == nullptr) return;
    fTypedField = 0;
    const int field = which == 1 ? ctl::kPathValue1 : ctl::kPathValue2;
    const int kind = CurrentPathKind(dialog);
    const int kept =
        kind >= 1 && kind <= kAnalyticKinds
            ? fPathParameters[static_cast<std::size_t>(kind)][static_cast<std::size_t>(which - 1)]
            : 0;
    int value = AlignSpinWithField(dialog, spin, field, kept) + notification->iDelta;
    // Arrow steps stop at the ends: 98 with a step of 5 gives 103 and is held at 100.
    value = std::max(0, std::min(100, value));
    SetPathParameter(dialog, which, static_cast<float>(value), true);
    SetItemInt(dialog, field, value);
}

// Follows the text while it is typed and settles it when final is set. "45" is applied, "45x" goes
// back to 45 in the field, "x" and an empty field are refused silently, "120" is refused with an
// alert, and blanks alone count as 0. Valid numbers take effect at once, which is why a refusal
// may have to undo earlier keystrokes.
void VKestrelWindow_Win::OnPathValueEdit(HWND dialog, int field, int which, bool final) {
    SendDlgItemMessageA(dialog, field, CB_SHOWDROPDOWN, FALSE, 0);
    char text[256] = {};
    GetItemText(dialog, field, text, sizeof text);
    const int kind = CurrentPathKind(dialog);
    // The value now in force, which already includes what earlier keystrokes applied; 0 when the
    // selection is no analytic kind.
    const int kept =
        kind >= 1 && kind <= kAnalyticKinds
            ? fPathParameters[static_cast<std::size_t>(kind)][static_cast<std::size_t>(which - 1)]
            : 0;
    // The first change of a typing: what the field held before it, which a
    // refused entry puts back (as the other value fields do).
    if (fTypedField != field) {
        fTypedField = field;
        fValueBeforeTyping = kept;
    }
    // Puts back the value from before the typing, not the last one applied. Typing 980 over 40
    // applies 9, then 98, and is refused at 980: kept is 98 by then, so the parameter and the
    // field both return to 40 and the alert names 980.
    const auto refuse = [&](bool outOfRange, int typed) {
        const int before = fValueBeforeTyping;
        if (kept != before) SetPathParameter(dialog, which, static_cast<float>(before), true);
        RestoreItemInt(dialog, field, before);
        fTypedField = 0;
        if (outOfRange)
            ShowAlertText(FilledString(str::kValueOutOfRange,
                                       {"The path's value", "0", "100", std::to_string(typed)}),
                          dialog);
    };
    int value = 0;
    char rest[256];
    // An empty text is caught by hand, since sscanf would answer EOF for it as it does for blanks,
    // and the two are treated differently. A lone minus counts as a read number with value 0.
    const int read =
        text[0] == '\0'
            ? 0
            : (std::strcmp(text, "-") == 0 ? 1 : std::sscanf(text, "%d%255s", &value, rest));
    if (read == EOF) {
        SetPathParameter(dialog, which, 0.0f, true);
        if (final) RestoreItemInt(dialog, field, 0);
    } else if (read == 0) {
        refuse(false, 0);
    } else if (read == 2) {
        // Characters after the number are dropped from the field only; the parameter is not set
        // here.
        RestoreItemInt(dialog, field, value);
    } else if (value >= 0 && value <= 100) {
        SetPathParameter(dialog, which, static_cast<float>(value), true);
        // A lone minus stays in the field so that typing can go on, and becomes 0 only when the
        // edit is final.
        if (final || std::strcmp(text, "-") != 0) RestoreItemInt(dialog, field, value);
    } else {
        refuse(true, value);
    }
    if (final) fTypedField = 0;
}

// Loads a custom path by its number, counted from 1. fCustomPathNumber changes only on success, so
// after a failure it still names the earlier path and the caller restores the combo box.
bool VKestrelWindow_Win::SelectCustomPath(HWND dialog, int number) {
    char name[VKestrelView::kCustomPathNameSize] = {};
    if (fView->LoadCustomPath(static_cast<std::uint32_t>(number), name)) {
        fCustomPathNumber = number;
        return true;
    }
    const VCustomPathData* record = fView->GetCustomPath(static_cast<std::uint32_t>(number));
    // The record's own reason is preferred; the general text serves when there is no record or it
    // reports no problem.
    const char* why = record != nullptr ? record->BuildProblem() : nullptr;
    AlertCustomPathNotBuilt(dialog, record != nullptr ? record->name : name,
                            why != nullptr ? why : "the view could not make a curve of it");
    return false;
}

// Saves the view's curve under the name its combo entry carries. Number 0 means that no custom
// path is current, and nothing is saved. Number and combo order must agree, or the curve would get
// another path's name.
void VKestrelWindow_Win::StoreCurrentCustomPath(HWND dialog, int combo, int number) {
    if (!fView->HasCurvePath() || number < 1) return;
    char name[256];
    GetComboString(dialog, combo, number + kSeparatorEntry, name, sizeof name);
    fView->SaveCustomPath(static_cast<std::uint32_t>(number), name, nullptr);
}

// Settles a clash between a wanted name and the combo box. It returns true when the name is free,
// possibly after the old path of that name was deleted or another name was typed into the caller's
// buffer. It returns false on cancel, with the old selection restored. Callers must count the
// custom paths again afterwards.
bool VKestrelWindow_Win::ConfirmCustomPathName(HWND dialog, int combo, char* name) {
    for (;;) {
        const int n = static_cast<int>(fView->GetCustomPathCount());
        // The search starts after the given entry and wraps round, so all entries are compared. It
        // ignores case: "wave" clashes with "Wave".
        const auto found = static_cast<int>(SendDlgItemMessageA(
            dialog, combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(n + kFirstCustomEntry),
            reinterpret_cast<LPARAM>(name)));
        if (found == CB_ERR) return true;
        // A fixed entry (a kind, a separator, New, Delete) is never replaced:
        // the clash counts as No.
        const bool custom = found >= kFirstCustomEntry && found < kFirstCustomEntry + n;
        int answer = IDNO;
        if (custom) {
            char question[256] = {}, caption[256] = {};
            LoadDialogString(dialog, str::kReplacePath, question, sizeof question);
            LoadDialogString(dialog, str::kAlertCaption, caption, sizeof caption);
            char text[600];
            std::snprintf(text, sizeof text, "%s%s ?", question, name);
            answer = MessageBoxA(dialog, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION);
        }
        if (answer == IDYES) {
            // The entry and the record go together, because a path's number is derived from its
            // place in the list.
            DeleteComboString(dialog, combo, found);
            fView->DeleteCustomPath(static_cast<std::uint32_t>(found - kSeparatorEntry));
            // With a single custom path at 9 the second separator was at 10; the deletion has just
            // moved it to 9.
            if (fView->GetCustomPathCount() == 0)
                DeleteComboString(dialog, combo, kFirstCustomEntry); // the second separator
            // Entries behind the deleted one move up by one place: with entry 10 gone, a selection
            // at 12 becomes 11.
            if (fPathSelection > found) --fPathSelection;
            return true;
        }
        // No leads to a newly generated name, and whatever the dialog returns is checked again
        // from the top. Cancelling that dialog ends like Cancel in the question.
        if (answer == IDNO) {
            char offered[256] = {};
            LoadDialogString(dialog, str::kCustomPathPrefix, offered, sizeof offered);
            fView->MakeCustomPathName(offered);
            CopyCustomName(name, offered);
            if (AskCustomPathName(dialog, name)) continue;
        }
        SetComboSelection(dialog, combo, fPathSelection);
        return false;
    }
}

// Adds the name to the combo box and makes it the selection; saving the record under
// fCustomPathNumber is left to the caller.
bool VKestrelWindow_Win::AddCustomPathEntry(HWND dialog, int combo, const char* name) {
    char accepted[256];
    std::snprintf(accepted, sizeof accepted, "%s", name);
    if (!ConfirmCustomPathName(dialog, combo, accepted)) return false;
    // Counted after the confirmation, which may have deleted a path.
    const int n = static_cast<int>(fView->GetCustomPathCount());
    // For the first custom path the separator goes in at 9, and the new name, inserted at the same
    // place, pushes it to 10.
    if (n == 0) InsertComboString(dialog, combo, kFirstCustomEntry, kSeparatorLine);
    fCustomPathNumber = n + 1;
    InsertComboString(dialog, combo, n + kFirstCustomEntry, accepted);
    SetComboSelection(dialog, combo, n + kFirstCustomEntry);
    fPathSelection = n + kFirstCustomEntry;
    return true;
}

// Turns the analytic path into a custom one. Cancelling either the name or the clash question
// leaves the view's path as it was.
void VKestrelWindow_Win::OnConvertPath(HWND dialog) {
    char name[256] = {};
    LoadDialogString(dialog, str::kCustomPathPrefix, name, sizeof name);
    fView->MakeCustomPathName(name);
    // Cut to the length the name dialogs work with before it is offered.
    name[kCustomNameLength] = '\0';
    if (!AskCustomPathName(dialog, name)) return;
    char entry[256];
    std::snprintf(entry, sizeof entry, "%s", name);
    if (!ConfirmCustomPathName(dialog, ctl::kPathCombo, entry)) return;
    const int n = static_cast<int>(fView->GetCustomPathCount());
    fView->SaveCustomPath(static_cast<std::uint32_t>(n + 1), entry, nullptr);
    // The record is created before the conversion and removed again when that fails. The new combo
    // entry follows only on success, so no entry is left without a path.
    if (!fView->ConvertAnalyticPath()) {
        fView->DeleteCustomPath(static_cast<std::uint32_t>(n + 1));
        return;
    }
    if (n == 0) InsertComboString(dialog, ctl::kPathCombo, kFirstCustomEntry, kSeparatorLine);
    fCustomPathNumber = n + 1;
    InsertComboString(dialog, ctl::kPathCombo, n + kFirstCustomEntry, entry);
    SetComboSelection(dialog, ctl::kPathCombo, n + kFirstCustomEntry);
    fPathSelection = n + kFirstCustomEntry;
    fCustomPathFromNew = 0;
    // A converted path already has its points, so it opens with the point tools and not with the
    // drawing tools.
    ShowPathEditTools(dialog, false);
    if (CheckToolButton(ctl::kPathToolDragPoint)) SelectTool(kToolDragPoint);
    HidePreview(false);
    Redraw();
}

// Starts an empty custom path and leaves the draw-path tool ready. It runs inside OnPathChanged,
// so cancelling has to take the selection off the New Path entry.
void VKestrelWindow_Win::OnNewPath(HWND dialog, int combo) {
    char name[256] = {};
    LoadDialogString(dialog, str::kCustomPathPrefix, name, sizeof name);
    fView->MakeCustomPathName(name);
    name[kCustomNameLength] = '\0';
    if (!AskCustomPathName(dialog, name)) {
        SetComboSelection(dialog, combo, fPathSelection);
        return;
    }
    if (!AddCustomPathEntry(dialog, combo, name)) return;
    char entry[256];
    // Read back from the combo box because a clash may have changed the name on the way; the local
    // copy still holds the first one.
    GetComboString(dialog, combo, fPathSelection, entry, sizeof entry);
    fView->SaveCustomPath(static_cast<std::uint32_t>(fCustomPathNumber), entry, nullptr);
    fCustomPathFromNew = 1;
    ShowPathEditTools(dialog, true);
    // Going through the select tool first makes this a change of tool even when draw-path was
    // already current.
    if (CheckToolButton(ctl::kPathToolDraw)) {
        SelectTool(kToolSelect);
        SelectTool(kToolDrawPath);
    }
    fView->ClearPath();
    HidePreview(false);
    Redraw();
}

void VKestrelWindow_Win::OnDeleteCustomPaths(HWND dialog, int combo) {
    const int n = static_cast<int>(fView->GetCustomPathCount());
    // With none to delete the person is told so, not shown an empty list.
    if (n == 0) ShowAlert(str::kNoCustomPaths, dialog);
    if (n > 0 && AskDeleteCustomPaths(dialog, combo)) {
        // Runs from the last path to the first, so a deletion moves only entries already visited.
        // With paths 1 and 3 marked, 3 goes first and 1 keeps its number.
        for (int k = n; k >= 1; --k) {
            const int entry = k + kSeparatorEntry;
            if (SendDlgItemMessageA(dialog, combo, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0) ==
                0)
                continue;
            fView->DeleteCustomPath(static_cast<std::uint32_t>(k));
            DeleteComboString(dialog, combo, entry);
            // A deleted selection falls back to entry 0, the line; one behind the deleted entry
            // moves up with its path.
            if (fPathSelection == entry)
                fPathSelection = 0;
            else if (fPathSelection > entry)
                --fPathSelection;
            // The current number follows in the same way, with 0 for none, which
            // StoreCurrentCustomPath then ignores.
            if (fCustomPathNumber == k)
                fCustomPathNumber = 0;
            else if (fCustomPathNumber > k)
                --fCustomPathNumber;
        }
        // With the last custom path gone, the second separator has moved to entry 9.
        if (fView->GetCustomPathCount() == 0) DeleteComboString(dialog, combo, kFirstCustomEntry);
    }
    // Reached after a cancel or an empty list too: the combo box still shows Delete Path, and
    // OnPathChanged applies the kept selection again.
    SetComboSelection(dialog, combo, fPathSelection);
    fView->ClearPath();
    OnPathChanged(dialog, combo);
}
