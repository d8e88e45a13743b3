#include "app/host/StartSeams.h"

#include "win32/win_dialogs.h"

#include <string>

namespace {
ColorServicesProc gPicker = nullptr;
std::int32_t gDivisor = 256;
} // namespace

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

// Set by the library's entry when the filter is loaded (ModuleEntry.cpp).
HINSTANCE gFilterModuleInstance = nullptr;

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
