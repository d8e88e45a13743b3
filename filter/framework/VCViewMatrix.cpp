/*
 * Puts the scene's view transform in front of the base loop's world-to-view conversions and its
 * inverse behind view-to-world, using the pair stored by MatricesCaptured.
 */
#include "framework/VCViewMatrix.h"

#include <cmath>

#include "framework/K3DView.h"

void VCViewMatrix::ViewToWorld(KVector3D& p) {
    DGetViewMatrixLoop::ViewToWorld(p);
    p.Transform(fInverseViewTransform);
}

void VCViewMatrix::MatricesCaptured() {
    auto* view = dynamic_cast<K3DView*>(fViewer);
    if (view != nullptr) {
        view->GetViewTransform(fViewTransform);
    } else {
        fViewTransform.SetIdentity();
    }
    fViewTransform.GetInverse(fInverseViewTransform);
}

void VCViewMatrix::WorldToView(KVector3D& p) {
    p.Transform(fViewTransform);
    DGetViewMatrixLoop::WorldToView(p);
}

void VCViewMatrix::ScaleLengthToView(float& length) {
    const float x = fViewTransform.Get(0, 0);
    const float y = fViewTransform.Get(0, 1);
    const float z = fViewTransform.Get(0, 2);
    // For a rotation with uniform scale this root is the scale factor: elements (0, 2, 0) give 2,
    // so a length of 3 becomes 6.
    length *= std::sqrt(x * x + y * y + z * z);
    DGetViewMatrixLoop::ScaleLengthToView(length);
}
