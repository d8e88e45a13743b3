// DOrthographicCamera: a parallel-projection camera over a frame centred on
// the line of sight. The frame is kept unzoomed; the camera sees it scaled by
// the zoom factors (left and right by zoom x, top and bottom by zoom y), and
// every change of frame or zoom is written to the camera at once.
#pragma once

#include "framework/DCameraObject.h"

class DOrthographicCamera : public DCameraObject {
public:
    // Frame left -50, top 35, right 50, bottom -35.
    DOrthographicCamera();
    // Frame of the window's size, centred.
    explicit DOrthographicCamera(const DArea& window);

    void SetFrame(const DArea& window) override;
    // Zooms divided by the factors' x and y (a factor of 0 changes nothing).
    void Scale(const KVector3D& factors) override;
    void ScaleZoom(float sx, float sy) override;
    // Zooms 1 / sx and 1 / sy (0 changes nothing).
    void SetZoom(float sx, float sy) override;
    // Zooms that show the unzoomed frame across width x height.
    void FitZoom(float width, float height) override;
    // The translation row is scaled by the zooms first.
    void Translate(KMatrix4x4 m) override;
    void Save() override;
    void Restore() override;

    void GetFrame(float& left, float& top, float& right, float& bottom) const;
    void GetZoom(float& x, float& y) const;

private:
    void Construct(float halfWidth, float halfHeight);
    // Writes the frame scaled by the zooms to the camera ('q3Fl').
    void ApplyZoom();
    void ApplyZoom(const TQ3OrthographicCameraData& frame, float zoomX, float zoomY);
    // Applies the zooms, then stores them.
    void ChangeZoom(float zoomX, float zoomY);

    float fZoomX = 1.0f;
    float fZoomY = 1.0f;
    float fSavedZoomX = 1.0f;
    float fSavedZoomY = 1.0f;
    TQ3OrthographicCameraData fFrame;
};
