// Helpers of the polygonal geometry wrappers for arrays of 3D system vertices
// (a point and an attribute set each): filling them from points with a normal
// set per vertex, letting those sets go again, and laying a transparency over
// the sets of caller's vertices.
#pragma once

#include <cstdint>

#include "qd3d.h"

// Vertex i takes points[i] and, when normals is not null, a new attribute set
// holding normals[i] ('nilP' / 'q3Fl' when the 3D system refuses); otherwise
// no set. On a throw the sets made so far are released.
void FillVertices(TQ3Vertex3D* vertices, std::uint32_t count, const TQ3Point3D* points,
                  const TQ3Vector3D* normals);

// Disposes of the vertices' attribute sets and leaves them without.
void ReleaseVertexSets(TQ3Vertex3D* vertices, std::uint32_t count);

// Releases the sets of a vertex array when it goes out of scope, so that the
// sets made for one call never outlive it.
class VertexSetsRelease {
public:
    VertexSetsRelease(TQ3Vertex3D* vertices, std::uint32_t count)
        : fVertices(vertices), fCount(count) {}
    ~VertexSetsRelease() { ReleaseVertexSets(fVertices, fCount); }
    VertexSetsRelease(const VertexSetsRelease&) = delete;
    VertexSetsRelease& operator=(const VertexSetsRelease&) = delete;
    // The first count vertices are covered (0: the sets are kept after all).
    void Cover(std::uint32_t count) { fCount = count; }

private:
    TQ3Vertex3D* fVertices;
    std::uint32_t fCount;
};

// The grey transparency colour (t, t, t) added to the set of every vertex
// (the status is not tested: every vertex is expected to carry a set).
void AddTransparency(TQ3Vertex3D* vertices, std::uint32_t count, float transparency);
