// DPolygon and DGenPolygon: a polygon, and a general polygon of one or more
// contours, built from points or from the caller's vertices.
//
// Collected vertices live in a store inside the object (no allocation): at
// most 261 are added one by one, at most 262 come from point arrays (all
// contours together). More, or a negative count, are refused with the code 10
// before anything is written. Attribute sets made here (normals, transparency) are handed to the
// new geometry, which keeps its own references; a polygon the 3D system
// refuses (or one without contours) leaves no geometry.
#pragma once

#include <array>
#include <cstdint>

#include "framework/DGeometryObject.h"
#include "framework/KVector3D.h"

class DPolygon : public DGeometryObject {
public:
    static constexpr std::uint32_t kCapacity = 262;
    // Vertices that AddVertex takes.
    static constexpr std::uint32_t kAddCapacity = 261;

    // Empty, no geometry.
    DPolygon() = default;
    // Vertex i at points[i], with a normal set when normals is not null.
    DPolygon(std::int32_t count, const TQ3Point3D* points, const TQ3Vector3D* normals);

    // Appends p's x, y, z; the 262nd vertex throws 10 and adds nothing.
    void AddVertex(const tuple_3d& p);
    // Makes the polygon from the vertices added, without attribute sets.
    virtual void Create();

    std::uint32_t GetCount() const { return fCount; }

protected:
    // Throws 10 unless count vertices fit the store.
    static void CheckCapacity(std::int64_t count);

    std::array<TQ3Vertex3D, kCapacity> fVertices;
    std::uint32_t fCount = 0;
};

class DGenPolygon : public DPolygon {
public:
    // Empty; Create makes one contour of the vertices added.
    DGenPolygon() = default;
    // One contour, vertex i at points[i] (with a normal set when normals is
    // not null).
    DGenPolygon(std::int32_t count, const TQ3Point3D* points, const TQ3Vector3D* normals);
    // The contours one after another in the store; normal sets when
    // contourNormals is not null.
    DGenPolygon(std::int32_t contourCount, const std::int32_t* vertexCounts,
                const TQ3Point3D* const* contourPoints, const TQ3Vector3D* const* contourNormals);
    // The caller's contours, used for the call only. A transparency below 1.0
    // becomes the grey transparency colour (t, t, t) of the polygon and of
    // every vertex, each of which must carry an attribute set.
    DGenPolygon(std::int32_t contourCount, const std::int32_t* vertexCounts,
                TQ3Vertex3D* const* contourVertices, float transparency);

    // One contour of the vertices added, without attribute sets.
    void Create() override;

private:
    // The general polygon of the contours (one contour: concave, more:
    // complex), with the set as its attribute set.
    void Make(std::uint32_t contourCount, TQ3GeneralPolygonContourData* contours,
              TQ3AttributeSet set);
};
