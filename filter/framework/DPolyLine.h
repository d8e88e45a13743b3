// DPolyLine: a polyline collected vertex by vertex and made in one call: the
// widgets' circles and handles, the analytic path curves and the outlines of
// hollow characters.
//
// The first 262 vertices live inside the object, so collecting a widget's or a
// curve's vertices allocates nothing; a longer outline (a hollow character
// adds whole glyph contours) moves to a growing store on the heap, so no count
// of vertices is refused. The attribute sets put into vertices stay the
// caller's and must live until the polyline is made.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/DGeometryObject.h"
#include "framework/KVector3D.h"

class DPolyLine : public DGeometryObject {
public:
    // Vertices kept inside the object.
    static constexpr std::uint32_t kInlineVertices = 262;

    // Empty, no geometry; the expected count sets no limit.
    explicit DPolyLine(std::int32_t expectedCount = 0);

    // Appends p's x, y, z with the set (null allowed).
    void AddVertex(const tuple_3d& p, TQ3AttributeSet set);
    // Makes the polyline from the vertices (the first repeated at the end
    // when close is set); with the polyline already made, updates it instead
    // and adds no vertex. A polyline the 3D system refuses leaves no geometry.
    void Create(bool close);
    // Writes the vertices into the polyline made before ('q3Fl' when refused).
    void Update();

    // Vertex index from 0; an index beyond the count throws 'asrt'.
    void GetVertex(std::uint32_t index, KVector3D& out) const;
    // Takes effect at the next Create.
    void SetVertexPoint(std::uint32_t index, const KVector3D& p);
    // Count 0 (the geometry stays).
    void Clear();
    std::uint32_t GetCount() const { return fCount; }

private:
    TQ3Vertex3D* Vertices() { return fOverflow.empty() ? fInline.data() : fOverflow.data(); }
    const TQ3Vertex3D* Vertices() const {
        return fOverflow.empty() ? fInline.data() : fOverflow.data();
    }
    void Append(const TQ3Vertex3D& vertex);
    TQ3PolyLineData Data();

    std::array<TQ3Vertex3D, kInlineVertices> fInline;
    // All vertices once there are more than fit inside; empty until then.
    std::vector<TQ3Vertex3D> fOverflow;
    std::uint32_t fCount = 0;
};
