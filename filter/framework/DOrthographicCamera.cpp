#include "framework/DOrthographicCamera.h"

DOrthographicCamera::DOrthographicCamera() {
    Construct(50.0f, 35.0f);
}

DOrthographicCamera::DOrthographicCamera(const DArea& window) {
    Construct(window.GetWidth() / 2.0f, window.GetHeight() / 2.0f);
}

void DOrthographicCamera::Construct(float halfWidth, float halfHeight) {
    frame = {current, -halfWidth, halfHeight, halfWidth, -halfHeight};
    Adopt(Q3OrthographicCamera_New(&frame));
    kind = 2;
}

void DOrthographicCamera::ApplyZoom() {
    TQ3OrthographicCameraData data;
    CheckStatus(Q3OrthographicCamera_GetData(camera, &data));
    data.left = frame.left * zoomX;
    data.right = frame.right * zoomX;
    data.top = frame.top * zoomY;
    data.bottom = frame.bottom * zoomY;
    CheckStatus(Q3OrthographicCamera_SetData(camera, &data));
}

void DOrthographicCamera::SetFrame(const DArea& window) {
    CheckStatus(Q3OrthographicCamera_GetData(camera, &frame));
    const float halfWidth = window.GetWidth() / 2.0f;
    const float halfHeight = window.GetHeight() / 2.0f;
    frame.left = -halfWidth;
    frame.top = halfHeight;
    frame.right = halfWidth;
    frame.bottom = -halfHeight;
    CheckStatus(Q3OrthographicCamera_SetData(camera, &frame));
    ApplyZoom();
}

void DOrthographicCamera::Scale(const KVector3D& factors) {
    ScaleZoom(factors.x, factors.y);
}

void DOrthographicCamera::ScaleZoom(float sx, float sy) {
    if (sx != 0.0f) zoomX /= sx;
    if (sy != 0.0f) zoomY /= sy;
    ApplyZoom();
}

void DOrthographicCamera::SetZoom(float sx, float sy) {
    if (sx != 0.0f) zoomX = 1.0f / sx;
    if (sy != 0.0f) zoomY = 1.0f / sy;
    ApplyZoom();
}

void DOrthographicCamera::FitZoom(float width, float height) {
    SetZoom((frame.right - frame.left) / width, (frame.top - frame.bottom) / height);
}

void DOrthographicCamera::Translate(KMatrix4x4 m) {
    m.m[3][0] *= zoomX;
    m.m[3][1] *= zoomY;
    DCameraObject::Translate(m);
}

void DOrthographicCamera::Save() {
    savedZoomX = zoomX;
    savedZoomY = zoomY;
    DCameraObject::Save();
}

void DOrthographicCamera::Restore() {
    zoomX = savedZoomX;
    zoomY = savedZoomY;
    ApplyZoom();
    DCameraObject::Restore();
}

void DOrthographicCamera::GetFrame(float& left, float& top, float& right, float& bottom) const {
    left = frame.left;
    top = frame.top;
    right = frame.right;
    bottom = frame.bottom;
}

void DOrthographicCamera::GetZoom(float& x, float& y) const {
    x = zoomX;
    y = zoomY;
}
