/*
 * Fixes vertex interpolation once at construction; each Submit then sends all three members to the
 * viewer.
 */
#include "framework/DViewerStyle.h"

#include "framework/DViewerObject.h"

DViewerStyle::DViewerStyle() {
    fInterpolation.Set(kQ3InterpolationStyleVertex);
}

void DViewerStyle::Submit(DViewerObject* viewer) {
    fInterpolation.Submit(viewer);
    fSubdivision.Submit(viewer);
    fIllumination.Submit(viewer);
}
