// The plug-in object's root: one operation, the selector dispatch.
#pragma once

#include <cstdint>

class VBasePlugin {
public:
    virtual ~VBasePlugin() = default;
    virtual void Dispatch(std::int16_t selector, void* record, std::intptr_t* data,
                          std::int16_t* result) = 0;
};
