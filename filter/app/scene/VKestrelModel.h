// VKestrelModel: the application's scene model. Every model of the filter
// (the text, the straight or analytic path, a drawn Bezier path, a NURBS
// path) is one; the path models override the four operations added here.
#pragma once

#include <cstdint>

#include "framework/KVector3D.h"
#include "framework/VCModel.h"

class VCurve;

class VKestrelModel : public VCModel {
public:
    // The content is a display object or a group; the model shows it under
    // its transforms.
    VKestrelModel(const DObject& content, std::uint32_t id);

    // Makes the model's path curve from its current geometry (none here).
    virtual bool BuildPath() { return false; }
    // The model's path curve, or null.
    virtual VCurve* GetPath() { return nullptr; }
    // The position of the selected control point; the origin here.
    virtual KVector3D GetSelectedPoint() { return KVector3D(0.0f, 0.0f, 0.0f, 1.0f); }
    // Shows or hides the control-point markers (none here).
    virtual void ShowMarkers(bool) {}

    // Whether the selection tool may pick the model.
    bool selectable = true;
};
