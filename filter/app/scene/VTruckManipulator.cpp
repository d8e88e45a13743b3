#include "app/scene/VKestrelView.h"
#include "app/scene/VTextManipulators.h"

void VTruckManipulator::ZoomModeFrom(const KToolEvent& event) {
    if ((event.modifiers & kModifierControl) == 0) {
        // Back to trucking: the truck's reference restarts here, so the
        // zoom's motion does not truck the camera afterwards.
        if (fZoomMode) KTruckViewManipulator::MouseDown(event);
        fZoomMode = false;
    } else if (!fZoomMode) {
        fLastPoint = event.localPoint;
        fZoomMode = true;
    }
}

void VTruckManipulator::MouseDown(const KToolEvent& event) {
    KTruckViewManipulator::MouseDown(event);
    // Each drag is measured from its own press, whatever mode the last one
    // ended in.
    fZoomMode = false;
    ZoomModeFrom(event);
}

void VTruckManipulator::Track(const KToolEvent& event, bool* handled) {
    ZoomModeFrom(event);
    if (!fZoomMode) {
        KTruckViewManipulator::Track(event, handled);
        return;
    }
    if (!KSystem::StillDown()) return;
    *handled = true;
    const auto dy = static_cast<float>(event.localPoint.v - fLastPoint.v);
    if (VKestrelView* view = KestrelViewOf(fView)) view->SetFieldOfView(-dy, false, true);
    fLastPoint = event.localPoint;
}

void VTruckManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    // The release is the drag's last step (the base tracks it); the mode
    // ends after it, so that step cannot start a new one.
    KTruckViewManipulator::EndTrack(event, handled);
    fZoomMode = false;
}
