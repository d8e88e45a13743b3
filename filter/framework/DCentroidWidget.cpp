/*
 * Rebuilds a widget from a translation and a set of axes, in that order, since the translation
 * acts on what follows it.
 */
#include "framework/DCentroidWidget.h"

#include "framework/DAxesObject.h"
#include "framework/DTransformObject.h"

void DCentroidWidget::Build(const KVector3D& scale) {
    Clear();
    AddAxes(scale);
}

void DCentroidWidget::AddAxes(const KVector3D& scale) {
    // Centroid 3, reference 2 and scale 4 give a shift of 1.5.
    Add(DTranslateTransform(fCentroid.x * fReference.x / scale.x,
                            fCentroid.y * fReference.y / scale.y,
                            fCentroid.z * fReference.z / scale.z));
    Add(DAxesObject(KVector3D(0.0f, 0.0f, 0.0f),
                    KVector3D(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z), "CentroidAxes"));
}
