// Bounding passes of a scene object's display group without its position:
// the cached bounds of models and lights lie about their own origin, so the
// position translation is set to zero for the pass and put back afterwards,
// also when the pass throws.
#pragma once

#include "framework/DBoundingCalc.h"
#include "framework/DTransformObject.h"

class DDisplayGroup;
class DExtViewer;

// The bounds mode of every scene bounding pass.
inline constexpr TQ3ComputeBounds kSceneBoundsMode = kQ3ComputeBoundsApproximate;

template <class Pass>
void WithoutTranslation(DTranslateTransform& position, Pass&& pass) {
    KVector3D kept;
    position.Get(kept);
    position.Set(0.0f, 0.0f, 0.0f);
    try {
        pass();
    } catch (...) {
        position.Set(kept);
        throw;
    }
    position.Set(kept);
}

inline void BoundingBoxOf(DDisplayGroup& group, DExtViewer* view, TQ3BoundingBox& out) {
    DBoundingBoxCalc(&out, kSceneBoundsMode).CalcGroup(&group, view);
}

inline void BoundingSphereOf(DDisplayGroup& group, DExtViewer* view, TQ3BoundingSphere& out) {
    DBoundingSphereCalc(&out, kSceneBoundsMode).CalcGroup(&group, view);
}
