// The application's plug-in object, built on the stack for each host call.
// Start (StartSelector.cpp) does the work; the other selectors keep the
// parameter block, check memory and end the host's data requests.
#pragma once

#include "app/host/CFilterPlugin.h"

class CKestrelPlugin : public CFilterPlugin {
public:
    std::int16_t DoAbout(void* aboutRecord) override;
    std::int16_t DoParameters(void* record) override;
    std::int16_t DoPrepare(void* record) override;
    std::int16_t DoStart(void* record) override;
    std::int16_t DoContinue(void* record) override;
    std::int16_t DoFinish(void* record) override;
};

// The message of alert 16012, shown when the image does not fit the host's
// memory or the host runs out of it.
inline constexpr int kAlertCannotComplete = 16012;

// The oldest 3D system version the filter runs on.
inline constexpr std::uint32_t kMinimumQD3DVersion = 0x10500;
