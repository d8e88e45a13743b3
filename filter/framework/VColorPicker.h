// VColorPicker: the colour picker of the application, made on the stack for
// one request. Declared here because the framework's selection entries ask it
// for a light's colour; defined by the application (tests link a double).
//
// The picker procedure is process-wide: the Start selector installs the
// host's colour services (with their divisor) when the host offers them and
// the system colour dialog otherwise; a picker made before any Start installs
// the colour dialog.
#pragma once

#include <cstdint>

#include "host/filter_record.h"

// Three 16-bit channels, 0 to 65535.
struct VColorPicker16 {
    std::uint16_t red;
    std::uint16_t green;
    std::uint16_t blue;
};

class VColorPicker {
public:
    using Picker = ColorServicesProc;

    VColorPicker();
    ~VColorPicker();
    VColorPicker(const VColorPicker&) = delete;
    VColorPicker& operator=(const VColorPicker&) = delete;

    // Shows the picker with the prompt and the current colour. True when the
    // user picked a colour, which is written to picked; false when the user
    // cancelled, with picked set to zero.
    bool PickColor(const VColorPicker16& current, VColorPicker16& picked, const char* prompt);

    // Both set the process-wide picker state.
    void SetPicker(Picker picker);
    void SetDivisor(std::int32_t divisor);
    static Picker GetPicker();
    static std::int32_t GetDivisor();

    // The system colour dialog as a picker procedure: opens on the record's
    // components (low 8 bits each) with the process's 16 custom colours and
    // answers 0 with the chosen colour, 1 when cancelled.
    static std::int16_t BuiltInPicker(ColorServicesInfo* info);
};
