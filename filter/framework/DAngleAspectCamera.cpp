/*
 * Keeps a perspective camera's angle and aspect ratio both in the QuickDraw 3D camera object and
 * in members. Setters change the object first and the members after; Restore pushes the members
 * back into the object. When window and angle both change, SetFrame has to come first, because
 * SetFieldOfView divides by the ratio stored at that moment.
 */
#include "framework/DAngleAspectCamera.h"

namespace {

constexpr float kPi = 3.1415927f;

float AspectOf(const DArea& window) {
    return window.GetHeight() > 0.0f ? window.GetWidth() / window.GetHeight() : 1.0f;
}

} // namespace

DAngleAspectCamera::DAngleAspectCamera() : DAngleAspectCamera(DArea(0.0f, 0.0f, 1.0f, 1.0f)) {}

DAngleAspectCamera::DAngleAspectCamera(const DArea& window) : fAspectRatio(AspectOf(window)) {
    const TQ3ViewAngleAspectCameraData data{fCurrent, fFieldOfView, fAspectRatio};
    Adopt(Q3ViewAngleAspectCamera_New(&data));
    fKind = 1;
}

template <class Change>
void DAngleAspectCamera::Update(Change change) {
    // Starting from the camera's current data keeps every field that the change does not touch.
    TQ3ViewAngleAspectCameraData data;
    CheckStatus(Q3ViewAngleAspectCamera_GetData(fCamera, &data));
    change(data);
    CheckStatus(Q3ViewAngleAspectCamera_SetData(fCamera, &data));
}

float DAngleAspectCamera::GetFieldOfView() {
    TQ3ViewAngleAspectCameraData data;
    CheckStatus(Q3ViewAngleAspectCamera_GetData(fCamera, &data));
    return data.fov * 180.0f / kPi;
}

void DAngleAspectCamera::SetFieldOfView(float degrees) {
    const float radians = degrees * kPi / 180.0f;
    // With a ratio of 2, 60 degrees is stored as about 0.524 radians, and GetFieldOfView then
    // returns 30.
    const float fieldOfView = fAspectRatio > 1.0f ? radians / fAspectRatio : radians;
    // Stored once the camera took it: a refused angle changes nothing.
    Update([fieldOfView](TQ3ViewAngleAspectCameraData& data) { data.fov = fieldOfView; });
    fFieldOfView = fieldOfView;
}

void DAngleAspectCamera::SetFrame(const DArea& window) {
    const float aspectRatio = AspectOf(window);
    // Stored once the camera took it: a refused frame changes nothing.
    Update(
        [aspectRatio](TQ3ViewAngleAspectCameraData& data) { data.aspectRatioXToY = aspectRatio; });
    fAspectRatio = aspectRatio;
}

void DAngleAspectCamera::Restore() {
    DCameraObject::Restore();
    // Also hands over a ratio that SetAspectRatio had only stored.
    Update([this](TQ3ViewAngleAspectCameraData& data) {
        data.fov = fFieldOfView;
        data.aspectRatioXToY = fAspectRatio;
    });
}
