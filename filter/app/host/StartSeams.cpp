/*
 * Holds the back view's buffer switch and turns a missing host procedure into a modal warning plus
 * a false answer.
 */
#include "app/host/StartSeams.h"

#include "win32/win_dialogs.h"

#include <string>

std::uint8_t gBackViewUsesHostBuffers = 0;

// Set by the library's entry when the filter is loaded (ModuleEntry.cpp).
HINSTANCE gFilterModuleInstance = nullptr;

bool TestHostProc(const void* procedure, const char* requiredVersion) {
    if (procedure) return true;
    std::string text =
        "This host does not offer a service that Quintara 3D EmberlineFilter needs: ";
    text += "it needs a host of version ";
    // Read only when the procedure is missing; it must not be null then.
    text += requiredVersion;
    text += " or later.";
    MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    return false;
}
