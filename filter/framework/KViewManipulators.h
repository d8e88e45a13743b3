// The view manipulators: four mouse tools that move the whole scene, never
// the camera. Orbit turns it about the X and Y axes, roll about Z, pan moves
// it parallel to the view and truck towards or away from the viewer. Each
// drag step becomes a small transform concatenated into one of the view's
// adorners (K3DViewAdorner; the scene view is its own adorner), which tells
// its listeners and redraws the view; every step also reports a change, so
// the tool redraws once more.
//
// Orbit and roll measure the drag in pixels against the view's size: the
// vertical motion is divided by the width and the horizontal motion by the
// height. A view of zero width or height turns nothing and reports no
// change.
#pragma once

#include <cstdint>

#include "framework/K3DManipulator.h"

class K3DViewAdorner;

class KOrbitViewManipulator : public KManipulator {
public:
    static constexpr std::int32_t kCursorId = 10001;

    KOrbitViewManipulator() : fCursor(kCursorId) {}
    void MouseDown(const KToolEvent& event) override;
    void Track(const KToolEvent& event, bool* changed) override;
    void AdjustCursor(std::int32_t) override { fCursor.Set(); }

protected:
    // The view's size from its window rectangle, and the event point.
    void Start(const KToolEvent& event);
    // Concatenates a rotation into the orbit adorner (nothing without one).
    void TurnBy(float aboutX, float aboutY, float aboutZ);
    bool HasArea() const { return fWidth > 0.0f && fHeight > 0.0f; }

    float fHeight = 0.0f;
    float fWidth = 0.0f;
    WPoint fLast{};

private:
    KCursor fCursor;
};

class KRollViewManipulator : public KOrbitViewManipulator {
public:
    static constexpr std::int32_t kCursorId = 10002;

    KRollViewManipulator() : fCursor(kCursorId) {}
    void Track(const KToolEvent& event, bool* changed) override;
    void AdjustCursor(std::int32_t) override { fCursor.Set(); }

private:
    KCursor fCursor;
};

class KPanViewManipulator : public K3DManipulator {
public:
    static constexpr std::int32_t kCursorId = 10000;

    KPanViewManipulator() : fCursor(kCursorId) {}
    // Working depth at the camera's point of interest; the start point the
    // scene point under the mouse there.
    void MouseDown(const KToolEvent& event) override;
    void Track(const KToolEvent& event, bool* changed) override;
    void AdjustCursor(std::int32_t) override { fCursor.Set(); }

protected:
    // The plain world motion since the last step; the start point moves on.
    KVector3D StepMotion(const KToolEvent& event);
    void Move(const KVector3D& by);

    KVector3D fStart;

private:
    KCursor fCursor;
};

class KTruckViewManipulator : public KPanViewManipulator {
public:
    static constexpr std::int32_t kCursorId = 10003;

    KTruckViewManipulator() : fCursor(kCursorId) {}
    // The vertical world motion becomes motion along Z.
    void Track(const KToolEvent& event, bool* changed) override;
    void AdjustCursor(std::int32_t) override { fCursor.Set(); }

private:
    KCursor fCursor;
};
