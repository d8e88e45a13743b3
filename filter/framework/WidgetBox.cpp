/*
 * Turns a bounding box into eight corner points in a fixed order, then adds the edges between them
 * to a group as separate lines.
 */
#include "framework/WidgetBox.h"

#include "framework/DGroupObject.h"
#include "framework/DLineObject.h"

WidgetBoxCorners WidgetBoxCornersOf(const TQ3BoundingBox& box) {
    const TQ3Point3D& lo = box.min;
    const TQ3Point3D& hi = box.max;
    return {KVector3D(hi.x, hi.y, hi.z), KVector3D(hi.x, hi.y, lo.z), KVector3D(hi.x, lo.y, lo.z),
            KVector3D(hi.x, lo.y, hi.z), KVector3D(lo.x, hi.y, hi.z), KVector3D(lo.x, hi.y, lo.z),
            KVector3D(lo.x, lo.y, lo.z), KVector3D(lo.x, lo.y, hi.z)};
}

void AddWidgetBoxEdges(DGroupObject& group, const WidgetBoxCorners& corners) {
    // The indices refer to the order WidgetBoxCornersOf returns: 0 to 3 circle the hi.x face and 4
    // to 7 the lo.x face.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                          {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
    for (const auto& edge : kEdges) {
        group.Add(DLineObject(corners[edge[0]], corners[edge[1]], -1.0f, -1.0f, -1.0f));
    }
}
