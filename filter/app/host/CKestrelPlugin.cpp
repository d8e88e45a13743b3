/*
 * Answers the host's filter calls for the application. DoParameters sets up a block that the
 * host's record carries from call to call and publishes it in gParameterBlock; DoPrepare checks
 * the 3D system and the memory, and DoContinue ends the run. Failures go back as result codes, and
 * a null record is refused first wherever the record is used.
 */
#include "app/host/CKestrelPlugin.h"

#include "app/host/FilterParameterBlock.h"
#include "app/host/StartSeams.h"
#include "app/window/AboutBox.h"
#include "app/window/Alerts.h"
#include "framework/FailureCodes.h"
#include "framework/QD3DPresence.h"
#include "win32/win_memory.h"

std::int16_t CKestrelPlugin::DoAbout(void* aboutRecord) {
    FailIfNil(aboutRecord);
    const auto* about = static_cast<const AboutRecord*>(aboutRecord);
    HWND owner = nullptr;
    if (about->platformData)
        owner = reinterpret_cast<HWND>(static_cast<const PlatformData*>(about->platformData)->hwnd);
    ShowAboutBox(owner, true);
    return 0;
}

std::int16_t CKestrelPlugin::DoParameters(void* record) {
    FailIfNil(record);
    auto& filter = *static_cast<FilterRecord*>(record);
    // Only the first call allocates; later ones find the block in the record. It starts zeroed
    // apart from runState.
    if (!filter.parameters) {
        void* memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(FilterParameterBlock));
        if (!memory) return kResultMemFullErr;
        static_cast<FilterParameterBlock*>(memory)->runState = kRunStateNew;
        filter.parameters = memory;
    }
    auto* block = static_cast<FilterParameterBlock*>(filter.parameters);
    // A block fresh from the allocation above becomes 1, one that has been through here before
    // becomes 2.
    block->runState = block->runState == kRunStateNew ? 1 : 2;
    block->reserved = 0;
    block->platformData = filter.platformData;
    block->imageMode = filter.imageMode;
    gParameterBlock = block;
    return 0;
}

std::int16_t CKestrelPlugin::DoPrepare(void* record) {
    FailIfNil(record);
    auto& filter = *static_cast<FilterRecord*>(record);
    if (!QD3DIsPresent() || QD3DVersion() < kMinimumQD3DVersion) return kResultUserCanceled;
    // Four bytes a pixel for the full-size render; 64-bit so that a large
    // rectangle cannot wrap into a small need.
    const std::int64_t width = filter.filterRect.right - filter.filterRect.left;
    const std::int64_t height = filter.filterRect.bottom - filter.filterRect.top;
    const std::int64_t needed = width * height * 4;
    // The limit itself is refused: 1000 x 500 pixels need 2,000,000 bytes, so maxSpace must be at
    // least 2,000,001.
    if (needed < filter.maxSpace) {
        filter.bufferSpace = static_cast<std::int32_t>(needed);
        return 0;
    }
    filter.bufferSpace = 0;
    ShowAlert(kAlertCannotComplete, nullptr);
    return kResultMemFullErr;
}

std::int16_t CKestrelPlugin::DoContinue(void* record) {
    FailIfNil(record);
    auto& filter = *static_cast<FilterRecord*>(record);
    // Empty rectangles tell the host that no more pixels are wanted, which stops further continue
    // calls.
    filter.inRect = PIRect{0, 0, 0, 0};
    filter.outRect = PIRect{0, 0, 0, 0};
    return 0;
}

std::int16_t CKestrelPlugin::DoFinish(void*) {
    return 0;
}
