// The library's entry: when the filter is loaded, its resources are
// registered and their module instance is kept for every resource load.
#include "app/window/KestrelStrings.h"
#include "framework/ApplicationServices.h"

namespace {

struct ModuleEntry {
    ModuleEntry() { gFilterModuleInstance = KestrelResourceModule(); }
};

const ModuleEntry gEntry;

} // namespace
