#include "app/host/StartSeams.h"

#include "win32/win_dialogs.h"

#include <string>

bool RunMainWindow(void*, std::int16_t) {
    return true;
}

std::uint8_t gBackViewUsesHostBuffers = 0;

// Kept by the library's entry when the filter is loaded; no resources are
// registered under it yet.
HINSTANCE gFilterModuleInstance = nullptr;

const char* AlertText(int stringId) {
    switch (stringId) {
    case 16012:
        return "Quintara 3D EmberlineFilter can't complete your request.  Try relaunching "
               "your application.";
    case 18008:
        return "Emberline Alert";
    default:
        return "";
    }
}

bool TestHostProc(const void* procedure, const char* requiredVersion) {
    if (procedure) return true;
    std::string text =
        "This host does not offer a service that Quintara 3D EmberlineFilter needs: ";
    text += "it needs a host of version ";
    text += requiredVersion;
    text += " or later.";
    MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

int ShowAlert(int stringId, HWND owner) {
    return MessageBoxA(owner, AlertText(stringId), AlertText(18008),
                       MB_OK | MB_TASKMODAL | MB_ICONHAND);
}

bool ShowAboutBox(HWND owner, bool) {
    return MessageBoxA(owner, "Quintara 3D EmberlineFilter 4.0: photorealistic 3D text.",
                       "About EmberlineFilter", MB_OK) == IDOK;
}
