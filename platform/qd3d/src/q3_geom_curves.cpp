// Point, line, polyline, marker and NURBS curve geometry.
#include "q3_geometry_record.h"

#include <cstdlib>

// Tells the shared geometry record code how to copy and free five kinds of geometry, then defines
// their C entry points. Each specialisation names the object type and the member holding the
// geometry-wide attribute set, and supplies a copy that fills one struct from another and an empty
// that gives back what the struct holds. When a copy with several parts fails midway, it calls
// empty on the partial result, so the destination must start with null pointers and zero counts.
// The position and control point functions skip copy and work directly on the data inside the
// record.
template <> struct Q3GeomTraits<TQ3PointData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypePoint;
    static constexpr TQ3AttributeSet TQ3PointData::*slot = &TQ3PointData::pointAttributeSet;
    static bool copy(const TQ3PointData &src, TQ3PointData &dst) {
        dst.point = src.point;
        return gm_set_in(dst.pointAttributeSet, src.pointAttributeSet);
    }
    static void empty(TQ3PointData &d) { q3_release(d.pointAttributeSet); }
};

template <> struct Q3GeomTraits<TQ3LineData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypeLine;
    static constexpr TQ3AttributeSet TQ3LineData::*slot = &TQ3LineData::lineAttributeSet;
    static bool copy(const TQ3LineData &src, TQ3LineData &dst) {
        // The && chain stops at the first failure, so later members may be untouched when empty
        // runs; it must find them null, not uninitialised.
        if (gm_vertex_in(dst.vertices[0], src.vertices[0]) && gm_vertex_in(dst.vertices[1], src.vertices[1]) &&
            gm_set_in(dst.lineAttributeSet, src.lineAttributeSet))
            return true;
        empty(dst);
        return false;
    }
    static void empty(TQ3LineData &d) {
        gm_vertex_out(d.vertices[0]);
        gm_vertex_out(d.vertices[1]);
        q3_release(d.lineAttributeSet);
    }
};

template <> struct Q3GeomTraits<TQ3PolyLineData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypePolyLine;
    static constexpr TQ3AttributeSet TQ3PolyLineData::*slot = &TQ3PolyLineData::polyLineAttributeSet;
    static bool copy(const TQ3PolyLineData &src, TQ3PolyLineData &dst) {
        // Refused before dst is touched, so there is nothing to undo. The minimum of two also
        // keeps numVertices - 1 from wrapping.
        if (src.numVertices < 2)
            return false;
        bool ok = true;
        dst.numVertices = src.numVertices;
        dst.vertices = gm_vertices_in(src.vertices, src.numVertices, &ok);
        // There is one attribute set per segment, not per vertex: 5 vertices make 4 segments.
        if (ok)
            dst.segmentAttributeSet = gm_sets_in(src.segmentAttributeSet, src.numVertices - 1, &ok);
        if (ok)
            ok = gm_set_in(dst.polyLineAttributeSet, src.polyLineAttributeSet);
        if (!ok)
            empty(dst);
        return ok;
    }
    static void empty(TQ3PolyLineData &d) {
        gm_vertices_out(d.vertices, d.numVertices);
        // With a count of 0, numVertices - 1 would wrap to a huge unsigned value, so an empty
        // struct skips this.
        if (d.numVertices > 0)
            gm_sets_out(d.segmentAttributeSet, d.numVertices - 1);
        q3_release(d.polyLineAttributeSet);
        // Cleared last because both array releases above need the count.
        d.numVertices = 0;
    }
};

template <> struct Q3GeomTraits<TQ3MarkerData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypeMarker;
    static constexpr TQ3AttributeSet TQ3MarkerData::*slot = &TQ3MarkerData::markerAttributeSet;
    static bool copy(const TQ3MarkerData &src, TQ3MarkerData &dst) {
        const TQ3Bitmap &b = src.bitmap;
        // A row needs one bit per pixel, rounded up to whole bytes: a width of 9 needs (9 + 7) / 8
        // = 2. A bitmap with no width or no height is not held to this.
        if (b.width > 0 && b.height > 0 && b.rowBytes < (b.width + 7) / 8)
            return false;
        bool ok = true;
        // Struct assignment brings over the plain fields but also the source's pointers. The set
        // is nulled and the image replaced at once, so that empty does not release or free what
        // belongs to the source.
        dst = src;
        dst.markerAttributeSet = nullptr;
        // The size is computed as size_t, so large bitmaps do not overflow a 32-bit product on
        // 64-bit hosts.
        dst.bitmap.image = static_cast<TQ3Uns8 *>(gm_bytes_in(b.image, size_t(b.rowBytes) * b.height, &ok));
        if (ok)
            ok = gm_set_in(dst.markerAttributeSet, src.markerAttributeSet);
        if (!ok)
            empty(dst);
        return ok;
    }
    static void empty(TQ3MarkerData &d) {
        std::free(d.bitmap.image);
        d.bitmap.image = nullptr;
        q3_release(d.markerAttributeSet);
    }
};

template <> struct Q3GeomTraits<TQ3NURBCurveData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypeNURBCurve;
    static constexpr TQ3AttributeSet TQ3NURBCurveData::*slot = &TQ3NURBCurveData::curveAttributeSet;
    static bool copy(const TQ3NURBCurveData &src, TQ3NURBCurveData &dst) {
        // A curve needs an order of at least 2 and at least as many control points as its order.
        if (src.order < 2 || src.numPoints < src.order || !src.controlPoints || !src.knots)
            return false;
        // There are numPoints + order knots, finite and never decreasing. Repeats are allowed:
        // order 4 with 4 points takes 8 knots, such as 0 0 0 0 1 1 1 1.
        for (uint32_t i = 0; i < src.numPoints + src.order; ++i)
            if (!q3_finite(src.knots[i]) || (i > 0 && !(src.knots[i] >= src.knots[i - 1])))
                return false;
        for (uint32_t i = 0; i < src.numPoints; ++i)
            if (!q3_finite(src.controlPoints[i]))
                return false;
        bool ok = true;
        dst.order = src.order;
        dst.numPoints = src.numPoints;
        // Both arrays are plain numbers, so a byte copy is enough; the attribute set is the one
        // part that needs reference counting.
        dst.controlPoints = static_cast<TQ3RationalPoint4D *>(gm_bytes_in(src.controlPoints, sizeof(TQ3RationalPoint4D) * src.numPoints, &ok));
        dst.knots = static_cast<float *>(gm_bytes_in(src.knots, sizeof(float) * (src.numPoints + src.order), &ok));
        if (ok)
            ok = gm_set_in(dst.curveAttributeSet, src.curveAttributeSet);
        if (!ok)
            empty(dst);
        return ok;
    }
    static void empty(TQ3NURBCurveData &d) {
        // Both pointers are nulled after freeing, so calling empty again does not free them twice.
        std::free(d.controlPoints);
        std::free(d.knots);
        d.controlPoints = nullptr;
        d.knots = nullptr;
        q3_release(d.curveAttributeSet);
    }
};

extern "C" {

// The traits specialisations must stay above these lines, since C++ requires a specialisation to
// be declared before the first use that would instantiate it.
Q3_GEOMETRY_ENTRIES(Q3Point, TQ3PointData)
Q3_GEOMETRY_ENTRIES(Q3Line, TQ3LineData)
Q3_GEOMETRY_ENTRIES(Q3PolyLine, TQ3PolyLineData)
Q3_GEOMETRY_ENTRIES(Q3Marker, TQ3MarkerData)
Q3_GEOMETRY_ENTRIES(Q3NURBCurve, TQ3NURBCurveData)

TQ3Status Q3Point_GetPosition(TQ3GeometryObject point, TQ3Point3D *position) {
    // A null record means the handle is not a point geometry; the call then fails without writing
    // to position.
    auto *rec = gm_rec<TQ3PointData>(point);
    if (!rec || !q3_nonnull(position))
        return kQ3Failure;
    *position = rec->data.point;
    return kQ3Success;
}

TQ3Status Q3Point_SetPosition(TQ3GeometryObject point, const TQ3Point3D *position) {
    auto *rec = gm_rec<TQ3PointData>(point);
    if (!rec || !q3_nonnull(position))
        return kQ3Failure;
    // Changes the stored copy in place, leaving the attribute set as it was.
    rec->data.point = *position;
    return kQ3Success;
}

TQ3Status Q3Marker_GetPosition(TQ3GeometryObject marker, TQ3Point3D *location) {
    auto *rec = gm_rec<TQ3MarkerData>(marker);
    if (!rec || !q3_nonnull(location))
        return kQ3Failure;
    *location = rec->data.location;
    return kQ3Success;
}

TQ3Status Q3Marker_SetPosition(TQ3GeometryObject marker, const TQ3Point3D *location) {
    auto *rec = gm_rec<TQ3MarkerData>(marker);
    if (!rec || !q3_nonnull(location))
        return kQ3Failure;
    // Moves the marker alone; its bitmap and attribute set stay as they were.
    rec->data.location = *location;
    return kQ3Success;
}

TQ3Status Q3NURBCurve_GetControlPoint(TQ3GeometryObject curve, TQ3Uns32 pointIndex, TQ3RationalPoint4D *point4D) {
    auto *rec = gm_rec<TQ3NURBCurveData>(curve);
    // The index is unsigned, so one upper bound check covers it: with 4 points, 0 to 3 are valid.
    // The error is posted here only when the curve itself was accepted.
    if (!rec || !point4D || pointIndex >= rec->data.numPoints) {
        if (rec)
            q3_post(kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    *point4D = rec->data.controlPoints[pointIndex];
    return kQ3Success;
}

TQ3Status Q3NURBCurve_SetControlPoint(TQ3GeometryObject curve, TQ3Uns32 pointIndex, const TQ3RationalPoint4D *point4D) {
    auto *rec = gm_rec<TQ3NURBCurveData>(curve);
    if (!rec || !point4D || pointIndex >= rec->data.numPoints) {
        if (rec)
            q3_post(kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    // Holds single edits to the rule copy applies to the whole array, so stored control points
    // stay finite.
    if (!q3_finite(*point4D))
        return kQ3Failure;
    rec->data.controlPoints[pointIndex] = *point4D;
    return kQ3Success;
}

} // extern "C"
