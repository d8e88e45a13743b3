#include "framework/DViewerStyle.h"

#include "framework/DViewerObject.h"

DViewerStyle::DViewerStyle() {
    interpolation.Set(kQ3InterpolationStyleVertex);
}

void DViewerStyle::Submit(DViewerObject* viewer) {
    interpolation.Submit(viewer);
    subdivision.Submit(viewer);
    illumination.Submit(viewer);
}
