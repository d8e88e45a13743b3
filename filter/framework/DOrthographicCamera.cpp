#include "framework/DOrthographicCamera.h"

DOrthographicCamera::DOrthographicCamera() {
    Construct(50.0f, 35.0f);
}

DOrthographicCamera::DOrthographicCamera(const DArea& window) {
    Construct(window.GetWidth() / 2.0f, window.GetHeight() / 2.0f);
}

void DOrthographicCamera::Construct(float halfWidth, float halfHeight) {
    fFrame = {fCurrent, -halfWidth, halfHeight, halfWidth, -halfHeight};
    Adopt(Q3OrthographicCamera_New(&fFrame));
    fKind = 2;
}

void DOrthographicCamera::ApplyZoom() {
    TQ3OrthographicCameraData data;
    CheckStatus(Q3OrthographicCamera_GetData(fCamera, &data));
    data.left = fFrame.left * fZoomX;
    data.right = fFrame.right * fZoomX;
    data.top = fFrame.top * fZoomY;
    data.bottom = fFrame.bottom * fZoomY;
    CheckStatus(Q3OrthographicCamera_SetData(fCamera, &data));
}

void DOrthographicCamera::SetFrame(const DArea& window) {
    CheckStatus(Q3OrthographicCamera_GetData(fCamera, &fFrame));
    const float halfWidth = window.GetWidth() / 2.0f;
    const float halfHeight = window.GetHeight() / 2.0f;
    fFrame.left = -halfWidth;
    fFrame.top = halfHeight;
    fFrame.right = halfWidth;
    fFrame.bottom = -halfHeight;
    CheckStatus(Q3OrthographicCamera_SetData(fCamera, &fFrame));
    ApplyZoom();
}

void DOrthographicCamera::Scale(const KVector3D& factors) {
    ScaleZoom(factors.x, factors.y);
}

void DOrthographicCamera::ScaleZoom(float sx, float sy) {
    if (sx != 0.0f) fZoomX /= sx;
    if (sy != 0.0f) fZoomY /= sy;
    ApplyZoom();
}

void DOrthographicCamera::SetZoom(float sx, float sy) {
    if (sx != 0.0f) fZoomX = 1.0f / sx;
    if (sy != 0.0f) fZoomY = 1.0f / sy;
    ApplyZoom();
}

void DOrthographicCamera::FitZoom(float width, float height) {
    SetZoom((fFrame.right - fFrame.left) / width, (fFrame.top - fFrame.bottom) / height);
}

void DOrthographicCamera::Translate(KMatrix4x4 m) {
    m.m[3][0] *= fZoomX;
    m.m[3][1] *= fZoomY;
    DCameraObject::Translate(m);
}

void DOrthographicCamera::Save() {
    fSavedZoomX = fZoomX;
    fSavedZoomY = fZoomY;
    DCameraObject::Save();
}

void DOrthographicCamera::Restore() {
    fZoomX = fSavedZoomX;
    fZoomY = fSavedZoomY;
    ApplyZoom();
    DCameraObject::Restore();
}

void DOrthographicCamera::GetFrame(float& left, float& top, float& right, float& bottom) const {
    left = fFrame.left;
    top = fFrame.top;
    right = fFrame.right;
    bottom = fFrame.bottom;
}

void DOrthographicCamera::GetZoom(float& x, float& y) const {
    x = fZoomX;
    y = fZoomY;
}
