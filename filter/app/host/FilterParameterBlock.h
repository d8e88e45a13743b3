// The filter's parameter block and the trampolines to the host's procedures.
//
// The block lives in the host's `parameters` handle, so it outlives the plug-in
// object between selectors. Start copies the host's four procedures into it;
// the trampolines call whatever the block that gParameterBlock addresses
// holds, so code that outlives one host call never keeps a host procedure of
// its own. A trampoline whose procedure is missing answers
// kTrampolineNoProcedure instead of calling null.
#pragma once

#include "host/filter_record.h"

#include <cstdint>

struct FilterParameterBlock {
    std::int16_t runState; // 0xFFFF new, 1 first Parameters, 2 later, 0 after a run
    std::uint16_t reserved;
    void* platformData; // the record's PlatformData
    std::int16_t imageMode;
    std::int16_t reductionFactor;
    AdvanceStateProc callAdvanceState;
    AdvanceStateProc advanceState;
    ProcessEventProc callProcessEvent;
    ProcessEventProc processEvent;
    DisplayPixelsProc callDisplayPixels;
    DisplayPixelsProc displayPixels;
    ColorServicesProc callColorServices;
    ColorServicesProc colorServices;
};

inline constexpr std::int16_t kRunStateNew = -1; // 0xFFFF
inline constexpr std::int16_t kTrampolineNoProcedure = kResultParamErr;

extern FilterParameterBlock* gParameterBlock;

std::int16_t HostAdvanceState();
void HostProcessEvent(void* event);
std::int16_t HostDisplayPixels(const PSPixelMap* source, const VRect* srcRect, std::int32_t dstRow,
                               std::int32_t dstCol, void* platformContext);
std::int16_t HostColorServices(ColorServicesInfo* info);

// Copies the record's four procedures into the block and installs the
// trampolines beside them.
void InstallHostProcedures(FilterParameterBlock& block, const FilterRecord& record);
