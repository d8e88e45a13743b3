// DWidget: the pickable handle geometry drawn around a selected object (scale
// boxes, rotate rings, the outline shown while moving). A widget is a grey
// display group hung into the selected object's own group, so it is drawn in
// the object's frame; every pickable part is drawn under a pick id formed from
// the widget's pick base id, so one hit names the object and the part:
//
//   bits 0-23   the selected object's id (carried by the pick base id)
//   bits 24-27  a handle index (scale corners 0-7, rotate handles 1-6)
//   bits 28-30  a part code (1 box outline or first ring, 2 and 3 the others)
//   bit 31      set in the base id of every widget a selection entry builds
//
// A hit on scale corner 0 therefore carries the bare pick base id.
#pragma once

#include <cstdint>

#include "framework/DDisplayGroup.h"

class DWidget : public DAttributeDisplayGroup {
public:
    // The kinds through which manipulators and the selection ask for a
    // widget; 3 to 6 build nothing.
    static constexpr std::uint32_t kNone = 0;
    static constexpr std::uint32_t kScale = 1;
    static constexpr std::uint32_t kRotate = 2;
    static constexpr std::uint32_t kTranslate = 7;

    // The grey of every part without a colour of its own.
    static constexpr float kGrey = 32125.0f / 65535.0f;

    // Pick id fields added to the pick base id.
    static constexpr std::uint32_t HandleId(std::uint32_t index) { return index << 24; }
    static constexpr std::uint32_t PartId(std::uint32_t code) { return code << 28; }

    explicit DWidget(std::uint32_t pickBaseId);

    // Empties the widget, keeping its colour; every build starts with it.
    void Clear() { Empty(); }
    std::uint32_t GetPickBaseId() const { return fPickBaseId; }

    // Whether the widget is drawn in the object's scaled frame.
    virtual bool UsesObjectScale() const { return true; }
    virtual std::uint32_t GetKind() const { return kNone; }

private:
    std::uint32_t fPickBaseId;
};
