// VColorPicker: the colour picker of the application, made on the stack for
// one request. Declared here, defined by the application (tests link a double
// of their own): its constructor installs the filter's own colour dialog when
// the host offers no colour service.
#pragma once

#include <cstdint>

struct VColorPicker16 {
    std::uint16_t red;
    std::uint16_t green;
    std::uint16_t blue;
};

class VColorPicker {
public:
    VColorPicker();
    ~VColorPicker();
    VColorPicker(const VColorPicker&) = delete;
    VColorPicker& operator=(const VColorPicker&) = delete;

    // Shows the picker with the prompt and the current colour. True when the
    // user picked a colour, which is written to picked; false when the user
    // cancelled, with picked set to zero.
    bool PickColor(const VColorPicker16& current, VColorPicker16& picked, const char* prompt);
};
