#include "app/scene/VKestrelModel.h"
#include "app/scene/VKestrelView.h"
#include "app/scene/VTextManipulators.h"
#include "framework/K3DSelection.h"

#include <algorithm>

VKestrelView* KestrelViewOf(WView* view) {
    return dynamic_cast<VKestrelView*>(view);
}

VTranslateManipulator::VTranslateManipulator(bool textMode)
    : fCursor(textMode ? kTextCursorId : 0), fTextMode(textMode) {}

void VTranslateManipulator::Select(K3DObject* object) {
    K3DTranslateManipulator::Select(object);
    if (fTextMode) {
        // The text tool never holds a selection: it slides the text.
        if (fActive && fSelection != nullptr) fSelection->Clear();
        fActive = false;
        fAlongPath = true;
        return;
    }
    const auto* model = dynamic_cast<const VKestrelModel*>(object);
    if (model != nullptr && !model->selectable && fSelection != nullptr) {
        fSelection->Clear();
        fActive = false;
    }
    fAlongPath = false;
}

void VTranslateManipulator::StartSlide(const KToolEvent& event) {
    fAlongPath = true;
    fLastPoint = event.localPoint;
    WindowToWorld(fLastWorldPoint, event.localPoint);
}

void VTranslateManipulator::TrackTranslate(const KToolEvent& event, bool* handled) {
    *handled = true;
    if (!fActive) {
        StartSlide(event);
        return;
    }
    K3DTranslateManipulator::TrackTranslate(event, handled);
}

void VTranslateManipulator::BeginConstraint(const KToolEvent& event) {
    WindowToWorld(fLastWorldPoint, event.localPoint);
    fLastPoint = event.localPoint;
    K3DTranslateOnlyConstrainManipulator::BeginConstraint(event);
}

void VTranslateManipulator::MouseDown(const KToolEvent& event) {
    K3DTranslateOnlyConstrainManipulator::MouseDown(event);
    // A press of the selection tool that selected nothing slides the text.
    if (!fTextMode && !fActive) StartSlide(event);
    if (fAlongPath) {
        if (VKestrelView* view = KestrelViewOf(fView)) view->SetHollow(true);
    }
}

void VTranslateManipulator::Track(const KToolEvent& event, bool* handled) {
    if ((event.modifiers & kModifierControl) == 0) {
        if (fControlMode) {
            fControlMode = false;
            BeginConstraint(event);
        }
        fPlainMode = true;
    } else {
        if (fPlainMode) {
            fPlainMode = false;
            BeginConstraint(event);
        }
        fControlMode = true;
    }
    if (fAlongPath) {
        MoveAlongPath(event, handled);
    } else if (fActive) {
        // A light follows the pointer only as far as the view's edge, so that
        // it stays where a press can take it again.
        KToolEvent inView = event;
        KeepInView(inView.localPoint);
        K3DTranslateOnlyConstrainManipulator::Track(inView, handled);
    }
}

void VTranslateManipulator::KeepInView(WPoint& point) const {
    constexpr int kMargin = 4;
    RECT frame{};
    if (fView == nullptr || !fView->CalcLocalFrame(frame) || frame.right <= 2 * kMargin ||
        frame.bottom <= 2 * kMargin)
        return;
    point.h = static_cast<std::int16_t>(
        std::clamp<int>(point.h, frame.left + kMargin, frame.right - 1 - kMargin));
    point.v = static_cast<std::int16_t>(
        std::clamp<int>(point.v, frame.top + kMargin, frame.bottom - 1 - kMargin));
}

void VTranslateManipulator::MoveAlongPath(const KToolEvent& event, bool* handled) {
    WindowToWorld(fLastWorldPoint, event.localPoint);
    *handled = true;
    if (KSystem::StillDown()) {
        const auto dx = static_cast<float>(event.localPoint.h - fLastPoint.h);
        if (VKestrelView* view = KestrelViewOf(fView)) {
            if (fPlainMode)
                view->SetSlide(dx, true, false);
            else if (fControlMode)
                view->SetSpacing(dx, true, false);
        }
    }
    fLastPoint = event.localPoint;
}

void VTranslateManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    // The release is the drag's last step, tracked once (the base's end
    // tracks it through Track); the modes end after it, so that step cannot
    // start them again for the next press.
    if (fActive)
        K3DTranslateOnlyConstrainManipulator::EndTrack(event, handled);
    else
        Track(event, handled);
    if (fAlongPath) {
        if (VKestrelView* view = KestrelViewOf(fView)) view->SetHollow(false);
    }
    fAlongPath = false;
    fPlainMode = false;
    fControlMode = false;
}
