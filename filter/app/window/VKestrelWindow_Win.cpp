// The window object: construction, the view's change broadcasts, the size
// of the view and the layout of the controls around it, and the path check
// the handlers share.
#include "app/window/VKestrelWindow_Win.h"

#include "app/host/ImageParameters.h"
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "app/window/Alerts.h"
#include "app/window/DialogControls.h"
#include "app/window/MainWindow.h"
#include "framework/FailureCodes.h"
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphContours.h"
#include "model/text/VAlignedText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A character's UTF-8 bytes.
std::string Utf8(std::uint32_t c) {
    // Each branch writes a lead byte carrying the length mark and the top bits, then continuation
    // bytes of six bits each. 0xE9 takes the two-byte branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29
    // gives 0xA9. Shifts bind tighter than & and |, so the expressions need no more brackets.
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// The characters, each once, in the order they come: 'A', 'B' and 'C'.
std::string QuotedCharacters(const std::vector<std::int32_t>& codes) {
    std::vector<std::string> shown;
    for (const std::int32_t code : codes) {
        const std::string one = "'" + Utf8(static_cast<std::uint32_t>(code)) + "'";
        // The search compares the quoted strings, so a repeated character keeps the place of its
        // first appearance.
        if (std::find(shown.begin(), shown.end(), one) == shown.end()) shown.push_back(one);
    }
    std::string list;
    // The last entry is joined with " and " in place of a comma, so two characters read 'A' and
    // 'B'. One character gets no separator, and an empty input gives an empty string.
    for (std::size_t i = 0; i < shown.size(); ++i)
        list += (i == 0 ? "" : i + 1 == shown.size() ? " and " : ", ") + shown[i];
    return list;
}

constexpr std::uint32_t kMessageViewTransform = 20003;
constexpr std::uint32_t kMessageResetPathTools = FourCharCode("rstA");
// Zero-based position in the view combo; StoreWorkspace adds one when it saves the selection.
constexpr int kCustomViewEntry = 6;

// Pairs a broadcast of the view with the one numeric field it makes out of date.
struct TextFieldMessage {
    std::uint32_t message;
    int field;
};
constexpr TextFieldMessage kTextFieldMessages[] = {
    {FourCharCode("nMvM"), ctl::kSlide},  {FourCharCode("nSpM"), ctl::kSpacing},
    {FourCharCode("nRtM"), ctl::kRotate}, {FourCharCode("nRvM"), ctl::kRevolve},
    {FourCharCode("nRlM"), ctl::kTilt},   {FourCharCode("nWtM"), ctl::kWidth},
    {FourCharCode("nHtM"), ctl::kHeight}, {FourCharCode("nDpM"), ctl::kDepth},
};

// Controls below the view keep their distance to the dialog's bottom edge.
constexpr int kBelowView[] = {ctl::kOk,       ctl::kCancel, ctl::kPreview,   ctl::kOptions,
                              ctl::kControls, ctl::kHelp,   ctl::kViewLabel, ctl::kViewCombo};

} // namespace

VKestrelWindow_Win::VKestrelWindow_Win(HWND window) : VKestrelDocument(window) {}

VKestrelWindow_Win::~VKestrelWindow_Win() {
    fTextureFiles.clear();
    // The help window may already have been closed, leaving a stale handle, hence the IsWindow
    // test. The global is cleared either way so that nothing uses the dead handle later.
    if (gHelpWindow) {
        if (IsWindow(gHelpWindow)) DestroyWindow(gHelpWindow);
        gHelpWindow = nullptr;
    }
}

// Needs a view whose window exists, since the dialog is found through it and not stored.
HWND VKestrelWindow_Win::GetDialog() const {
    return GetParent(fView->GetWindow());
}

void VKestrelWindow_Win::ListenToMessage(std::uint32_t message, void*) {
    HWND dialog = GetDialog();
    if (message == VKestrelView::kMessageFieldOfView || message == kMessageViewTransform) {
        // With fApplyingCameraValue set, the camera fields are left as they are. They are also
        // skipped while no numeric panel is open.
        if (!fApplyingCameraValue && gNumericPanel) RefreshCameraFields(gNumericPanel);
        // A camera change turns the selection into the custom entry unless the program made it:
        // ApplyWorkspace sets fApplyingStandardView around SetTransforms so a restored standard
        // view keeps its own entry, and framing the text does not count as a move either.
        if (!fApplyingStandardView && !fView->IsFramingText()) {
            fViewSelection = kCustomViewEntry;
            SetComboSelection(dialog, ctl::kViewCombo, kCustomViewEntry);
        }
        return;
    }
    if (message == VKestrelView::kMessageCameraKept) {
        // A path the person drew keeps the camera it was drawn in, as a
        // camera the person moved: the workspace stores it with the path.
        fViewSelection = kCustomViewEntry;
        SetComboSelection(dialog, ctl::kViewCombo, kCustomViewEntry);
        return;
    }
    for (const TextFieldMessage& m : kTextFieldMessages)
        if (m.message == message) {
            if (gNumericPanel) RefreshTextFields(gNumericPanel, m.field);
            return;
        }
    if (message == kMessageResetPathTools) {
        // Both loops rely on the button ids in each range being consecutive.
        for (int id = ctl::kToolLightMove; id <= ctl::kToolCameraOrbit; ++id)
            UncheckItem(dialog, id);
        for (int id = ctl::kPathToolDragPoint; id <= ctl::kPathToolStar; ++id)
            UncheckItem(dialog, id);
        // Has to follow the loops, because this button is the first of the second range and would
        // be unchecked again.
        CheckItem(dialog, ctl::kPathToolDragPoint);
        SelectTool(13);
    } else if (message == VKestrelSceneManager::kMessageResetTools) {
        UncheckItem(dialog, ctl::kToolLightAdd);
        CheckItem(dialog, ctl::kToolLightMove);
        SelectTool(12);
    }
}

void VKestrelWindow_Win::PrepareViewForHost(bool final) {
    // The final render takes the full image size even when gReduced is set; a preview takes the
    // smaller size only when it is.
    const bool reducedPreview = !final && gReduced;
    const std::int16_t width = reducedPreview ? gPreviewWidth : gImageWidth;
    const std::int16_t height = reducedPreview ? gPreviewHeight : gImageHeight;
    // Sizing comes before the record test, so the view gets its size even when there are no host
    // buffers to hand over.
    SizeView(width, height, reducedPreview);
    const FilterRecord* record = gFilterRecord;
    if (!record) return;
    fView->SetImage(record->inData, record->inRowBytes, record->outData, record->outRowBytes, width,
                    height, gPlaneCount, gAlphaPlane, gProtectedAlpha != 0);
}

void VKestrelWindow_Win::SizeView(std::int32_t width, std::int32_t height, bool reducedPreview) {
    // The image size and the window size are separate: the window normally stays at the view area
    // and grows only for a reduced preview that reaches it. With the default 515 by 324 area, a
    // 600 by 300 preview gets a 600 by 324 window, while a full-size 2000 by 1500 image keeps 515
    // by 324.
    std::int32_t windowWidth = fViewAreaWidth, windowHeight = fViewAreaHeight;
    if (reducedPreview && (width >= fViewAreaWidth || height >= fViewAreaHeight)) {
        windowWidth = std::max(width, fViewAreaWidth);
        windowHeight = std::max(height, fViewAreaHeight);
    }
    fView->ResizeView(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                      static_cast<std::int16_t>(windowWidth),
                      static_cast<std::int16_t>(windowHeight), false);
}

void VKestrelWindow_Win::LayoutControls(HWND dialog) {
    // Differences from the view area drive every move below. They are added to current positions,
    // so a second call with the same sizes would shift the controls again. For a 600 by 300
    // preview in the default area, dx is 85 and dy is -24.
    int dx = gPreviewWidth - fViewAreaWidth;
    int dy = gPreviewHeight - fViewAreaHeight;
    HWND viewWindow = fView->GetWindow();
    RECT view{};
    GetWindowRect(viewWindow, &view);
    // Treats the rectangle as two points and turns screen coordinates into the dialog's client
    // coordinates, which child windows are placed in.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&view), 2);
    // A smaller image sits in the middle of the area.
    int moveX = 0, moveY = 0;
    // The dialog never shrinks: a negative difference becomes zero after half of it has gone into
    // centring. A dy of -24 moves the view down 12, but only when gReduced is off.
    if (dx < 0) {
        if (!gReduced) moveX = -dx / 2;
        dx = 0;
    }
    if (dy < 0) {
        if (!gReduced) moveY = -dy / 2;
        dy = 0;
    }
    if (moveX || moveY)
        SetWindowPos(viewWindow, nullptr, view.left + moveX, view.top + moveY, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    // Controls under the view only move down, the show switches move right and down, the tabs
    // widen, and the border grows both ways.
    for (int id : kBelowView) OffsetItem(dialog, id, 0, dy, 0, 0, true);
    for (int id = ctl::kShowPath; id <= ctl::kShowGrid; ++id)
        OffsetItem(dialog, id, dx, dy, 0, 0, true);
    OffsetItem(dialog, ctl::kMainTabs, 0, 0, dx, 0, true);
    OffsetItem(dialog, ctl::kViewBorder, 0, 0, dx, dy, true);
    // The frame follows the view, 2 pixels out on every side.
    GetWindowRect(viewWindow, &view);
    // The rectangle is read again because centring may have moved the view since the first
    // reading.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&view), 2);
    MoveWindow(GetItem(dialog, ctl::kViewFrame), view.left - 2, view.top - 2,
               view.right - view.left + 4, view.bottom - view.top + 4, TRUE);
    // The outer size includes borders and caption, so adding the differences to it enlarges the
    // client area by the same amount.
    if (dx || dy) {
        RECT frame{};
        GetWindowRect(dialog, &frame);
        SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + dx,
                     frame.bottom - frame.top + dy, SWP_NOMOVE | SWP_NOZORDER);
    }
}

bool VKestrelWindow_Win::HasTextToDraw() const {
    return fView->HasLetters();
}

void VKestrelWindow_Win::NoteUndrawnCharacters(HWND dialog) const {
    // Up to three alerts follow, one per reason, in the order unread, refused, left out. Repeats
    // are collected freely here because QuotedCharacters drops them.
    std::vector<std::int32_t> refused, unread;
    for (const GlyphOutline* g = fView->GetOutlines(); g != nullptr; g = g->next) {
        if (g->refused) refused.push_back(g->code);
        if (g->unread) unread.push_back(g->code);
    }
    // With no current font, or one without a name, the alert text is filled with an empty name.
    const FontListEntry* font = GetCurrentFontEntry();
    if (!unread.empty())
        ShowAlertText(FilledString(str::kFontUnread,
                                   {font != nullptr && font->name != nullptr ? font->name : "",
                                    QuotedCharacters(unread)}),
                      dialog);
    if (!refused.empty())
        ShowAlertText(FilledString(str::kGlyphsRefused, {QuotedCharacters(refused)}), dialog);
    const VAlignedText* text = fView->GetAlignedText();
    if (text != nullptr && !text->LeftOutCharacters().empty())
        ShowAlertText(
            FilledString(str::kCharactersLeftOut, {QuotedCharacters(text->LeftOutCharacters())}),
            dialog);
}

bool VKestrelWindow_Win::HasPathModel() {
    if (fView->GetPathModel() != nullptr) return true;
    ShowAlert(str::kNeedPath, nullptr);
    return false;
}
