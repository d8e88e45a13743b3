/*
 * Keeps one shared record of renderer entries and, when they came from a library, the handle that
 * keeps their code loaded. Loading resolves the names into a local record first, so the shared one
 * changes only once all are found.
 */
#include "framework/KernelRendererBinding.h"

#include "win32/win_modules.h"

namespace {
KernelRendererEntries gEntries;
// The library bound by path, released when the binding is replaced.
HMODULE gLibrary = nullptr;

void ReleaseLibrary() {
    if (gLibrary != nullptr) FreeLibrary(gLibrary);
    gLibrary = nullptr;
}

template <class F>
bool Resolve(HMODULE library, const char* name, F& out) {
    FARPROC entry = GetProcAddress(library, name);
    if (entry == nullptr) return false;
    // Through void (*)(), the generic function pointer type.
    out = reinterpret_cast<F>(reinterpret_cast<void (*)()>(entry));
    return true;
}
} // namespace

const KernelRendererEntries& GetKernelRendererEntries() {
    return gEntries;
}

void BindKernelRenderer(const KernelRendererEntries& entries) {
    // Overwritten before the release, so the record no longer points into the old library when
    // that is unloaded.
    gEntries = entries;
    ReleaseLibrary();
}

bool BindKernelRendererLibrary(const char* absolutePath) {
    if (absolutePath == nullptr) return false;
    HMODULE library = LoadLibraryA(absolutePath);
    if (library == nullptr) return false;
    KernelRendererEntries found;
    if (!Resolve(library, "q3_register_class", found.registerClass) ||
        !Resolve(library, "q3_unregister_class", found.unregisterClass) ||
        !Resolve(library, "Q3Corvane_BR_Initialise", found.initialise) ||
        !Resolve(library, "Q3Corvane_BR_SetTransparencyAffectsAlpha",
                 found.setTransparencyAffectsAlpha)) {
        FreeLibrary(library);
        return false;
    }
    BindKernelRenderer(found);
    // Stored only after BindKernelRenderer, which frees whatever gLibrary holds; the other order
    // would free the library just bound.
    gLibrary = library;
    return true;
}
