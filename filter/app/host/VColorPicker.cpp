// The colour picker: the host's colour services when Start found them, else
// the system colour dialog. Both see 8-bit components: a 16-bit channel is
// divided by the process-wide divisor on the way in and multiplied by it on
// the way out.
#include "framework/VColorPicker.h"

#include "win32/win_common_dialogs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int32_t kColorServicesRecordSize = 36;
constexpr std::int16_t kChooseColor = 0;
constexpr std::int16_t kRGBSpace = 0;
constexpr std::size_t kMaxPromptLength = 254;

ColorServicesProc gPicker = nullptr;
std::int32_t gDivisor = 256;
// ChooseColorA reads the custom colours from here and writes them back, so they last from one
// dialog to the next.
COLORREF gCustomColours[16] = {};

std::uint8_t LowByte(std::int16_t component) {
    // The mask undoes sign extension: a component of -1 gives 255.
    return static_cast<std::uint8_t>(component & 0xFF);
}

std::uint16_t Channel(std::int16_t component, std::int32_t divisor) {
    // Widened before multiplying. The clamp turns 300 * 256 = 76800 into 65535 and a negative
    // component into 0.
    const std::int32_t value = static_cast<std::int32_t>(component) * divisor;
    return static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
}

} // namespace

std::int16_t VColorPicker::BuiltInPicker(ColorServicesInfo* info) {
    // Another selector answers 0 and leaves the record as it was.
    if (info == nullptr || info->selector != kChooseColor) return 0;
    CHOOSECOLORA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.rgbResult = RGB(LowByte(info->colorComponents[0]), LowByte(info->colorComponents[1]),
                           LowByte(info->colorComponents[2]));
    dialog.lpCustColors = gCustomColours;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
    // Zero comes back on cancel and on error alike; the 1 makes PickColor report that nothing was
    // picked.
    if (!ChooseColorA(&dialog)) return 1;
    info->colorComponents[0] = GetRValue(dialog.rgbResult);
    info->colorComponents[1] = GetGValue(dialog.rgbResult);
    info->colorComponents[2] = GetBValue(dialog.rgbResult);
    info->colorComponents[3] = 0;
    return 0;
}

VColorPicker::VColorPicker() {
    // Fills only an empty slot, so a picker set earlier stays in force for later objects.
    if (gPicker == nullptr) gPicker = &BuiltInPicker;
}

VColorPicker::~VColorPicker() = default;

bool VColorPicker::PickColor(const VColorPicker16& current, VColorPicker16& picked,
                             const char* prompt) {
    // A counted string: the length byte replaces the prompt's first character.
    unsigned char counted[256] = {};
    // The cut keeps a NUL after the copied bytes. The prompt "xRed" ends up as length byte 3
    // followed by "Red".
    const std::size_t length = prompt == nullptr ? 0 : strnlen(prompt, kMaxPromptLength);
    if (length > 0) std::memcpy(counted, prompt, length);
    counted[0] = static_cast<unsigned char>(length > 0 ? length - 1 : 0);

    // One reading serves both directions; 1 replaces a zero or negative divisor, so the divisions
    // below cannot divide by zero.
    const std::int32_t divisor = gDivisor > 0 ? gDivisor : 1;
    ColorServicesInfo info{};
    info.infoSize = kColorServicesRecordSize;
    info.selector = kChooseColor;
    info.sourceSpace = kRGBSpace;
    info.resultSpace = kRGBSpace;
    // With divisor 256, 65535 goes in as 255 and, left unchanged, comes back as 65280: the low
    // byte is not kept.
    info.colorComponents[0] = static_cast<std::int16_t>(current.red / divisor);
    info.colorComponents[1] = static_cast<std::int16_t>(current.green / divisor);
    info.colorComponents[2] = static_cast<std::int16_t>(current.blue / divisor);
    // Points into this stack frame, so it is valid only during the call.
    info.selectorParameter = counted;

    // SetPicker may have stored null since construction.
    const ColorServicesProc picker = gPicker != nullptr ? gPicker : &BuiltInPicker;
    if (picker(&info) != 0) {
        picked = {};
        return false;
    }
    picked = {Channel(info.colorComponents[0], divisor), Channel(info.colorComponents[1], divisor),
              Channel(info.colorComponents[2], divisor)};
    return true;
}

void VColorPicker::SetPicker(Picker picker) {
    // Shared by all VColorPicker objects, and outlasts the one that set it.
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
