#include "app/host/StartSeams.h"

#include "win32/win_dialogs.h"

#include <string>

namespace {
ColorServicesProc gPicker = nullptr;
std::int32_t gDivisor = 256;
} // namespace

bool RunMainWindow(void*, std::int16_t) {
    return true;
}

VColorPicker::VColorPicker() = default;
VColorPicker::~VColorPicker() = default;
bool VColorPicker::PickColor(const VColorPicker16&, VColorPicker16& picked, const char*) {
    picked = {};
    return false;
}
void VColorPicker::SetPicker(Picker picker) {
    gPicker = picker;
}
void VColorPicker::SetDivisor(std::int32_t divisor) {
    gDivisor = divisor;
}
VColorPicker::Picker VColorPicker::GetPicker() {
    return gPicker;
}
std::int32_t VColorPicker::GetDivisor() {
    return gDivisor;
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

int ShowAlert(int stringId, HWND owner) {
    return MessageBoxA(owner, AlertText(stringId), AlertText(18008),
                       MB_OK | MB_TASKMODAL | MB_ICONHAND);
}

bool ShowAboutBox(HWND owner, bool) {
    return MessageBoxA(owner, "Quintara 3D EmberlineFilter 4.0: photorealistic 3D text.",
                       "About EmberlineFilter", MB_OK) == IDOK;
}
