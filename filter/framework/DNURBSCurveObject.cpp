/*
 * Builds a curve from caller arrays by checking the counts, copying points and knots into the
 * library's types, and creating the geometry with a green attribute set. The counts are stored
 * last, so they stay 0 unless a curve exists. The two editing methods read a control point and
 * write it back.
 */
#include "framework/DNURBSCurveObject.h"

#include <vector>

#include "framework/DScopedReference.h"

DNURBSCurveObject::DNURBSCurveObject(std::int32_t pointCount, const KVector3D* points,
                                     std::int32_t knotCount, const double* knots,
                                     std::int32_t degree) {
    // Computed in 64 bits so that the largest degree does not overflow when 1 is added.
    const std::int64_t order = std::int64_t{degree} + 1;
    // Degree 3 gives order 4, so 4 points need exactly 8 knots, and fewer than 4 points are
    // refused.
    if (order < 2 || pointCount < order || points == nullptr || knots == nullptr ||
        std::int64_t{knotCount} != pointCount + order) {
        return;
    }
    std::vector<TQ3RationalPoint4D> controlPoints(static_cast<std::size_t>(pointCount));
    for (std::size_t i = 0; i < controlPoints.size(); ++i) {
        controlPoints[i] = {points[i].x, points[i].y, points[i].z, points[i].w};
    }
    std::vector<float> floatKnots(static_cast<std::size_t>(knotCount));
    for (std::size_t i = 0; i < floatKnots.size(); ++i)
        floatKnots[i] = static_cast<float>(knots[i]);

    DScopedReference green(Q3AttributeSet_New());
    CheckNil(green.Get());
    const TQ3ColorRGB colour{0.0f, 1.0f, 0.0f};
    CheckStatus(Q3AttributeSet_Add(green.Get(), kQ3AttributeTypeDiffuseColor, &colour));

    const TQ3NURBCurveData data{static_cast<TQ3Uns32>(order), static_cast<TQ3Uns32>(pointCount),
                                controlPoints.data(), floatKnots.data(), green.Get()};
    Adopt(Q3NURBCurve_New(&data));
    if (fGeometry == nullptr) return;
    fPointCount = pointCount;
    fKnotCount = knotCount;
    fOrder = static_cast<std::int32_t>(order);
}

void DNURBSCurveObject::SetControlPoint(std::int32_t index, const KVector3D& p) {
    TQ3RationalPoint4D point{};
    // A negative index turns into a huge unsigned one, -1 into 4294967295, which the library
    // refuses in the read below before anything is written.
    const auto at = static_cast<TQ3Uns32>(index);
    CheckStatus(Q3NURBCurve_GetControlPoint(fGeometry, at, &point));
    point = {p.x, p.y, p.z, p.w};
    CheckStatus(Q3NURBCurve_SetControlPoint(fGeometry, at, &point));
}

void DNURBSCurveObject::MoveControlPoint(const KVector3D& offset, std::int32_t index) {
    TQ3RationalPoint4D point{};
    const auto at = static_cast<TQ3Uns32>(index);
    CheckStatus(Q3NURBCurve_GetControlPoint(fGeometry, at, &point));
    const double w = point.w;
    // The point is divided by its weight, moved, then multiplied back: (4, 0, 0, 2) moved by (1,
    // 0, 0) becomes (6, 0, 0, 2), that is from x = 2 to x = 3. The weight must not be 0.
    const double f = 1.0 / w;
    point.x = static_cast<float>((point.x * f + offset.x) * w);
    point.y = static_cast<float>((point.y * f + offset.y) * w);
    point.z = static_cast<float>((point.z * f + offset.z) * w);
    CheckStatus(Q3NURBCurve_SetControlPoint(fGeometry, at, &point));
}
