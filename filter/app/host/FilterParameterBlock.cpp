/*
 * Lets code call the host's procedures through the parameter block that holds them.
 * InstallHostProcedures fills a block but leaves gParameterBlock alone, so a caller must also
 * point that at the block before a trampoline can reach a procedure.
 */
#include "app/host/FilterParameterBlock.h"

FilterParameterBlock* gParameterBlock = nullptr;

std::int16_t HostAdvanceState() {
    if (!gParameterBlock || !gParameterBlock->advanceState) return kTrampolineNoProcedure;
    return gParameterBlock->advanceState();
}

// There is no result to report a missing procedure with, so the event is dropped.
void HostProcessEvent(void* event) {
    if (gParameterBlock && gParameterBlock->processEvent) gParameterBlock->processEvent(event);
}

std::int16_t HostDisplayPixels(const PSPixelMap* source, const VRect* srcRect, std::int32_t dstRow,
                               std::int32_t dstCol, void* platformContext) {
    if (!gParameterBlock || !gParameterBlock->displayPixels) return kTrampolineNoProcedure;
    return gParameterBlock->displayPixels(source, srcRect, dstRow, dstCol, platformContext);
}

std::int16_t HostColorServices(ColorServicesInfo* info) {
    if (!gParameterBlock || !gParameterBlock->colorServices) return kTrampolineNoProcedure;
    return gParameterBlock->colorServices(info);
}

// Null procedures are copied as they are, since the trampolines test for them at each call.
void InstallHostProcedures(FilterParameterBlock& block, const FilterRecord& record) {
    block.advanceState = record.advanceState;
    block.processEvent = record.processEvent;
    block.displayPixels = record.displayPixels;
    block.colorServices = record.colorServices;
    block.callAdvanceState = HostAdvanceState;
    block.callProcessEvent = HostProcessEvent;
    block.callDisplayPixels = HostDisplayPixels;
    block.callColorServices = HostColorServices;
}
