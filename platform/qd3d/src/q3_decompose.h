// Internal: geometry broken down into triangles, polylines and points.
//
// Every geometry kind decomposes into these three primitive lists in its
// local coordinates. The drawing pass uses them to feed renderers that
// lack a method for a kind; picking and bounding use them for every kind.
// Vertex and primitive attribute sets in the lists are references owned by
// the Q3Decomposed record (released when it dies), so the pieces can be
// handed to *_New calls or renderer methods as they are.
#ifndef QD3D_SRC_Q3_DECOMPOSE_H
#define QD3D_SRC_Q3_DECOMPOSE_H

#include "q3_core.h"

#include <functional>
#include <vector>

struct Q3DecTriangle {
    TQ3Vertex3D v[3];
    TQ3AttributeSet set; // the piece's own attributes (may be null)
};

struct Q3DecPolyline {
    std::vector<TQ3Vertex3D> v;
    TQ3AttributeSet set;
};

struct Q3DecPoint {
    TQ3Point3D point;
    TQ3AttributeSet set;
};

struct Q3Decomposed {
    bool wantAttributes = true; // false: skip building attribute sets (picking, bounds)
    std::vector<Q3DecTriangle> triangles;
    std::vector<Q3DecPolyline> polylines;
    std::vector<Q3DecPoint> points;
    std::vector<TQ3Object> held;
    std::vector<std::function<void()>> cleanups;

    Q3Decomposed() = default;
    Q3Decomposed(const Q3Decomposed &) = delete;
    Q3Decomposed &operator=(const Q3Decomposed &) = delete;
    ~Q3Decomposed();
    // Keeps a reference the record now owns; answers the object.
    TQ3Object own(TQ3Object object);
};

// Breaks geometry into pieces; curved surfaces and curves are tessellated
// as the subdivision style says. Failure for an unknown kind.
TQ3Status dc_decompose(TQ3GeometryObject geometry, const TQ3SubdivisionStyleData &subdivision, Q3Decomposed &out);

// A new attribute set: parent's attributes overridden by child's; null when
// both are null; one of them (with a new reference) when the other is null.
TQ3AttributeSet dc_merge_sets(TQ3AttributeSet parent, TQ3AttributeSet child);

// Triangulates a polygon with holes (contour 0 the outline, the others
// holes; even-odd). points: all contours' points in order; counts: each
// contour's length. Answers index triples into points, counter-clockwise
// seen from the side the outline's normal points to.
std::vector<uint32_t> dc_triangulate(const std::vector<TQ3Point3D> &points, const std::vector<uint32_t> &counts);

#endif
