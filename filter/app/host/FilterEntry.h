// The filter's exported entry and the guard it runs the plug-in object in.
#pragma once

#include "app/host/VBasePlugin.h"

#include <cstdint>

#define EF_EXPORT extern "C" __attribute__((visibility("default")))

// Dispatches the selector to the plug-in; any exception becomes result -1.
void RunGuarded(VBasePlugin& plugin, std::int16_t selector, void* record, std::intptr_t* data,
                std::int16_t* result);

// The host calls it once per selector with its filter record (the about
// record for selector 0); the data pointer is not used.
EF_EXPORT void ENTRYPOINT(std::int16_t selector, void* record, std::intptr_t* data,
                          std::int16_t* result);

// The property list by which a host finds and classifies the filter.
EF_EXPORT const std::uint8_t* PluginPropertyList(std::uint32_t* size);
