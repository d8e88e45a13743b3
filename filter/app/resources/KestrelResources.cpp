// The filter's module: every resource table registered once, for the
// process, under the module name "EmberlineFilter".
#include "app/resources/KestrelResourceTables.h"
#include "app/window/KestrelStrings.h"


namespace {

// The resource table counts in UINT while a span counts in size_t, hence the explicit narrowing.
template <typename T>
UINT CountOf(std::span<const T> items) {
    return static_cast<UINT>(items.size());
}

} // namespace

HINSTANCE KestrelResourceModule() {
    // A local static is initialised once, even when several threads call together; later calls
    // return the same handle, whatever the registration gave.
    static const HINSTANCE module = [] {
        // Static because its address is handed to the registration and must not dangle after the
        // lambda returns. The pointers inside lead to constant arrays that also last for the
        // process.
        static const W32ResourceTable table = {KestrelDialogTemplates().data(),
                                               CountOf(KestrelDialogTemplates()),
                                               KestrelStringTable().data(),
                                               CountOf(KestrelStringTable()),
                                               KestrelMenus().data(),
                                               CountOf(KestrelMenus()),
                                               KestrelAcceleratorTables().data(),
                                               CountOf(KestrelAcceleratorTables()),
                                               KestrelBitmaps().data(),
                                               CountOf(KestrelBitmaps()),
                                               nullptr,
                                               0};
        return W32RegisterModule("EmberlineFilter", &table);
    }();
    return module;
}
