// A filter plug-in: the selectors 0 to 5 go to one handler each; the handlers
// answer 0 here and are overridden by the application's plug-in.
#pragma once

#include "app/host/VBasePlugin.h"

class CFilterPlugin : public VBasePlugin {
public:
    // Selectors 0 to 5 store their handler's result; any other value,
    // negative ones included, stores -30100 without running a handler.
    void Dispatch(std::int16_t selector, void* record, std::intptr_t* data,
                  std::int16_t* result) override;
    virtual std::int16_t DoAbout(void* aboutRecord);
    virtual std::int16_t DoParameters(void* record);
    virtual std::int16_t DoPrepare(void* record);
    virtual std::int16_t DoStart(void* record);
    virtual std::int16_t DoContinue(void* record);
    virtual std::int16_t DoFinish(void* record);
};
