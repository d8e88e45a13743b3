// The manipulators of the main view that act on the text and the camera.
// They move no scene object themselves: mouse motion in pixels becomes the
// view's text settings (always relative), which broadcast their change codes
// and rebuild the text. While a text drag runs the view builds hollow
// characters; the end of the drag builds the solid text once.
//
// A switch of a modifier key mid-drag restarts the reference point at the
// event of the switch, so the text never jumps.
//
// Without a VKestrelView under them the manipulators leave the text alone.
#pragma once

#include <cstdint>

#include "framework/K3DObjectManipulators.h"
#include "framework/K3DTranslateManipulator.h"
#include "framework/KViewManipulators.h"

class VKestrelView;

// The text tool (tool 8): a horizontal drag slides the text along its path,
// 0.125 percent a pixel, or with Control changes the letter spacing. The
// selection tool (tool 12): a press on a point light selects and moves it
// (Control in depth, Shift along a screen axis) no further than the view's
// edge; a press on the text, on the view's own path or on empty space
// slides the text as the text tool does.
class VTranslateManipulator : public K3DTranslateOnlyConstrainManipulator {
public:
    static constexpr std::int32_t kTextCursorId = 10011;

    // true: the text tool; false: the selection tool.
    explicit VTranslateManipulator(bool textMode);

    void AdjustCursor(std::int32_t) override { fCursor.Set(); }
    void MouseDown(const KToolEvent& event) override;
    void Track(const KToolEvent& event, bool* handled) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;
    void TrackTranslate(const KToolEvent& event, bool* handled) override;
    void Select(K3DObject* object) override;
    void BeginConstraint(const KToolEvent& event) override;

    bool IsTextMode() const { return fTextMode; }
    bool IsAlongPath() const { return fAlongPath; }

private:
    // The slide starts at the event point.
    void StartSlide(const KToolEvent& event);
    void MoveAlongPath(const KToolEvent& event, bool* handled);
    // Moves `point` (view pixels) to the nearest one inside the view.
    void KeepInView(WPoint& point) const;

    KCursor fCursor;
    bool fPlainMode = false;
    bool fControlMode = false;
    bool fAlongPath = false;
    bool fTextMode;
    WPoint fLastPoint{};
};

// What the rotate, scale and depth tools share over the framework
// manipulator Base: their own cursor, a press that starts the drag at its
// point with the view building hollow characters, and a release that takes
// its own motion as the last step, then builds the solid text. Each step of
// a drag reads the motion since fLastPoint.
template <class Base>
class VTextShapeManipulator : public Base {
public:
    explicit VTextShapeManipulator(std::int32_t cursorId) : fCursor(cursorId) {}

    void AdjustCursor(std::int32_t) override { fCursor.Set(); }
    void MouseDown(const KToolEvent& event) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;

protected:
    KCursor fCursor;
    WPoint fLastPoint{};
};

extern template class VTextShapeManipulator<K3DRotateManipulator>;
extern template class VTextShapeManipulator<K3DScaleManipulator>;

// The rotate tool (tool 11): a drag rotates the text (horizontal motion) or
// revolves it (vertical motion), 1.25 degrees a pixel, the smaller motion
// dropped when the larger is over ten times it; with Control the horizontal
// motion tilts it.
class VRotateManipulator : public VTextShapeManipulator<K3DRotateManipulator> {
public:
    static constexpr std::int32_t kCursorId = 10012;

    VRotateManipulator() : VTextShapeManipulator(kCursorId) {}

    void Track(const KToolEvent& event, bool* handled) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;

private:
    bool fPlainMode = false;
    bool fControlMode = false;
};

// The scale tool (tool 9): horizontal motion widens, upward motion heightens
// the text, 0.125 a pixel; with Shift both follow the larger motion.
class VScaleManipulator : public VTextShapeManipulator<K3DScaleManipulator> {
public:
    static constexpr std::int32_t kCursorId = 10013;

    VScaleManipulator() : VTextShapeManipulator(kCursorId) {}

    void Track(const KToolEvent& event, bool* handled) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;

private:
    bool fUniformMode = false;
    bool fFreeMode = false;
};

// The depth tool (tool 10): upward motion deepens the text, 0.125 a pixel.
class VScaleDepthManipulator : public VTextShapeManipulator<K3DScaleManipulator> {
public:
    static constexpr std::int32_t kCursorId = 10014;

    VScaleDepthManipulator() : VTextShapeManipulator(kCursorId) {}

    void Track(const KToolEvent& event, bool* handled) override;
};

// The camera truck (tool 3); with Control a vertical drag zooms instead:
// down widens the field of view by half a degree a pixel (25 to 175).
class VTruckManipulator : public KTruckViewManipulator {
public:
    void MouseDown(const KToolEvent& event) override;
    void Track(const KToolEvent& event, bool* handled) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;

    bool IsZooming() const { return fZoomMode; }

private:
    void ZoomModeFrom(const KToolEvent& event);

    bool fZoomMode = false;
    WPoint fLastPoint{};
};

// The application's view under a manipulator, or null.
VKestrelView* KestrelViewOf(WView* view);
