// DViewerStyle: the styles and the illumination that a 3D view submits at the
// start of every drawing pass: vertex interpolation, constant subdivision
// (20 by 20) and Phong illumination.
#pragma once

#include "framework/DShaderObject.h"
#include "framework/DStyleObject.h"

class DViewerObject;

class DViewerStyle {
public:
    DViewerStyle();
    virtual ~DViewerStyle() = default;
    DViewerStyle(const DViewerStyle&) = delete;
    DViewerStyle& operator=(const DViewerStyle&) = delete;

    // Interpolation, subdivision, then illumination; 'q3Fl' outside a pass.
    void Submit(DViewerObject* viewer);

    DInterpolationStyle& Interpolation() { return fInterpolation; }
    DSubdivisionStyle& Subdivision() { return fSubdivision; }
    DPhongIllumination& Illumination() { return fIllumination; }

private:
    DInterpolationStyle fInterpolation;
    DPhongIllumination fIllumination;
    DSubdivisionStyle fSubdivision;
};
