// DCentroidWidget: a set of axes at a centroid, drawn in the object's scaled
// frame with the scale undone, so the axes keep unit length. Only the widget
// factory makes one; its centroid and reference scale stay (0, 0, 0) unless a
// caller sets them.
#pragma once

#include "framework/DWidget.h"
#include "framework/KVector3D.h"

class DCentroidWidget : public DWidget {
public:
    DCentroidWidget() : DWidget(0) {}

    void SetCentroid(const KVector3D& centroid) { fCentroid = centroid; }
    void SetReferenceScale(const KVector3D& reference) { fReference = reference; }
    void Build(const KVector3D& scale);
    // A translation to centroid x reference / scale, then axes of length
    // 1 / scale named "CentroidAxes" (the tag element class must be
    // registered).
    void AddAxes(const KVector3D& scale);

private:
    KVector3D fCentroid;
    KVector3D fReference;
};
