#include "framework/DAngleAspectCamera.h"

namespace {

constexpr float kPi = 3.1415927f;

float AspectOf(const DArea& window) {
    return window.GetHeight() > 0.0f ? window.GetWidth() / window.GetHeight() : 1.0f;
}

}  // namespace

DAngleAspectCamera::DAngleAspectCamera() : DAngleAspectCamera(DArea(0.0f, 0.0f, 1.0f, 1.0f)) {}

DAngleAspectCamera::DAngleAspectCamera(const DArea& window) : aspectRatio(AspectOf(window)) {
    const TQ3ViewAngleAspectCameraData data{current, fieldOfView, aspectRatio};
    Adopt(Q3ViewAngleAspectCamera_New(&data));
    kind = 1;
}

template <class Change>
void DAngleAspectCamera::Update(Change change) {
    TQ3ViewAngleAspectCameraData data;
    CheckStatus(Q3ViewAngleAspectCamera_GetData(camera, &data));
    change(data);
    CheckStatus(Q3ViewAngleAspectCamera_SetData(camera, &data));
}

float DAngleAspectCamera::GetFieldOfView() {
    TQ3ViewAngleAspectCameraData data;
    CheckStatus(Q3ViewAngleAspectCamera_GetData(camera, &data));
    return data.fov * 180.0f / kPi;
}

void DAngleAspectCamera::SetFieldOfView(float degrees) {
    const float radians = degrees * kPi / 180.0f;
    fieldOfView = aspectRatio > 1.0f ? radians / aspectRatio : radians;
    Update([this](TQ3ViewAngleAspectCameraData& data) { data.fov = fieldOfView; });
}

void DAngleAspectCamera::SetFrame(const DArea& window) {
    aspectRatio = AspectOf(window);
    Update([this](TQ3ViewAngleAspectCameraData& data) { data.aspectRatioXToY = aspectRatio; });
}

void DAngleAspectCamera::Restore() {
    DCameraObject::Restore();
    Update([this](TQ3ViewAngleAspectCameraData& data) {
        data.fov = fieldOfView;
        data.aspectRatioXToY = aspectRatio;
    });
}
