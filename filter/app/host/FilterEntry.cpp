/*
 * Builds a fresh plug-in object for each host call and dispatches the selector inside a catch-all,
 * so that no C++ exception unwinds into the host.
 */
#include "app/host/FilterEntry.h"

#include "app/host/CKestrelPlugin.h"
#include "host/filter_record.h"

void RunGuarded(VBasePlugin& plugin, std::int16_t selector, void* record, std::intptr_t* data,
                std::int16_t* result) {
    try {
        plugin.Dispatch(selector, record, data, result);
    } catch (...) {
        if (result) *result = kResultException;
    }
}

void ENTRYPOINT(std::int16_t selector, void* record, std::intptr_t* data, std::int16_t* result) {
    CKestrelPlugin plugin;
    RunGuarded(plugin, selector, record, data, result);
}
