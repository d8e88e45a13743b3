/*
 * Defines VColorPicker's members over ColorPickerDouble's static state, so PickColor answers at
 * once without a dialog.
 */
#include "ColorPickerDouble.h"

VColorPicker::VColorPicker() = default;
VColorPicker::~VColorPicker() = default;

bool VColorPicker::PickColor(const VColorPicker16& current, VColorPicker16& picked,
                             const char* prompt) {
    ++ColorPickerDouble::requests;
    ColorPickerDouble::prompt = prompt;
    ColorPickerDouble::shown = current;
    // Cancelling still overwrites picked, with a value-initialised colour.
    picked = ColorPickerDouble::picks ? ColorPickerDouble::answer : VColorPicker16{};
    return ColorPickerDouble::picks;
}
