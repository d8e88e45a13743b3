// The rotate, scale and depth tools of the text. Each press picks (for the
// working depth) and turns hollow building on; each drag step hands the
// motion since the last step to the view's settings; the release builds the
// solid text.
#include <cstdlib>

#include "app/scene/VKestrelView.h"
#include "app/scene/VTextManipulators.h"

namespace {

// Multiplies the relative step of the rotations (0.0625 a unit) up to 1.25
// degrees a pixel.
constexpr float kRotationGain = 20.0f;

// Drops the smaller component when the larger is more than ten times it.
void LockToAxis(float& a, float& b) {
    if (std::abs(b) * 10.0f < std::abs(a))
        b = 0.0f;
    else if (std::abs(a) * 10.0f < std::abs(b))
        a = 0.0f;
}

// The mode of a modifier key: held or not. A switch restarts the reference
// point at the event, so the text does not jump.
void TrackModifier(const KToolEvent& event, std::uint16_t key, bool& upMode, bool& downMode,
                   WPoint& lastPoint) {
    if ((event.modifiers & key) == 0) {
        if (downMode) {
            downMode = false;
            lastPoint = event.localPoint;
        }
        upMode = true;
    } else {
        if (upMode) {
            upMode = false;
            lastPoint = event.localPoint;
        }
        downMode = true;
    }
}

void SetViewHollow(WView* view, bool hollow) {
    if (VKestrelView* kestrel = KestrelViewOf(view)) kestrel->SetHollow(hollow);
}

} // namespace

// --- What the three share --------------------------------------------------

template <class Base>
void VTextShapeManipulator<Base>::MouseDown(const KToolEvent& event) {
    this->BeginObjectTrack(event);
    this->fActive = false;
    fLastPoint = event.localPoint;
    SetViewHollow(this->fView, true);
}

template <class Base>
void VTextShapeManipulator<Base>::EndTrack(const KToolEvent& event, bool* handled) {
    // The release is the drag's last step: its motion counts too.
    this->Track(event, handled);
    SetViewHollow(this->fView, false);
}

template class VTextShapeManipulator<K3DRotateManipulator>;
template class VTextShapeManipulator<K3DScaleManipulator>;

// --- Rotate ------------------------------------------------------------------

void VRotateManipulator::Track(const KToolEvent& event, bool* handled) {
    TrackModifier(event, kModifierControl, fPlainMode, fControlMode, fLastPoint);
    if (!fPlainMode && !fControlMode) return;
    float a = static_cast<float>(event.localPoint.h - fLastPoint.h);
    float b = static_cast<float>(fLastPoint.v - event.localPoint.v);
    if (KSystem::StillDown()) {
        *handled = true;
        VKestrelView* view = KestrelViewOf(fView);
        if (fPlainMode) {
            LockToAxis(a, b);
            a *= kRotationGain;
            b *= kRotationGain;
            if (view != nullptr) {
                view->SetRotate(a, false, false);
                view->SetRevolve(-b, true, false);
            }
        } else if (view != nullptr) {
            view->SetTilt(-a * kRotationGain, true, false);
        }
    }
    fLastPoint = event.localPoint;
}

void VRotateManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    VTextShapeManipulator::EndTrack(event, handled);
    fPlainMode = false;
    fControlMode = false;
}

// --- Scale -------------------------------------------------------------------

void VScaleManipulator::Track(const KToolEvent& event, bool* handled) {
    TrackModifier(event, kModifierShift, fFreeMode, fUniformMode, fLastPoint);
    if (!fFreeMode && !fUniformMode) return;
    float a = static_cast<float>(event.localPoint.h - fLastPoint.h);
    float b = static_cast<float>(fLastPoint.v - event.localPoint.v);
    const float m = std::abs(b) < std::abs(a) ? a : b;
    if (KSystem::StillDown()) {
        *handled = true;
        LockToAxis(a, b);
        if (VKestrelView* view = KestrelViewOf(fView)) {
            if (fUniformMode) {
                view->SetWidth(m, false, false);
                view->SetHeight(m, true, false);
            } else {
                view->SetWidth(a, false, false);
                view->SetHeight(b, true, false);
            }
        }
    }
    fLastPoint = event.localPoint;
}

void VScaleManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    VTextShapeManipulator::EndTrack(event, handled);
    fUniformMode = false;
    fFreeMode = false;
}

// --- Depth -------------------------------------------------------------------

void VScaleDepthManipulator::Track(const KToolEvent& event, bool* handled) {
    const auto dy = static_cast<float>(event.localPoint.v - fLastPoint.v);
    fLastPoint = event.localPoint;
    if (!KSystem::StillDown()) return;
    *handled = true;
    if (VKestrelView* view = KestrelViewOf(fView)) view->SetDepth(-dy, true, false);
}
