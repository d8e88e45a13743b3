// A user's hand on a fixture's view: modifier keys held as the window
// procedure passes them (the key state's high byte set while held), presses,
// drags and releases at window points, and the manipulator behind a tool.
// Fixture derives from ViewInput<Fixture>, provides view() and names
// ViewInput<Fixture> a friend.
#pragma once

#include <cstdint>

#include "framework/VC3DView.h"

template <class Fixture>
class ViewInput {
public:
    void Hold(std::uint16_t modifiers) {
        VC3DView& v = InputView();
        v.SetModifier(kModifierControl, (modifiers & kModifierControl) ? -32768 : 0);
        v.SetModifier(kModifierShift, (modifiers & kModifierShift) ? -32768 : 0);
        v.SetModifier(kModifierAlt, (modifiers & kModifierAlt) ? -32768 : 0);
    }
    void Down(WPoint p) { InputView().MouseDown(p.h, p.v); }
    void Drag(WPoint p) { InputView().MouseDrag(p.h, p.v); }
    void Up(WPoint p) { InputView().MouseUp(p.h, p.v); }
    void Click(WPoint p) {
        Down(p);
        Up(p);
    }
    static WPoint Offset(WPoint p, int dh, int dv) {
        return WPoint{static_cast<std::int16_t>(p.v + dv), static_cast<std::int16_t>(p.h + dh)};
    }

    template <class Manipulator>
    Manipulator& ManipulatorOf(std::int16_t tool) {
        return dynamic_cast<Manipulator&>(*InputView().GetToolAt(tool)->GetManipulator());
    }

private:
    VC3DView& InputView() { return static_cast<Fixture&>(*this).view(); }
};
