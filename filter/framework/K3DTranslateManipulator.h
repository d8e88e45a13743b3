// The object manipulators' base and the move tools.
//
// K3DTranslateManipulator: on a button down it picks the object under the
// mouse, fixes the working depth at the picked point, and while the mouse
// moves it translates every selected object by the mouse's motion in the
// scene at that depth. K3DTranslateOnlyManipulator is the move tool (the
// translate handles shown; a double click on an object edits its colour).
// K3DTranslateOnlyConstrainManipulator adds two modes held with modifier
// keys: Control moves the selection along the view ray (in depth), Shift
// locks the motion to the screen's horizontal or vertical, whichever the
// mouse moves more along. A key held at the press constrains the drag from
// the press; every later switch-on restarts the constraint from the event
// point.
#pragma once

#include <cstdint>

#include "framework/K3DManipulator.h"

class K3DObject;
class K3DPicker;
class K3DSelection;

class K3DTranslateManipulator : public K3DManipulator {
public:
    // Takes the picker of the 3D system, which must exist.
    K3DTranslateManipulator();

    // The base's binding, then the picker's viewer and the view's selection.
    void SetView(WView* view) override;

    // changed = true; while active, moves the selection with the mouse.
    virtual void TrackTranslate(const KToolEvent& event, bool* changed);
    // Selects what the last pick found, the object of a selected entry
    // whose widget it found (nothing clears the selection).
    virtual void SelectPicked(const KToolEvent& event);
    // The widget kind shown with the tool (DWidget kinds).
    virtual std::uint32_t GetWidgetKind() { return 0; }
    // Selects the object alone; active when the selection is not empty.
    virtual void Select(K3DObject* object);

    // Picks at the event point, fixes the working depth at the hit, and
    // takes the mouse's scene point as the last world point.
    void BeginObjectTrack(const KToolEvent& event);
    // Moves the selection by p - the last world point.
    bool TranslateSelection(const KVector3D& p);
    // Moves every selected object by a delta in the scene, last entry first.
    void TranslateSelectionBy(const KVector3D& delta);

    static K3DSelection* GetViewSelection(WView* view);

    bool IsActive() const { return fActive; }
    K3DSelection* GetSelection() const { return fSelection; }
    const KVector3D& GetLastWorldPoint() const { return fLastWorldPoint; }

protected:
    bool fActive = false;
    K3DSelection* fSelection = nullptr;
    K3DPicker* fPicker;
    KVector3D fLastWorldPoint;
};

class K3DTranslateOnlyManipulator : public K3DTranslateManipulator {
public:
    // Shows the translate handles on every selected object.
    bool Activate(WView* view) override;
    void Track(const KToolEvent& event, bool* changed) override { TrackTranslate(event, changed); }
    // Picks, edits the colour on a double click, selects.
    void MouseDown(const KToolEvent& event) override;
    std::uint32_t GetWidgetKind() override;
};

class K3DTranslateOnlyConstrainManipulator : public K3DTranslateOnlyManipulator {
public:
    void Track(const KToolEvent& event, bool* changed) override;
    void MouseDown(const KToolEvent& event) override;
    // One more step, then both modes off.
    void EndTrack(const KToolEvent& event, bool* changed) override;
    void Select(K3DObject* object) override { K3DTranslateManipulator::Select(object); }

    // Start point = current point = the event point; the constraint origin
    // is the mouse's point in view space.
    virtual void BeginConstraint(const KToolEvent& event);

    bool IsDepthMode() const { return fDepthMode; }
    bool IsScreenAxisMode() const { return fScreenAxisMode; }

private:
    void UpdateConstraints(const KToolEvent& event);
    void TrackDepth(const KToolEvent& event, bool* changed);
    void TrackScreenAxis(const KToolEvent& event, bool* changed);

    bool fDepthMode = false;
    bool fScreenAxisMode = false;
    WPoint fStartPoint{};
    WPoint fCurrentPoint{};
    KVector3D fConstraintOrigin;
};
