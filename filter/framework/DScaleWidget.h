// DScaleWidget: what the user sees while the scale tool is active on a
// selected object: the outline of the object's bounding box with a red handle
// at each corner (corner i under the pick base id + (i << 24), the outline
// under the base id + 0x10000000) and, on request, long guide lines through
// the box centre, which share the outline's pick id.
//
// The widget hangs inside the object's scaled frame. Its handles are sized by
// 0.5 / handleScale per axis, which the selection entry passes as the object's
// scale times the view scale factor, so they keep their size on screen; the
// guide lines sit behind a translation to the centre and an inverse scale, so
// they keep their length whatever the object's scale.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/DBounds.h"
#include "framework/DGuideLineObject.h"
#include "framework/DWidget.h"
#include "framework/WidgetBox.h"

class DScaleWidget : public DWidget {
public:
    // The unit cube (-1 to 1 on every axis), pick base id 0.
    DScaleWidget();
    DScaleWidget(const TQ3BoundingBox& box, std::uint32_t pickBaseId);

    std::uint32_t GetKind() const override { return kScale; }

    // Rebuilds handles, outline and (when shown) guide lines.
    void Build(const KVector3D& scale, const KVector3D& handleScale);
    // Takes effect at the next Build.
    void ShowGuideLines(bool show, const KVector3D& direction);
    bool GuideLinesShown() const { return fGuidesShown; }
    // Corner 0 to 7 as a point (w = 1).
    KVector3D GetCorner(int index) const { return fCorners.at(static_cast<std::size_t>(index)); }
    const KVector3D& GetCenter() const { return fCenter; }

    void AddHandles(const KVector3D& handleScale);
    void AddBoxLines();
    void AddGuideLines(const KVector3D& scale);

private:
    WidgetBoxCorners fCorners;
    bool fGuidesShown = false;
    // Kept outside the group until a build appends it.
    std::unique_ptr<DGuideLineObject> fGuides;
    KVector3D fCenter;
};
