/*
 * Fills the widget group with corner handles, the box outline and optional guide lines, from
 * corners and a centre fixed at construction. Build's order matters: the outline's pick style
 * stays in force for the guide lines, and their transforms come last so that they move neither
 * handles nor outline.
 */
#include "framework/DScaleWidget.h"

#include "framework/DTransformObject.h"
#include "framework/DWidgetHandle.h"
#include "framework/DStyleObject.h"

namespace {

TQ3BoundingBox UnitCube() {
    return {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, kQ3False};
}

} // namespace

DScaleWidget::DScaleWidget() : DScaleWidget(UnitCube(), 0) {}

DScaleWidget::DScaleWidget(const TQ3BoundingBox& box, std::uint32_t pickBaseId)
    : DWidget(pickBaseId),
      fCorners(WidgetBoxCornersOf(box)),
      fGuides(std::make_unique<DGuideLineObject>(KVector3D(0.0f, 0.0f, 0.0f))),
      fCenter((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2,
              (box.min.z + box.max.z) / 2) {}

void DScaleWidget::Build(const KVector3D& scale, const KVector3D& handleScale) {
    Clear();
    AddHandles(handleScale);
    AddBoxLines();
    if (fGuidesShown) AddGuideLines(scale);
}

void DScaleWidget::ShowGuideLines(bool show, const KVector3D& direction) {
    fGuidesShown = show;
    fGuides->Update(direction);
}

void DScaleWidget::AddHandles(const KVector3D& handleScale) {
    // An object scale of 2 with a view factor of 10 gives 0.5 / 20 = 0.025, which the object's
    // frame doubles to 0.05, the size an unscaled object's handles have.
    const KVector3D half(0.5f / handleScale.x, 0.5f / handleScale.y, 0.5f / handleScale.z);
    for (std::uint32_t i = 0; i < fCorners.size(); ++i) {
        Add(DWidgetHandle(fCorners[i], half, GetPickBaseId() + HandleId(i)));
    }
}

void DScaleWidget::AddBoxLines() {
    Add(DPickIDStyle(GetPickBaseId() + PartId(1)));
    AddWidgetBoxEdges(*this, fCorners);
}

void DScaleWidget::AddGuideLines(const KVector3D& scale) {
    // The transform added last acts on the lines first, so they are shrunk about their own origin
    // and then moved. Swapped, a centre at 3 under a scale of 2 would land at 1.5.
    Add(DTranslateTransform(fCenter.x, fCenter.y, fCenter.z));
    Add(DScaleTransform(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z));
    Add(*fGuides);
}
