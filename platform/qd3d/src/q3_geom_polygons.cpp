// Triangle, polygon, general polygon and triangle-grid geometry.
#include "q3_geometry_record.h"

#include <cstdlib>

// Tells the shared geometry record code how to copy and free triangles, polygons, general polygons
// and triangle grids, then defines their C entry points. Each copy fills the destination part by
// part and, if a part fails, calls empty to give back what was already taken, so the destination
// must start with null pointers and zero counts. Each empty relies on the stored counts to know
// how much to release, which is why counts are cleared after the arrays they describe. The shape
// hint and vertex position functions work directly on the record's data.
template <> struct Q3GeomTraits<TQ3TriangleData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypeTriangle;
    static constexpr TQ3AttributeSet TQ3TriangleData::*slot = &TQ3TriangleData::triangleAttributeSet;
    static bool copy(const TQ3TriangleData &src, TQ3TriangleData &dst) {
        for (int i = 0; i < 3; ++i)
            if (!gm_vertex_in(dst.vertices[i], src.vertices[i])) {
                // Vertices already copied hold attribute set references; empty gives them back,
                // along with the untouched ones, which must still be null.
                empty(dst);
                return false;
            }
        if (gm_set_in(dst.triangleAttributeSet, src.triangleAttributeSet))
            return true;
        empty(dst);
        return false;
    }
    static void empty(TQ3TriangleData &d) {
        for (auto &v : d.vertices)
            gm_vertex_out(v);
        q3_release(d.triangleAttributeSet);
    }
};

template <> struct Q3GeomTraits<TQ3PolygonData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypePolygon;
    static constexpr TQ3AttributeSet TQ3PolygonData::*slot = &TQ3PolygonData::polygonAttributeSet;
    static bool copy(const TQ3PolygonData &src, TQ3PolygonData &dst) {
        // Refused before dst is touched, so there is nothing to undo.
        if (src.numVertices < 3)
            return false;
        bool ok = true;
        dst.numVertices = src.numVertices;
        dst.vertices = gm_vertices_in(src.vertices, src.numVertices, &ok);
        if (ok)
            ok = gm_set_in(dst.polygonAttributeSet, src.polygonAttributeSet);
        if (!ok)
            empty(dst);
        return ok;
    }
    static void empty(TQ3PolygonData &d) {
        gm_vertices_out(d.vertices, d.numVertices);
        // The count is needed by the release above, so it is cleared only afterwards.
        d.numVertices = 0;
        q3_release(d.polygonAttributeSet);
    }
};

// Contours of fewer than three vertices are kept (they enclose nothing);
// at least one contour must have three.
template <> struct Q3GeomTraits<TQ3GeneralPolygonData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypeGeneralPolygon;
    static constexpr TQ3AttributeSet TQ3GeneralPolygonData::*slot = &TQ3GeneralPolygonData::generalPolygonAttributeSet;
    static bool copy(const TQ3GeneralPolygonData &src, TQ3GeneralPolygonData &dst) {
        // These checks run before any allocation, so a refused source needs no clean-up.
        if (src.numContours == 0 || !src.contours ||
            (src.shapeHint != kQ3GeneralPolygonShapeHintComplex && src.shapeHint != kQ3GeneralPolygonShapeHintConcave &&
             src.shapeHint != kQ3GeneralPolygonShapeHintConvex))
            return false;
        bool anyArea = false;
        for (uint32_t i = 0; i < src.numContours; ++i) {
            if (src.contours[i].numVertices == 0 || !src.contours[i].vertices)
                return false;
            // Contours of 2 and 4 vertices are accepted together, because the second encloses an
            // area; contours of 1 and 2 are refused.
            anyArea = anyArea || src.contours[i].numVertices >= 3;
        }
        if (!anyArea)
            return false;
        // Zeroed memory matters: after a failure empty walks the full numContours, and contours
        // not yet reached must show null vertices and a count of 0.
        dst.contours = static_cast<TQ3GeneralPolygonContourData *>(std::calloc(src.numContours, sizeof(TQ3GeneralPolygonContourData)));
        if (!dst.contours)
            return false;
        dst.numContours = src.numContours;
        dst.shapeHint = src.shapeHint;
        bool ok = true;
        // The loop stops at the first failed contour. Its count is set only after its vertices
        // were copied, so a failed contour keeps the zero count from calloc.
        for (uint32_t i = 0; i < src.numContours && ok; ++i) {
            dst.contours[i].vertices = gm_vertices_in(src.contours[i].vertices, src.contours[i].numVertices, &ok);
            if (ok)
                dst.contours[i].numVertices = src.contours[i].numVertices;
        }
        if (ok)
            ok = gm_set_in(dst.generalPolygonAttributeSet, src.generalPolygonAttributeSet);
        if (!ok)
            empty(dst);
        return ok;
    }
    static void empty(TQ3GeneralPolygonData &d) {
        // Contours are released before the array that holds them, since their pointers and counts
        // live inside it.
        if (d.contours)
            for (uint32_t i = 0; i < d.numContours; ++i)
                gm_vertices_out(d.contours[i].vertices, d.contours[i].numVertices);
        std::free(d.contours);
        d.contours = nullptr;
        d.numContours = 0;
        q3_release(d.generalPolygonAttributeSet);
    }
};

template <> struct Q3GeomTraits<TQ3TriGridData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypeTriGrid;
    static constexpr TQ3AttributeSet TQ3TriGridData::*slot = &TQ3TriGridData::triGridAttributeSet;
    // Each cell between neighbouring rows and columns is split into two triangles: 3 rows by 4
    // columns give 2 * 2 * 3 = 12. Both sizes must be at least 2, because 0 - 1 wraps in unsigned
    // arithmetic.
    static uint32_t facets(const TQ3TriGridData &d) { return 2 * (d.numRows - 1) * (d.numColumns - 1); }
    static bool copy(const TQ3TriGridData &src, TQ3TriGridData &dst) {
        // The product is checked in 64 bits because 65536 by 65536 would wrap to 0 in 32. The
        // limit of 2^31 - 1 also keeps the facet count, which is less than twice the vertex count,
        // within 32 bits.
        if (src.numRows < 2 || src.numColumns < 2 || uint64_t(src.numRows) * src.numColumns > 0x7fffffffu)
            return false;
        bool ok = true;
        dst.numRows = src.numRows;
        dst.numColumns = src.numColumns;
        dst.vertices = gm_vertices_in(src.vertices, src.numRows * src.numColumns, &ok);
        // The facet sets depend on the grid size having passed the checks above, as facets does
        // none of its own.
        if (ok)
            dst.facetAttributeSet = gm_sets_in(src.facetAttributeSet, facets(src), &ok);
        if (ok)
            ok = gm_set_in(dst.triGridAttributeSet, src.triGridAttributeSet);
        if (!ok)
            empty(dst);
        return ok;
    }
    static void empty(TQ3TriGridData &d) {
        gm_vertices_out(d.vertices, d.numRows * d.numColumns);
        // Guards facets against an empty struct, whose zero sizes would wrap to a huge count.
        if (d.numRows >= 2 && d.numColumns >= 2)
            gm_sets_out(d.facetAttributeSet, facets(d));
        // Cleared last, since both releases above work out their lengths from these sizes.
        d.numRows = d.numColumns = 0;
        q3_release(d.triGridAttributeSet);
    }
};

extern "C" {

// The specialisations must stay above these lines, because C++ requires them to be declared before
// the first use that would instantiate them.
Q3_GEOMETRY_ENTRIES(Q3Triangle, TQ3TriangleData)
Q3_GEOMETRY_ENTRIES(Q3Polygon, TQ3PolygonData)
Q3_GEOMETRY_ENTRIES(Q3GeneralPolygon, TQ3GeneralPolygonData)
Q3_GEOMETRY_ENTRIES(Q3TriGrid, TQ3TriGridData)

TQ3Status Q3GeneralPolygon_GetShapeHint(TQ3GeometryObject polygon, TQ3GeneralPolygonShapeHint *shapeHint) {
    auto *rec = gm_rec<TQ3GeneralPolygonData>(polygon);
    if (!rec || !q3_nonnull(shapeHint))
        return kQ3Failure;
    *shapeHint = rec->data.shapeHint;
    return kQ3Success;
}

TQ3Status Q3GeneralPolygon_SetShapeHint(TQ3GeometryObject polygon, TQ3GeneralPolygonShapeHint shapeHint) {
    auto *rec = gm_rec<TQ3GeneralPolygonData>(polygon);
    // The range test relies on Complex being the lowest enumerator and Convex the highest, with
    // Concave between them; copy instead names each accepted value.
    if (!rec || shapeHint < kQ3GeneralPolygonShapeHintComplex || shapeHint > kQ3GeneralPolygonShapeHintConvex) {
        if (rec)
            q3_post(kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    // The hint is stored as given; the contours are not examined to see whether they fit it.
    rec->data.shapeHint = shapeHint;
    return kQ3Success;
}

TQ3Status Q3TriGrid_GetVertexPosition(TQ3GeometryObject triGrid, TQ3Uns32 rowIndex, TQ3Uns32 columnIndex, TQ3Point3D *position) {
    auto *rec = gm_rec<TQ3TriGridData>(triGrid);
    // Row and column are checked separately, because a column that is too large could still give
    // an index inside the array, but in a later row.
    if (!rec || !position || rowIndex >= rec->data.numRows || columnIndex >= rec->data.numColumns) {
        if (rec)
            q3_post(kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    *position = rec->data.vertices[rowIndex * rec->data.numColumns + columnIndex].point;
    return kQ3Success;
}

} // extern "C"
