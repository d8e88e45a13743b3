// DTriGrid: a triangle grid, the sides and bevels of the solid characters.
// Either the caller's vertices (any rows and columns, used for the call only,
// with a transparency), or two rows built from points in a store inside the
// object (at most 500 columns; more, another number of rows or a negative
// count is refused with the code 10 before anything is written). No facet attribute sets; a
// grid the 3D system refuses leaves no geometry.
#pragma once

#include <array>
#include <cstdint>

#include "framework/DGeometryObject.h"

class DTriGrid : public DGeometryObject {
public:
    static constexpr std::int32_t kMaxColumns = 500;

    // rows x columns of the caller's vertices, row-major. A transparency below
    // 1.0 becomes the grey transparency colour (t, t, t) of the grid and of
    // every vertex, each of which must carry an attribute set.
    DTriGrid(std::int32_t columns, std::int32_t rows, TQ3Vertex3D* vertices, float transparency);
    // Two rows: vertex i at points[i], vertex columns + i at points[500 + i]
    // (the source holds two rows of 500 points), normals alike as normal sets
    // when normals is not null.
    DTriGrid(std::int32_t columns, std::int32_t rows, const TQ3Point3D* points,
             const TQ3Vector3D* normals);

private:
    std::array<TQ3Vertex3D, 2 * kMaxColumns> fVertices;
};
