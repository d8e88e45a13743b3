// The library's entry: when the filter is loaded, its resources are
// registered and their module instance is kept for every resource load;
// when it is unloaded, the registration goes with the tables it points to.
#include "app/window/KestrelStrings.h"
#include "framework/ApplicationServices.h"

namespace {

struct ModuleEntry {
    ModuleEntry() { gFilterModuleInstance = KestrelResourceModule(); }
    ~ModuleEntry() {
        if (gFilterModuleInstance) W32UnregisterModule(gFilterModuleInstance);
        gFilterModuleInstance = nullptr;
    }
    ModuleEntry(const ModuleEntry&) = delete;
    ModuleEntry& operator=(const ModuleEntry&) = delete;
};

const ModuleEntry gEntry;

} // namespace
