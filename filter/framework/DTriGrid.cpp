/*
 * Creates a triangle grid object in one of two ways: straight from the caller's vertex array, or
 * from two rows of points first copied into the member array. Both describe the grid in a
 * TQ3TriGridData on the stack and pass the new object to Adopt.
 */
#include "framework/DTriGrid.h"

#include "framework/DAttributeSet.h"
#include "framework/FailureCodes.h"
#include "framework/VertexArrays.h"

DTriGrid::DTriGrid(std::int32_t columns, std::int32_t rows, TQ3Vertex3D* vertices,
                   float transparency) {
    CheckNil(vertices);
    if (columns < 0 || rows < 0) ThrowFailure(kFailTooManyVertices);
    TQ3TriGridData data{static_cast<TQ3Uns32>(rows), static_cast<TQ3Uns32>(columns), vertices,
                        nullptr, nullptr};
    if (transparency < 1.0f) {
        DAttributeSet set;
        const TQ3ColorRGB grey{transparency, transparency, transparency};
        set.Add(kQ3AttributeTypeTransparencyColor, &grey);
        // Works on the caller's own vertices, and counts all of them: 2 rows of 5 columns pass 10.
        AddTransparency(vertices, data.numRows * data.numColumns, transparency);
        data.triGridAttributeSet = set.GetQ3Object();
        Adopt(Q3TriGrid_New(&data));
    } else {
        Adopt(Q3TriGrid_New(&data));
    }
}

DTriGrid::DTriGrid(std::int32_t columns, std::int32_t rows, const TQ3Point3D* points,
                   const TQ3Vector3D* normals) {
    if (rows != 2 || columns < 0 || columns > kMaxColumns) ThrowFailure(kFailTooManyVertices);
    CheckNil(points);
    const auto n = static_cast<std::uint32_t>(columns);
    FillVertices(fVertices.data(), n, points, normals);
    // Each row gets its guard as soon as it is filled, so a throw while filling the second row
    // still releases the first.
    VertexSetsRelease firstRow(fVertices.data(), n);
    // Source rows start 500 points apart whatever n is, but stored rows are packed: with n = 4,
    // points[500] goes to fVertices[4].
    FillVertices(fVertices.data() + n, n, points + kMaxColumns,
                 normals != nullptr ? normals + kMaxColumns : nullptr);
    VertexSetsRelease secondRow(fVertices.data() + n, n);
    const TQ3TriGridData data{2, n, fVertices.data(), nullptr, nullptr};
    Adopt(Q3TriGrid_New(&data));
}
