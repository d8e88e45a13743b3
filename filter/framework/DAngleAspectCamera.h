// DAngleAspectCamera: the perspective camera of every 3D view, with a field of
// view (radians) and an aspect ratio (width to height) of its own. The field of
// view spans the larger side of the window: a field of view given in degrees
// while the window is wider than high is divided by the aspect ratio, and read
// back so. A window of zero or negative height counts as square (aspect 1).
#pragma once

#include "framework/DCameraObject.h"

class DAngleAspectCamera : public DCameraObject {
public:
    // Field of view 1 radian, aspect 1.
    DAngleAspectCamera();
    // Field of view 1 radian, aspect of the window rectangle.
    explicit DAngleAspectCamera(const DArea& window);

    float GetFieldOfView() override;
    float GetAspectRatio() override { return fAspectRatio; }
    void SetFieldOfView(float degrees) override;
    void SetFrame(const DArea& window) override;
    void Restore() override;
    // Stored only: the camera takes it at the next field-of-view change, frame
    // change or restore.
    void SetAspectRatio(float ratio) override { fAspectRatio = ratio; }

    // The stored field of view in radians.
    float GetFieldOfViewRadians() const { return fFieldOfView; }

private:
    // Reads the camera's data, applies the change, writes it back ('q3Fl').
    template <class Change>
    void Update(Change change);

    float fFieldOfView = 1.0f;
    float fAspectRatio = 1.0f;
};
