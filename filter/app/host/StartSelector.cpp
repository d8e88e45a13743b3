// The Start selector: check the host's call, choose the planes, ask the host
// for the full filter rectangle and then for the preview at the reduction
// factor, start the 3D system and run the main window.
//
// After a failed advanceState the rectangles are left empty so that the host
// delivers nothing more. An out-of-memory failure is reported with alert 16012
// and then answered with 1 (already reported): the host must not take the run
// for a success when nothing was delivered. A render the kernel reported
// interrupted (an interrupt signal, say) is the user's cancel: -128.
#include "app/host/CKestrelPlugin.h"
#include "app/host/FilterParameterBlock.h"
#include "app/host/HostServices.h"
#include "app/host/ImageParameters.h"
#include "app/host/KernelRendererLocation.h"
#include "app/host/Rectangles.h"
#include "app/host/ReductionFactor.h"
#include "app/host/StartSeams.h"
#include "app/window/Alerts.h"
#include "app/window/KestrelStrings.h"
#include "app/window/MainWindow.h"
#include "app/resources/ResourceIds.h"
#include "framework/FailureCodes.h"
#include "framework/K3DBackView.h"
#include "framework/VC3DSystem.h"

#include <string>

namespace {

constexpr std::int16_t kSmallestPreview = 5; // a preview side must exceed it
constexpr std::int16_t kPreviewPadding = 255;

struct PlaneChoice {
    std::int16_t planeCount = 0;
    std::int16_t alphaPlane = -1;
    std::uint8_t protectedAlpha = 0;
};

// Sets the in and out planes for the filter case; false when the case or its
// plane condition is not covered.
bool ChoosePlanes(FilterRecord& filter, PlaneChoice& choice) {
    filter.outLoPlane = 0;
    filter.inLoPlane = 0;
    const std::int16_t filterCase = filter.filterCase;
    if ((filterCase == kFilterCaseEditableTransparencyNoSelection ||
         filterCase == kFilterCaseEditableTransparencyWithSelection) &&
        filter.inLayerPlanes > 0 && filter.inTransparencyMask == 1) {
        filter.inHiPlane =
            static_cast<std::int16_t>(filter.inLayerPlanes + filter.inTransparencyMask - 1);
        filter.outHiPlane = filter.inHiPlane;
        choice.planeCount = static_cast<std::int16_t>(filter.inHiPlane + 1);
        choice.alphaPlane = filter.inLayerPlanes;
        return true;
    }
    if ((filterCase == kFilterCaseProtectedTransparencyNoSelection ||
         filterCase == kFilterCaseProtectedTransparencyWithSelection) &&
        filter.planes > 2) {
        choice.protectedAlpha = 1;
        filter.inHiPlane =
            static_cast<std::int16_t>(filter.inLayerPlanes + filter.inTransparencyMask - 1);
        choice.planeCount = static_cast<std::int16_t>(filter.inHiPlane + 1);
        choice.alphaPlane = filter.inLayerPlanes;
        filter.outHiPlane = 2;
        return true;
    }
    if ((filterCase == kFilterCaseFlatImageNoSelection ||
         filterCase == kFilterCaseFlatImageWithSelection ||
         filterCase == kFilterCaseFloatingSelection) &&
        filter.planes > 2) {
        const std::int16_t hi = filter.imageMode == kImageModeCMYK ? 3 : 2;
        filter.outHiPlane = hi;
        filter.inHiPlane = hi;
        choice.planeCount = static_cast<std::int16_t>(hi + 1);
        return true;
    }
    if (filterCase == kFilterCaseUnsupported) {
        filter.outHiPlane = 2;
        filter.inHiPlane = 2;
        choice.planeCount = 3;
        return true;
    }
    return false;
}

// Calls advanceState; on failure empties the rectangles, reports running out
// of memory, and answers the result Start gives back.
std::int16_t Advance(FilterRecord& filter, const FilterParameterBlock& block, bool& failed) {
    const std::int16_t result = block.callAdvanceState();
    failed = result != 0;
    if (!failed) return 0;
    SetRect(&filter.inRect, 0, 0, 0, 0);
    SetRect(&filter.outRect, 0, 0, 0, 0);
    if (result == kResultMemFullErr) {
        ShowAlert(kAlertCannotComplete, nullptr);
        return kResultReported;
    }
    return result;
}

} // namespace

std::int16_t CKestrelPlugin::DoStart(void* record) {
    FailIfNil(record);
    auto& filter = *static_cast<FilterRecord*>(record);
    if (!filter.parameters) return kResultReported;
    gParameterBlock = static_cast<FilterParameterBlock*>(filter.parameters);
    FilterParameterBlock& block = *gParameterBlock;

    if (!TestHostProc(reinterpret_cast<const void*>(filter.advanceState), KestrelResourceModule(),
                      kHostVersion30))
        return kResultReported;
    if (filter.imageMode != kImageModeRGB && filter.imageMode != kImageModeCMYK)
        return kResultBadMode;
    InstallHostProcedures(block, filter);

    // A host without colour services gets the colour dialog: the trampoline
    // of an earlier host would find no procedure in this block.
    VColorPicker picker;
    picker.SetPicker(filter.colorServices ? block.callColorServices : &VColorPicker::BuiltInPicker);
    picker.SetDivisor(256);

    PlaneChoice planes;
    if (!ChoosePlanes(filter, planes)) return kResultBadMode;
    // An image wider than the full-size render's buffers hold is told
    // before anything is asked of the host or shown, not after the person
    // worked in the window.
    const std::int32_t imageWidth = filter.filterRect.right - filter.filterRect.left;
    if (imageWidth > K3DBackView::WidestImage()) {
        ShowAlertText(
            FilledString(str::kImageTooWide,
                         {std::to_string(imageWidth), std::to_string(K3DBackView::WidestImage())}),
            nullptr);
        return kResultReported;
    }

    filter.inRect = filter.filterRect;
    filter.outRect = filter.filterRect;
    bool failed = false;
    std::int16_t result = Advance(filter, block, failed);
    if (failed) return result;

    const PIRect& full = filter.filterRect;
    const auto width = static_cast<std::int16_t>(full.right - full.left);
    const auto height = static_cast<std::int16_t>(full.bottom - full.top);
    const std::int16_t factor = ComputeReductionFactor(width, height);
    block.reductionFactor = factor;

    SetRect(&filter.inRect, static_cast<std::int16_t>(full.left / factor),
            static_cast<std::int16_t>(full.top / factor),
            static_cast<std::int16_t>(full.right / factor),
            static_cast<std::int16_t>(full.bottom / factor));
    SetRect(&filter.maskRect, 0, 0, 0, 0);
    filter.inputRate = static_cast<std::int32_t>(factor) << 16;
    filter.inputPadding = kPreviewPadding;

    const auto previewWidth = static_cast<std::int16_t>(filter.inRect.right - filter.inRect.left);
    const auto previewHeight = static_cast<std::int16_t>(filter.inRect.bottom - filter.inRect.top);
    if (previewWidth <= kSmallestPreview || previewHeight <= kSmallestPreview)
        return kResultReported;

    result = Advance(filter, block, failed);
    if (failed) return result;

    gBackViewUsesHostBuffers = 1;
    BindKernelRendererBesideFilter();
    VC3DSystem system;
    SetImageParameters(&filter, planes.planeCount, planes.alphaPlane, planes.protectedAlpha,
                       previewWidth, previewHeight);
    SetImageSizes(width, height, factor != 1);
    switch (RunMainWindow(block.platformData, block.runState)) {
    case WindowOutcome::Rendered:
        return 0;
    case WindowOutcome::Interrupted:
        return kResultUserCanceled;
    default:
        return kResultReported;
    }
}
