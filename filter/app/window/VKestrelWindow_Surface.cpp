// The window's handlers of the text, the font, the surface (plain colour,
// the built-in textures or texture files), the face, side and ambient
// colours with the Link check box, the five display check boxes and the
// Options dialog. Each hands its value to the view or the scene and redraws:
// a shown preview is dropped and the view drawn again.
//
// The surface combo box holds, by index: 0 Color, 1 a separator, 2 to 5 the
// built-in textures (bitmaps 9000 to 9003), 6 a separator, then the titles of
// the texture files added in this run, a separator while there are any, and
// "New Texture..." last.
#include "app/window/VKestrelWindow_Win.h"

#include "app/resources/ResourceIds.h"
#include "app/resources/TextureBitmaps.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "app/window/ControlSetup.h"
#include "app/window/DialogControls.h"
#include "app/window/Panels.h"
#include "framework/VColorPicker.h"
#include "model/fonts/FontList.h"
#include "win32/win_common_dialogs.h"

#include <string>

namespace {

constexpr int kColorSurface = 0;
constexpr int kFirstBuiltInTexture = 2;
constexpr int kLastBuiltInTexture = 5;
// Entry n of fTextureFiles belongs to combo index 7 + n. OnSurfaceChanged subtracts this constant
// to find the path, so the list and the combo box must grow in the same order.
constexpr int kFirstTextureFile = 7;
constexpr std::size_t kTexturePathSize = 256;
constexpr const char* kColorPrompt = " Select color:";

std::string ComboEntry(HWND dialog, int combo, int index) {
    HWND box = GetItem(dialog, combo);
    const auto length = SendMessageA(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return {};
    // The extra character takes the terminator that CB_GETLBTEXT writes; the resize below cuts it
    // off again. A bad index gives a negative length and so an empty string.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void InsertComboEntry(HWND dialog, int combo, int index, const std::string& text) {
    SendMessageA(GetItem(dialog, combo), CB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.c_str()));
}

// The alert for a texture file that cannot be loaded, naming its path.
void ReportTextureFailure(HWND dialog, const char* path) {
    char intro[256] = {};
    char advice[256] = {};
    char caption[256] = {};
    LoadDialogString(dialog, str::kTextureLoadFailed, intro, sizeof intro);
    LoadDialogString(dialog, str::kTryAnotherFile, advice, sizeof advice);
    LoadDialogString(dialog, str::kAlertCaption, caption, sizeof caption);
    const std::string text = std::string(intro) + path + advice;
    MessageBoxA(dialog, text.c_str(), caption, MB_TASKMODAL | MB_ICONHAND);
}

VKestrelSceneManager& SceneOf(VKestrelView& view) {
    return *view.GetKestrelScene();
}

} // namespace

void VKestrelWindow_Win::OnTextChanged(HWND dialog, bool refresh) {
    // The string starts as all zeros and has room for the terminator, 127 characters for a limit
    // of 126, so c_str() ends where the field's text ends.
    std::string text(static_cast<std::size_t>(fMaxTextLength) + 1, '\0');
    GetItemText(dialog, ctl::kTextEdit, text.data(), fMaxTextLength + 1);
    fView->SetText(text.c_str());
    if (refresh) {
        HidePreview(false);
        Redraw();
    }
}

void VKestrelWindow_Win::FillFontCombo(HWND dialog, int combo, int index) {
    HWND box = GetItem(dialog, combo);
    if (KList* fonts = GetFontList()) {
        for (std::uint32_t position = 1;; ++position) {
            const auto* entry = static_cast<const FontListEntry*>(fonts->GetAt(position));
            if (entry == nullptr) break;
            // A font without a name still gets a row, because OnFontChanged turns the row into a
            // font number by adding 1, and a skipped row would shift every font after it.
            SendMessageA(box, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(entry->name != nullptr ? entry->name : ""));
        }
    }
    // The index counts from 1 as the font list does, while combo rows count from 0.
    SetComboSelection(dialog, combo, index - 1);
}

void VKestrelWindow_Win::OnFontChanged(HWND dialog, int combo) {
    const int selection = GetComboSelection(dialog, combo);
    // No selection is negative, and -1 would otherwise become font number 0, which lies before the
    // first font.
    if (selection < 0) return;
    fView->SelectFontAndRebuild(static_cast<std::uint32_t>(selection) + 1);
    HidePreview(false);
    Redraw();
}

bool VKestrelWindow_Win::LoadTexture(char* path) {
    return fView->LoadTextureFile(0, path);
}

void VKestrelWindow_Win::AddCustomTexture(HWND dialog, int combo, const char* path) {
    char title[kTexturePathSize] = {};
    // GetFileTitleA returns 0 on success. Otherwise the combo box goes back to the last accepted
    // entry and no path is stored.
    if (path == nullptr || GetFileTitleA(path, title, sizeof title) != 0) {
        SetComboSelection(dialog, combo, fSurfaceSelection);
        return;
    }
    const int count = GetComboCount(dialog, combo);
    // Once files exist, the last two entries are the separator and "New Texture...", so count - 2
    // puts the title just before the separator. With one file there are 10 entries and the second
    // title goes in at 8.
    int index = count - 2;
    if (fTextureFiles.empty()) {
        // The separator before "New Texture..." appears with the first file.
        InsertComboEntry(dialog, combo, count - 1, ComboEntry(dialog, combo, 1));
        // For the first file the count was taken before the separator went in: of 8 entries, "New
        // Texture..." was at 7. The separator goes in at 7, then the title at 7 too, which leaves
        // title 7, separator 8 and "New Texture..." 9.
        index = count - 1;
    }
    InsertComboEntry(dialog, combo, index, title);
    SetComboSelection(dialog, combo, index);
    fSurfaceSelection = index;
    fTextureFiles.emplace_back(path);
}

void VKestrelWindow_Win::OnSurfaceChanged(HWND dialog, int combo) {
    const int selection = GetComboSelection(dialog, combo);
    const int textureFiles = static_cast<int>(fTextureFiles.size());
    const int newTexture = GetComboCount(dialog, combo) - 1;
    // Falls back to the surface last accepted and applies it again.
    auto reapply = [&] {
        SetComboSelection(dialog, combo, fSurfaceSelection);
        OnSurfaceChanged(dialog, combo);
    };

    if (selection == kColorSurface) {
        const VColour16 face = fView->GetFaceColor();
        const VColour16 side = fView->GetSideColor();
        // The values do not change, but no other call in this branch takes a texture off, so
        // setting the colours again must not be dropped as redundant.
        fView->SetFaceColor(face.red, face.green, face.blue);
        fView->SetSideColor(side.red, side.green, side.blue);
        fSurfaceSelection = kColorSurface;
    } else if (selection >= kFirstBuiltInTexture && selection <= kLastBuiltInTexture) {
        const int bitmap = kFirstTextureBitmap + (selection - kFirstBuiltInTexture);
        if (!fView->LoadTextureResource(static_cast<std::uint16_t>(bitmap))) {
            // This ends the recursion. If 5 fails while 3 is accepted, 3 is applied again; if 3
            // then fails too, the accepted surface becomes Color, whose branch has no load that
            // can fail.
            if (fSurfaceSelection == selection) fSurfaceSelection = kColorSurface;
            reapply();
            return;
        }
        fSurfaceSelection = selection;
    } else if (selection == newTexture && selection > kLastBuiltInTexture + 1) {
        char path[kTexturePathSize] = {};
        if (LoadTexture(path)) {
            AddCustomTexture(dialog, combo, path);
        } else {
            // The path goes in empty and LoadTexture fills it in. If it is still empty after a
            // failure there is no file to name, so no alert is shown.
            if (path[0] != '\0') ReportTextureFailure(dialog, path);
            reapply();
            return;
        }
    } else if (selection >= kFirstTextureFile && selection < kFirstTextureFile + textureFiles) {
        char path[kTexturePathSize] = {};
        // string::copy writes no terminator. Copying at most 255 characters into the zeroed array
        // leaves a zero at the end.
        fTextureFiles[static_cast<std::size_t>(selection - kFirstTextureFile)].copy(
            path, kTexturePathSize - 1);
        if (!LoadTexture(path)) {
            ReportTextureFailure(dialog, path);
            if (fSurfaceSelection == selection) fSurfaceSelection = kColorSurface;
            reapply();
            return;
        }
        fSurfaceSelection = selection;
    } else {
        // A separator, or no entry: the surface stays.
        SetComboSelection(dialog, combo, fSurfaceSelection);
        return;
    }

    // Tests the accepted surface, not the selection read at the start, because AddCustomTexture
    // may have moved it to a new entry.
    const bool colour = fSurfaceSelection == kColorSurface;
    // Relies on the control ids from kFacesLabel to kLinkColors being consecutive; a control given
    // an id in between would be switched along with them.
    for (int id = ctl::kFacesLabel; id <= ctl::kLinkColors; ++id) EnableItemAs(dialog, id, colour);
    HidePreview(false);
    Redraw();
}

bool VKestrelWindow_Win::PickColor(HWND, VColour16& colour) {
    VColorPicker picker;
    VColorPicker16 picked{};
    // The colour passed in is the picker's starting value and is overwritten only on success, so
    // callers can return on false with nothing changed.
    if (!picker.PickColor({colour.red, colour.green, colour.blue}, picked, kColorPrompt))
        return false;
    colour = {picked.red, picked.green, picked.blue};
    return true;
}

void VKestrelWindow_Win::OnFacesColor(HWND dialog) {
    VColour16 colour = fView->GetFaceColor();
    if (!PickColor(dialog, colour)) return;
    PaintColorSwatch(dialog, ctl::kFacesColor, colour);
    fView->SetFaceColor(colour.red, colour.green, colour.blue);
    // While linked, the sides follow the faces, but fKeptSideColour is left alone so that
    // OnLinkColors can bring the separate side colour back.
    if (IsButtonChecked(dialog, ctl::kLinkColors)) {
        PaintColorSwatch(dialog, ctl::kSidesColor, colour);
        fView->SetSideColor(colour.red, colour.green, colour.blue);
    }
    HidePreview(false);
    Redraw();
}

void VKestrelWindow_Win::OnSidesColor(HWND dialog) {
    VColour16 colour = fView->GetSideColor();
    if (!PickColor(dialog, colour)) return;
    PaintColorSwatch(dialog, ctl::kSidesColor, colour);
    fView->SetSideColor(colour.red, colour.green, colour.blue);
    if (!IsButtonChecked(dialog, ctl::kLinkColors)) {
        // Only a colour picked while unlinked is kept. One picked while linked goes to both faces
        // and sides and is forgotten when the link is taken off.
        fKeptSideColour = colour;
    } else {
        PaintColorSwatch(dialog, ctl::kFacesColor, colour);
        fView->SetFaceColor(colour.red, colour.green, colour.blue);
    }
    HidePreview(false);
    Redraw();
}

void VKestrelWindow_Win::OnLinkColors(HWND dialog) {
    const VColour16 side =
        IsButtonChecked(dialog, ctl::kLinkColors) ? fView->GetFaceColor() : fKeptSideColour;
    fView->SetSideColor(side.red, side.green, side.blue);
    PaintColorSwatch(dialog, ctl::kSidesColor, side);
    HidePreview(false);
    Redraw();
}

void VKestrelWindow_Win::OnAmbienceColor(HWND dialog, int button) {
    VKestrelSceneManager& scene = SceneOf(*fView);
    VColour16 colour{};
    scene.GetAmbientColor(colour.red, colour.green, colour.blue);
    if (!PickColor(dialog, colour)) return;
    PaintColorSwatch(dialog, button, colour);
    scene.SetAmbientColor(colour.red, colour.green, colour.blue);
    HidePreview(false);
    Redraw();
}

void VKestrelWindow_Win::OnShowCheck(HWND dialog, int checkBox) {
    const bool on = IsButtonChecked(dialog, checkBox);
    VKestrelSceneManager& scene = SceneOf(*fView);
    switch (checkBox) {
    case ctl::kShowPath:
        fView->SetShowPath(on);
        break;
    case ctl::kShowImage:
        fView->SetShowBackground(on);
        break;
    case ctl::kShowLights:
        // This and the grid case set the same scene switches that RenderPass turns off for its
        // pass and restores afterwards, so the choice made here survives a preview.
        scene.SetSubmitLights(on);
        break;
    case ctl::kShowText:
        fView->SetShowText(on);
        break;
    case ctl::kShowGrid:
        scene.SetShowFloor(on);
        break;
    default:
        // An id that is not one of the five leaves without dropping the preview or redrawing.
        return;
    }
    HidePreview(false);
    Redraw();
}

void VKestrelWindow_Win::OnOptions(HWND dialog) {
    bool showToolTips = fShowToolTips != 0;
    int size = static_cast<int>(fLightIconSize);
    AskOptions(dialog, showToolTips, size);
    // ScaleScene is given the ratio of new to old size, since the scene already carries the old
    // one: going from 3 to 6 passes 2, and an unchanged 3 passes 1. The old size must therefore be
    // replaced only after this call, and the test keeps a size of 0 out of the division.
    if (fLightIconSize > 0.0f)
        SceneOf(*fView).ScaleScene(static_cast<float>(size) / fLightIconSize);
    fLightIconSize = static_cast<float>(size);
    fShowToolTips = showToolTips ? 1 : 0;
    HidePreview(false);
    Redraw();
}
