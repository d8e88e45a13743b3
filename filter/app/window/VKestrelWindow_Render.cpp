// The window's handlers of the renderer choice, the preview and the final
// render into the host image, the about picture and the 3DMF command.
//
// The final render asks the host for the full-size pixels first. When the
// host cannot deliver them, nothing is rendered and the window stays: out
// of memory is reported (alert 16012), other refusals were the host's to
// report. A preview shown at full size (reduction factor 1) already is the
// final image: the host's new output buffer holds it, and it is not rendered
// a second time. While the final image renders, the host hears of its
// progress (progressProc, rows done of rows: one pass from 0 to the last
// row, which is told when the render is over) and of the renderer's routine
// notes (a status line beside the progress), and may stop it (abortProc):
// from OK on, before the image is read, with the stage as the status line.
#include "app/window/VKestrelWindow_Win.h"

#include "app/host/FilterParameterBlock.h"
#include "app/host/HostServices.h"
#include "app/host/ImageParameters.h"
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelView.h"
#include "app/window/AboutBox.h"
#include "app/window/Alerts.h"
#include "app/window/DialogControls.h"
#include "framework/DViewerObject.h"
#include "framework/K3DMFReader.h"
#include "framework/QRenderer.h"
#include "framework/WList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int kRendererDropWidth = 180;
constexpr std::int32_t kFullRate = 0x10000; // 1.0 in 16.16 fixed point
constexpr std::int16_t kProtectedOutHiPlane = 2;

// The renderer nickname at a 1-based index, or an empty text.
const char* RendererName(WList* names, int index) {
    char* name = nullptr;
    if (names == nullptr || index < 1 ||
        !names->FetchItemAt(static_cast<std::uint32_t>(index), &name) || name == nullptr)
        return "";
    return name;
}

// The wait cursor while it lives; then the previous cursor, or the arrow.
class WaitCursor {
public:
    WaitCursor() : fPrevious(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(fPrevious != nullptr ? fPrevious : LoadCursorA(nullptr, IDC_ARROW)); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR fPrevious;
};

// The stage shown while the renderer works through the image's rows.
constexpr char kRenderingStage[] = "Rendering the text";

// What the host has been told of the render: one progress over the image's
// rows from 0 to the end, whatever passes or frames the renderer makes of
// it, never going back and reaching the last row only when the render is
// over; and whether the rows have begun.
struct HostRows {
    std::int32_t total = 0;
    std::int32_t told = 0;
    bool rowsBegun = false;
};

// The host's progress procedure hears of the rows rendered, as rows of the
// image; its abort procedure answering true stops the render. When the
// rows begin, after the renderer's notes of its preparations (its shadow
// maps made, say), the status line names the rendering of the rows again.
TQ3Status ReportProgressToHost(TQ3ViewObject, const void* data, TQ3Uns32 current,
                               TQ3Uns32 completed) {
    const FilterRecord* filter = gFilterRecord;
    if (filter == nullptr) return kQ3Success;
    auto* rows = static_cast<HostRows*>(const_cast<void*>(data));
    if (rows != nullptr && completed > 0 && rows->total > 0) {
        const auto done = static_cast<std::int32_t>(std::min<std::int64_t>(
            std::int64_t{current} * rows->total / completed, rows->total - 1));
        if (done > 0 && !rows->rowsBegun) {
            rows->rowsBegun = true;
            ShowHostStatus(filter, kRenderingStage);
        }
        if (done > rows->told) {
            rows->told = done;
            if (filter->progressProc != nullptr) filter->progressProc(rows->told, rows->total);
        }
    }
    return filter->abortProc != nullptr && filter->abortProc() != 0 ? kQ3Failure : kQ3Success;
}

// Before the render's first row, the host hears that the render is under
// way, none of the image's rows done, and the stage it is at: a person sees
// progress from OK on. True when the person stopped it there.
bool TellHostRenderStage(const char* stage) {
    const FilterRecord* filter = gFilterRecord;
    if (filter == nullptr) return false;
    ShowHostStatus(filter, stage);
    if (filter->progressProc != nullptr)
        filter->progressProc(0, filter->filterRect.bottom - filter->filterRect.top);
    return filter->abortProc != nullptr && filter->abortProc() != 0;
}

// The renderer's routine notes are the host's status line.
TQ3Status ReportStatusToHost(TQ3ViewObject, const void*, const char* status) {
    ShowHostStatus(gFilterRecord, status);
    return kQ3Success;
}

// The host follows the view's render while it lives; Finish tells it the
// last row once the render is over.
class HostProgress {
public:
    explicit HostProgress(DViewerObject* viewer) : fViewer(viewer) {
        if (gFilterRecord != nullptr)
            fRows.total = gFilterRecord->filterRect.bottom - gFilterRecord->filterRect.top;
        if (fViewer == nullptr) return;
        fViewer->SetIdleProgressMethod(ReportProgressToHost, &fRows);
        fViewer->SetIdleStatusMethod(ReportStatusToHost, nullptr);
    }
    ~HostProgress() {
        if (fViewer == nullptr) return;
        Q3View_SetIdleProgressMethod(fViewer->GetQ3Object(), nullptr, nullptr);
        Q3View_SetIdleStatusMethod(fViewer->GetQ3Object(), nullptr, nullptr);
    }
    HostProgress(const HostProgress&) = delete;
    HostProgress& operator=(const HostProgress&) = delete;

    void Finish() {
        const FilterRecord* filter = gFilterRecord;
        if (filter != nullptr && filter->progressProc != nullptr && fRows.total > 0)
            filter->progressProc(fRows.total, fRows.total);
    }

private:
    DViewerObject* fViewer;
    HostRows fRows;
};

} // namespace

void VKestrelWindow_Win::FillRendererCombo(HWND dialog, int combo) {
    WList* names = GetRendererNames();
    const int count = names != nullptr ? static_cast<int>(names->GetCount()) : 0;
    if (count == 0) {
        for (int id :
             {ctl::kRendererLabel, ctl::kRendererCombo, ctl::kRendererOptions, ctl::kPreview})
            DisableItem(dialog, id);
        return;
    }
    char ownRenderer[256] = {};
    LoadDialogString(dialog, str::kOwnRenderer, ownRenderer, sizeof ownRenderer);
    HWND box = GetItem(dialog, combo);
    int selection = 0;
    for (int index = 1; index <= count; ++index) {
        const char* name = RendererName(names, index);
        SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (std::strcmp(name, ownRenderer) == 0 && selection == 0) selection = index - 1;
    }
    SetComboSelection(dialog, combo, selection);
    SendMessageA(box, CB_SETDROPPEDWIDTH, kRendererDropWidth, 0);
    OnRendererChanged(dialog, combo);
}

void VKestrelWindow_Win::OnRendererChanged(HWND dialog, int combo) {
    SelectRendererByIndex(GetComboSelection(dialog, combo) + 1);
    EnableItemAs(dialog, ctl::kRendererOptions, fRenderer->CurrentHasConfigure());
}

void VKestrelWindow_Win::SelectRendererByIndex(int index) {
    fRenderer->SelectByName(RendererName(GetRendererNames(), index));
    HidePreview(false);
    Redraw();
}

void VKestrelWindow_Win::ConfigureRenderer(HWND dialog) {
    if (fRenderer->CurrentHasConfigure()) fRenderer->ConfigureCurrent(TQ3DialogAnchor{dialog});
    HidePreview(false);
    Redraw();
}

void VKestrelWindow_Win::OnPreview() {
    if (!HasPathModel()) return;
    WaitCursor wait;
    if (fView->IsPreviewShown()) return;
    // What the picture will lack is told before it is shown, as at OK.
    NoteUndrawnCharacters(GetDialog());
    const bool background = fView->IsShowingBackground();
    fView->SetShowBackground(true);
    fView->SetPreviewShown(false);
    RenderPass(true);
    fView->SetShowBackground(background);
}

bool VKestrelWindow_Win::OnRender() {
    if (gFilterRecord == nullptr || gParameterBlock == nullptr) return false;
    FilterRecord& filter = *gFilterRecord;
    filter.inputRate = kFullRate;
    filter.maskRate = kFullRate;
    filter.outRect = filter.filterRect;
    filter.inRect = filter.outRect;
    if (gProtectedAlpha) {
        filter.outHiPlane = kProtectedOutHiPlane;
        filter.inHiPlane = kProtectedOutHiPlane;
        gPlaneCount = 3;
        gAlphaPlane = -1;
    }
    if (TellHostRenderStage("Reading the image")) {
        MarkRenderInterrupted();
        return true;
    }
    const std::int16_t result = gParameterBlock->callAdvanceState();
    if (result != 0) {
        if (result == kResultMemFullErr) ShowAlert(str::kCannotComplete, GetDialog());
        return false;
    }
    if (fView->IsPreviewShown() && gParameterBlock->reductionFactor == 1) return true;
    if (TellHostRenderStage("Laying the image behind the text")) {
        MarkRenderInterrupted();
        return true;
    }
    // The camera stays as the view shows it: the text was framed when the
    // view was set.
    PrepareViewForHost(true);
    fView->SetShowBackground(true);
    // A renderer that counts no rows leaves this stage showing to its end.
    if (TellHostRenderStage(kRenderingStage)) {
        MarkRenderInterrupted();
        return true;
    }
    HostProgress progress(fView->GetViewer());
    RenderPass(false);
    if (!WasRenderInterrupted()) progress.Finish();
    return true;
}

void VKestrelWindow_Win::OnAbout(HWND dialog) {
    ShowAboutBox(dialog, true);
}

void VKestrelWindow_Win::OnOpen3DMF() {
    K3DMFReader reader;
    reader.Read(static_cast<const char*>(nullptr));
    if (reader.Found()) {
        std::unique_ptr<DDisplayGroup> group(reader.DetachGroup());
        if (group) fView->ReplaceTextModel(*group);
    }
    Redraw();
}
