/*
 * Builds the whole group in its constructor, the pick id style first so that it governs the edges.
 */
#include "framework/DTranslateWidget.h"

#include "framework/DStyleObject.h"
#include "framework/WidgetBox.h"

DTranslateWidget::DTranslateWidget(const TQ3BoundingBox& box, std::uint32_t pickBaseId)
    : DWidget(pickBaseId) {
    Add(DPickIDStyle(pickBaseId + PartId(1)));
    AddWidgetBoxEdges(*this, WidgetBoxCornersOf(box));
}
