/*
 * Keeps an unzoomed frame and two zoom factors, and writes their product to the camera. Scale,
 * ScaleZoom, SetZoom and FitZoom all end in ChangeZoom, which stores factors only after the camera
 * accepts them. A smaller factor shows less of the scene, so things look larger.
 */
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
    ApplyZoom(fFrame, fZoomX, fZoomY);
}

void DOrthographicCamera::ApplyZoom(const TQ3OrthographicCameraData& frame, float zoomX,
                                    float zoomY) {
    TQ3OrthographicCameraData data;
    // The current data is read first so that only the four edges change and the rest of the
    // camera's settings survive.
    CheckStatus(Q3OrthographicCamera_GetData(fCamera, &data));
    // With right at 50 and zoom 0.5 the camera's right edge is 25.
    data.left = frame.left * zoomX;
    data.right = frame.right * zoomX;
    data.top = frame.top * zoomY;
    data.bottom = frame.bottom * zoomY;
    CheckStatus(Q3OrthographicCamera_SetData(fCamera, &data));
}

void DOrthographicCamera::ChangeZoom(float zoomX, float zoomY) {
    // Stored once the camera took them: refused zooms change nothing.
    ApplyZoom(fFrame, zoomX, zoomY);
    fZoomX = zoomX;
    fZoomY = zoomY;
}

void DOrthographicCamera::SetFrame(const DArea& window) {
    TQ3OrthographicCameraData before;
    CheckStatus(Q3OrthographicCamera_GetData(fCamera, &before));
    TQ3OrthographicCameraData frame = before;
    const float halfWidth = window.GetWidth() / 2.0f;
    const float halfHeight = window.GetHeight() / 2.0f;
    frame.left = -halfWidth;
    frame.top = halfHeight;
    frame.right = halfWidth;
    frame.bottom = -halfHeight;
    CheckStatus(Q3OrthographicCamera_SetData(fCamera, &frame));
    // ApplyZoom gets the new frame as an argument because fFrame must keep the old one until both
    // writes succeed.
    try {
        ApplyZoom(frame, fZoomX, fZoomY);
    } catch (...) {
        // The camera goes back to what it showed: a refused frame changes
        // nothing.
        Q3OrthographicCamera_SetData(fCamera, &before);
        throw;
    }
    fFrame = frame;
}

void DOrthographicCamera::Scale(const KVector3D& factors) {
    ScaleZoom(factors.x, factors.y);
}

void DOrthographicCamera::ScaleZoom(float sx, float sy) {
    // Relative to the current zoom: from 0.5, a factor of 2 gives 0.25.
    ChangeZoom(sx != 0.0f ? fZoomX / sx : fZoomX, sy != 0.0f ? fZoomY / sy : fZoomY);
}

void DOrthographicCamera::SetZoom(float sx, float sy) {
    // Absolute: a factor of 2 gives 0.5 whatever the zoom was.
    ChangeZoom(sx != 0.0f ? 1.0f / sx : fZoomX, sy != 0.0f ? 1.0f / sy : fZoomY);
}

void DOrthographicCamera::FitZoom(float width, float height) {
    // A frame 100 wide fitted to width 50 passes 2, which gives zoom 0.5 and 50 visible units.
    // Width and height must not be 0.
    SetZoom((fFrame.right - fFrame.left) / width, (fFrame.top - fFrame.bottom) / height);
}

void DOrthographicCamera::Translate(KMatrix4x4 m) {
    // Keeps a move in proportion to the visible frame: at zoom 0.5 a shift of 10 becomes 5. The
    // matrix is a copy, so the caller's is untouched.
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
    // Reads the zoom members, so they must be restored before this call.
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
