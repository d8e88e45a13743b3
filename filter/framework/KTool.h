// Tools: how mouse input on a 3D view reaches what changes the scene. A tool
// pairs one manipulator (owned) with an optional tool option (owned; no tool
// of the filter has one) and redraws the view when the manipulator reports a
// change. A manipulator interprets the drag: it is bound to the view at each
// button down and let go of it once the button-up is handled, so nothing of
// a finished drag is tracked again; Track reports changes during the drag
// and EndTrack (Track, unless overridden) at button up. The cursor over a view
// is the window's arrow: KCursor keeps nothing.
#pragma once

#include <cstdint>

#include "framework/WPoint.h"

class WView;

// Built afresh for every mouse call. point and local point are both the
// window point (v = y, h = x); manipulators read the local point.
struct KToolEvent {
    WPoint point;
    WPoint localPoint;
    // 1 Ctrl, 2 Shift, 4 Alt.
    std::uint16_t modifiers = 0;
};

inline constexpr std::uint16_t kModifierControl = 1;
inline constexpr std::uint16_t kModifierShift = 2;
inline constexpr std::uint16_t kModifierAlt = 4;

class KCursor {
public:
    explicit KCursor(std::int32_t) {}
    void Set() {}
};

class KSystem {
public:
    // The button is taken as still down, so a drag step always proceeds.
    static bool StillDown() { return true; }
};

class KManipulator {
public:
    KManipulator() = default;
    virtual ~KManipulator() = default;
    KManipulator(const KManipulator&) = delete;
    KManipulator& operator=(const KManipulator&) = delete;

    // Whether the button-up changed the scene: EndTrack decides when a view
    // is bound, else false.
    virtual bool MouseUp(const KToolEvent& event);
    // Whether the manipulator agrees to become active / to be replaced.
    virtual bool Activate(WView*) { return true; }
    virtual bool Deactivate(WView*) { return true; }
    virtual void Track(const KToolEvent&, bool* /*changed*/) {}
    virtual bool IsEnabled() { return true; }
    virtual void SetView(WView*) {}
    virtual void AdjustCursor(std::int32_t) {}
    virtual void MouseDown(const KToolEvent& event) = 0;
    virtual void EndTrack(const KToolEvent& event, bool* changed) { Track(event, changed); }

    // Binds the view, then MouseDown.
    void BeginTrack(const KToolEvent& event, WView* view);
    // Lets go of the view: the drag is over.
    void FinishTrack() { fView = nullptr; }
    // false without a bound view, else what Track reports.
    bool ContinueTrack(const KToolEvent& event);
    void CallAdjustCursor(std::int32_t argument) { AdjustCursor(argument); }

    WView* GetTrackedView() const { return fView; }

protected:
    WView* fView = nullptr;
};

class KToolOption {
public:
    KToolOption() = default;
    virtual ~KToolOption() = default;
    KToolOption(const KToolOption&) = delete;
    KToolOption& operator=(const KToolOption&) = delete;

    virtual void SetManipulator(KManipulator*) {}
    virtual void Activate() {}
};

class KTool {
public:
    // Takes ownership of both; the option, when given, learns the manipulator.
    KTool(KManipulator* manipulator, KToolOption* option);
    virtual ~KTool();
    KTool(const KTool&) = delete;
    KTool& operator=(const KTool&) = delete;

    virtual void Hook(std::int32_t, void*) {}
    // The manipulator's answers; true without a manipulator.
    virtual bool Activate(WView* context);
    virtual bool Deactivate(WView* context);

    void MouseDown(const KToolEvent& event, WView* view);
    // Redraws the view once when the manipulator reports a change.
    void MouseDrag(const KToolEvent& event, WView* view);
    // The manipulator's button-up, after which it lets go of the view.
    void MouseUp(const KToolEvent& event, WView* view);

    KManipulator* GetManipulator() const { return fManipulator; }
    KToolOption* GetOption() const { return fOption; }

private:
    KManipulator* fManipulator;
    KToolOption* fOption;
};
