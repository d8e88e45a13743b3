// DNURBSCurveObject: the green NURBS curve through which curves are shown.
// Control points are homogeneous (x, y, z, w) and kept as given; a definition
// whose numbers do not fit (order below 2, a knot count other than points +
// order) or that the 3D system refuses leaves an empty object: no geometry and
// all counts 0.
#pragma once

#include <cstdint>

#include "framework/DGeometryObject.h"
#include "framework/KVector3D.h"

class DNURBSCurveObject : public DGeometryObject {
public:
    // Empty.
    DNURBSCurveObject() = default;
    // The caller's arrays are copied, not kept.
    DNURBSCurveObject(std::int32_t pointCount, const KVector3D* points, std::int32_t knotCount,
                      const double* knots, std::int32_t degree);

    std::int32_t GetPointCount() const { return fPointCount; }
    std::int32_t GetKnotCount() const { return fKnotCount; }
    // Degree + 1.
    std::int32_t GetOrder() const { return fOrder; }

    // Each throws 'q3Fl' for an index the curve does not have.
    // Control point index becomes p's (x, y, z, w).
    void SetControlPoint(std::int32_t index, const KVector3D& p);
    // Moves control point index by offset in ordinary space, keeping its
    // weight: (X, Y, Z, W) becomes ((X/W + dx) W, (Y/W + dy) W, (Z/W + dz) W, W).
    void MoveControlPoint(const KVector3D& offset, std::int32_t index);

private:
    std::int32_t fPointCount = 0;
    std::int32_t fKnotCount = 0;
    std::int32_t fOrder = 0;
};
