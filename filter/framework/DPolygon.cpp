/*
 * Builds polygons and general polygons from vertices gathered in the fixed store or, in one
 * constructor, straight from the caller's arrays. The point-array constructors check the count
 * before they fill the store, and keep a guard over the filled vertices until the geometry has
 * been made. Both Create methods build from the store alone, and Make is the common end of the
 * general polygon paths.
 */
#include "framework/DPolygon.h"

#include <vector>

#include "framework/DAttributeSet.h"
#include "framework/FailureCodes.h"
#include "framework/VertexArrays.h"

// The 64-bit parameter lets a sum over several contours arrive without wrapping. A count of 262
// passes; 263 and -1 throw.
void DPolygon::CheckCapacity(std::int64_t count) {
    if (count < 0 || count > kCapacity) ThrowFailure(kFailTooManyVertices);
}

DPolygon::DPolygon(std::int32_t count, const TQ3Point3D* points, const TQ3Vector3D* normals) {
    CheckCapacity(count);
    const auto n = static_cast<std::uint32_t>(count);
    if (n > 0) CheckNil(points);
    FillVertices(fVertices.data(), n, points, normals);
    // Declared after the fill and before Adopt, so its range is the n filled slots and it ends
    // only after the geometry exists, also when Adopt throws.
    VertexSetsRelease afterwards(fVertices.data(), n);
    fCount = n;
    const TQ3PolygonData data{fCount, fVertices.data(), nullptr};
    Adopt(Q3Polygon_New(&data));
}

void DPolygon::AddVertex(const tuple_3d& p) {
    // The test is on fCount, so it also refuses a vertex after a constructor has filled all 262
    // slots.
    if (fCount >= kAddCapacity) ThrowFailure(kFailTooManyVertices);
    fVertices[fCount++] = {{p.x, p.y, p.z}, nullptr};
}

void DPolygon::Create() {
    // Drops the set pointers left by a constructor with normals, so the polygon made here carries
    // none.
    for (std::uint32_t i = 0; i < fCount; ++i) fVertices[i].attributeSet = nullptr;
    const TQ3PolygonData data{fCount, fVertices.data(), nullptr};
    Adopt(Q3Polygon_New(&data));
}

void DGenPolygon::Make(std::uint32_t contourCount, TQ3GeneralPolygonContourData* contours,
                       TQ3AttributeSet set) {
    // A single contour is hinted as concave, not convex, because nothing here checks its shape.
    const TQ3GeneralPolygonData data{
        contourCount, contours,
        contourCount == 1 ? kQ3GeneralPolygonShapeHintConcave : kQ3GeneralPolygonShapeHintComplex,
        set};
    Adopt(Q3GeneralPolygon_New(&data));
}

DGenPolygon::DGenPolygon(std::int32_t count, const TQ3Point3D* points, const TQ3Vector3D* normals) {
    CheckCapacity(count);
    const auto n = static_cast<std::uint32_t>(count);
    if (n > 0) CheckNil(points);
    FillVertices(fVertices.data(), n, points, normals);
    VertexSetsRelease afterwards(fVertices.data(), n);
    fCount = n;
    TQ3GeneralPolygonContourData contour{fCount, fVertices.data()};
    Make(1, &contour, nullptr);
}

DGenPolygon::DGenPolygon(std::int32_t contourCount, const std::int32_t* vertexCounts,
                         const TQ3Point3D* const* contourPoints,
                         const TQ3Vector3D* const* contourNormals) {
    if (contourCount <= 0) return;
    CheckNil(vertexCounts);
    CheckNil(contourPoints);
    std::int64_t total = 0;
    for (std::int32_t c = 0; c < contourCount; ++c) {
        // Each count is checked by itself because a negative one could hide in the sum: 5 and -1
        // would total 4 and pass CheckCapacity.
        if (vertexCounts[c] < 0) ThrowFailure(kFailTooManyVertices);
        total += vertexCounts[c];
    }
    CheckCapacity(total);

    std::vector<TQ3GeneralPolygonContourData> contours(static_cast<std::size_t>(contourCount));
    // Covers no vertices at first and is widened after each contour, so a null pointer found at a
    // later contour leaves it over filled slots only.
    VertexSetsRelease afterwards(fVertices.data(), 0);
    for (std::int32_t c = 0; c < contourCount; ++c) {
        const auto n = static_cast<std::uint32_t>(vertexCounts[c]);
        // Contours lie end to end in the store: counts 4 and 3 start at slots 0 and 4 and leave
        // fCount at 7. The start must be taken before fCount moves on.
        TQ3Vertex3D* start = fVertices.data() + fCount;
        if (n > 0) CheckNil(contourPoints[c]);
        FillVertices(start, n, contourPoints[c],
                     contourNormals != nullptr ? contourNormals[c] : nullptr);
        fCount += n;
        afterwards.Cover(fCount);
        contours[static_cast<std::size_t>(c)] = {n, start};
    }
    Make(static_cast<std::uint32_t>(contourCount), contours.data(), nullptr);
}

DGenPolygon::DGenPolygon(std::int32_t contourCount, const std::int32_t* vertexCounts,
                         TQ3Vertex3D* const* contourVertices, float transparency) {
    if (contourCount <= 0) return;
    CheckNil(vertexCounts);
    CheckNil(contourVertices);
    std::vector<TQ3GeneralPolygonContourData> contours(static_cast<std::size_t>(contourCount));
    // These contours point at the caller's vertices and bypass the store, so the 262 limit does
    // not apply, fCount stays 0 and a later Create would not include them.
    for (std::size_t c = 0; c < contours.size(); ++c) {
        if (vertexCounts[c] < 0) ThrowFailure(kFailTooManyVertices);
        contours[c] = {static_cast<TQ3Uns32>(vertexCounts[c]), contourVertices[c]};
    }
    if (transparency < 1.0f) {
        DAttributeSet set;
        const TQ3ColorRGB grey{transparency, transparency, transparency};
        set.Add(kQ3AttributeTypeTransparencyColor, &grey);
        for (const TQ3GeneralPolygonContourData& contour : contours) {
            AddTransparency(contour.vertices, contour.numVertices, transparency);
        }
        // Make runs inside this block because set is local to it; the geometry has to take its own
        // reference before set goes away.
        Make(static_cast<std::uint32_t>(contourCount), contours.data(), set.GetQ3Object());
    } else {
        Make(static_cast<std::uint32_t>(contourCount), contours.data(), nullptr);
    }
}

void DGenPolygon::Create() {
    for (std::uint32_t i = 0; i < fCount; ++i) fVertices[i].attributeSet = nullptr;
    TQ3GeneralPolygonContourData contour{fCount, fVertices.data()};
    Make(1, &contour, nullptr);
}
