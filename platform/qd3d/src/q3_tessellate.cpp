// Tessellation of the curved kinds into the decomposition lists: boxes
// (six faces of two triangles), cones and ellipsoids (a u x v grid of
// triangles with outward normals and surface UV per vertex) and NURBS
// curves (a polyline through points evaluated with de Boor's algorithm on
// the homogeneous control points).
//
// Segment counts follow the subdivision style: constant = c1 around and c2
// along; world space = enough segments that none is longer than c1;
// screen space (not known here) = 32. Counts stay within 3..256.
#include "q3_decompose.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a box, ellipsoid, cone or NURBS curve into triangles or a polyline appended to a
// Q3Decomposed. dc_tessellate picks the routine by geometry type; the routine reads the object's
// data through tv_data, then computes points and, for surfaces when attributes are wanted, a
// normal and UV per vertex. Ellipsoid and cone share tv_grid, which calls back for each point, and
// afterwards use tv_orient to make the winding agree with the normals. The output holds plain
// pointers to attribute sets, so the records and sets behind them are tied to the decomposition.
constexpr float kPi = 3.14159265358979323846f;

TQ3Vector3D tv_add(TQ3Vector3D a, TQ3Vector3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TQ3Vector3D tv_scale(TQ3Vector3D a, float s) { return {a.x * s, a.y * s, a.z * s}; }
TQ3Vector3D tv_cross(TQ3Vector3D a, TQ3Vector3D b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float tv_dot(TQ3Vector3D a, TQ3Vector3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float tv_len(TQ3Vector3D a) { return std::sqrt(tv_dot(a, a)); }
TQ3Vector3D tv_norm(TQ3Vector3D a) {
    float l = tv_len(a);
    return l > 0 ? tv_scale(a, 1.0f / l) : a;
}
TQ3Point3D tv_at(TQ3Point3D o, TQ3Vector3D d) { return {o.x + d.x, o.y + d.y, o.z + d.z}; }

// Only the constant method uses c and only world space uses length, which it divides by c1
// whichever direction is asked for. With c1 0.5, a length of 6.28 gives 13 segments.
uint32_t tv_count(const TQ3SubdivisionStyleData &s, float c, float length) {
    float n = 32.0f;
    if (s.method == kQ3SubdivisionMethodConstant)
        n = c;
    else if (s.method == kQ3SubdivisionMethodWorldSpace && s.c1 > 0)
        n = std::ceil(length / s.c1);
    // Clamped while still a float, so the cast is in range. Fractions are cut off, and a constant
    // of 1 still gives 3 segments.
    return static_cast<uint32_t>(std::clamp(n, 3.0f, 256.0f));
}

TQ3Vertex3D tv_vertex(Q3Decomposed &out, TQ3Point3D p, TQ3Vector3D normal, float u, float v) {
    TQ3Vertex3D vx{p, nullptr};
    if (out.wantAttributes) {
        vx.attributeSet = out.own(Q3AttributeSet_New());
        if (vx.attributeSet) {
            TQ3Vector3D n = tv_norm(normal);
            TQ3Param2D uv{u, v};
            Q3AttributeSet_Add(vx.attributeSet, kQ3AttributeTypeNormal, &n);
            Q3AttributeSet_Add(vx.attributeSet, kQ3AttributeTypeSurfaceUV, &uv);
        }
    }
    return vx;
}

// A kind's data read from its object into a record that lives with the
// decomposition and is emptied with it; null when the object has none.
template <typename Data, TQ3Status (*GetData)(TQ3GeometryObject, Data *), TQ3Status (*EmptyData)(Data *)>
Data *tv_data(TQ3GeometryObject g, Q3Decomposed &out) {
    auto *d = new Data{};
    if (GetData(g, d) != kQ3Success) {
        delete d;
        return nullptr;
    }
    // The record must outlive this call because triangles and polylines keep the attribute set
    // pointers found in it.
    out.cleanups.push_back([d] {
        EmptyData(d);
        delete d;
    });
    return d;
}

// A quad a b c d (counter-clockwise from outside) as two triangles.
void tv_quad(Q3Decomposed &out, const TQ3Vertex3D &a, const TQ3Vertex3D &b, const TQ3Vertex3D &c, const TQ3Vertex3D &d, TQ3AttributeSet set) {
    out.triangles.push_back({{a, b, c}, set});
    out.triangles.push_back({{a, c, d}, set});
}

TQ3Status tv_box(TQ3GeometryObject g, Q3Decomposed &out) {
    auto *d = tv_data<TQ3BoxData, Q3Box_GetData, Q3Box_EmptyData>(g, out);
    if (!d)
        return kQ3Failure;
    TQ3Vector3D ax[3] = {d->orientation, d->majorAxis, d->minorAxis};
    // right-handed frame: flip the face winding when the axes are left-handed
    bool flip = tv_dot(tv_cross(ax[0], ax[1]), ax[2]) < 0;
    // Faces come in pairs, near then far, along the orientation, major and minor axes: f = 3 is
    // the far face on the major axis. faceAttributeSet is indexed by f, so this order must not
    // change.
    for (int f = 0; f < 6; ++f) {
        int axis = f / 2; // the face is perpendicular to ax[axis]
        bool far = f % 2 == 1;
        // Taken in cyclic order, so that e1 x e2 points to the same side as ax[axis] when the axes
        // are right-handed.
        const TQ3Vector3D &e1 = ax[(axis + 1) % 3], &e2 = ax[(axis + 2) % 3];
        TQ3Point3D base = far ? tv_at(d->origin, ax[axis]) : d->origin;
        TQ3Vector3D normal = tv_cross(e1, e2);
        if (!far)
            normal = tv_scale(normal, -1.0f);
        if (flip)
            normal = tv_scale(normal, -1.0f);
        TQ3Point3D p00 = base, p10 = tv_at(base, e1), p11 = tv_at(p10, e2), p01 = tv_at(base, e2);
        TQ3AttributeSet set = d->boxAttributeSet;
        if (d->faceAttributeSet && out.wantAttributes)
            set = out.own(dc_merge_sets(d->boxAttributeSet, d->faceAttributeSet[f]));
        TQ3Vertex3D a = tv_vertex(out, p00, normal, 0, 0), b = tv_vertex(out, p10, normal, 1, 0);
        TQ3Vertex3D c = tv_vertex(out, p11, normal, 1, 1), e = tv_vertex(out, p01, normal, 0, 1);
        // winding counter-clockwise seen along the outward normal
        if (tv_dot(tv_cross(e1, e2), normal) > 0)
            tv_quad(out, a, b, c, e, set);
        else
            tv_quad(out, a, e, c, b, set);
    }
    return kQ3Success;
}

// A parametric surface on [uMin,uMax] x [vMin,vMax] as a grid.
template <class F> void tv_grid(Q3Decomposed &out, uint32_t nu, uint32_t nv, float u0, float u1, float v0, float v1, F point, TQ3AttributeSet set) {
    // Holds nv + 1 rows of nu + 1 vertices: 32 by 16 cells need 33 * 17 = 561. On a full turn the
    // first and last columns meet in space but stay separate vertices, so u can run to its end
    // instead of jumping back.
    std::vector<TQ3Vertex3D> grid((nu + 1) * (nv + 1));
    for (uint32_t j = 0; j <= nv; ++j)
        for (uint32_t i = 0; i <= nu; ++i) {
            float u = u0 + (u1 - u0) * float(i) / float(nu), v = v0 + (v1 - v0) * float(j) / float(nv);
            TQ3Point3D p;
            TQ3Vector3D n;
            point(u, v, p, n);
            grid[j * (nu + 1) + i] = tv_vertex(out, p, n, u, v);
        }
    for (uint32_t j = 0; j < nv; ++j)
        for (uint32_t i = 0; i < nu; ++i) {
            const TQ3Vertex3D &a = grid[j * (nu + 1) + i], &b = grid[j * (nu + 1) + i + 1];
            const TQ3Vertex3D &c = grid[(j + 1) * (nu + 1) + i + 1], &d = grid[(j + 1) * (nu + 1) + i];
            // drop triangles that collapse at a pole
            TQ3Vector3D ab{b.point.x - a.point.x, b.point.y - a.point.y, b.point.z - a.point.z};
            TQ3Vector3D ac{c.point.x - a.point.x, c.point.y - a.point.y, c.point.z - a.point.z};
            TQ3Vector3D ad{d.point.x - a.point.x, d.point.y - a.point.y, d.point.z - a.point.z};
            if (tv_len(tv_cross(ab, ac)) > 0)
                out.triangles.push_back({{a, b, c}, set});
            // At a cone's tip c and d coincide, so this triangle has no area and is dropped while
            // a, b, c remains.
            if (tv_len(tv_cross(ac, ad)) > 0)
                out.triangles.push_back({{a, c, d}, set});
        }
}

// Orders a triangle list so that normals stored at vertices face the
// triangles' winding (counter-clockwise front): the grids above are built
// in parameter order, which may be either way round.
void tv_orient(Q3Decomposed &out, size_t first) {
    for (size_t t = first; t < out.triangles.size(); ++t) {
        Q3DecTriangle &tri = out.triangles[t];
        TQ3Vector3D e1{tri.v[1].point.x - tri.v[0].point.x, tri.v[1].point.y - tri.v[0].point.y, tri.v[1].point.z - tri.v[0].point.z};
        TQ3Vector3D e2{tri.v[2].point.x - tri.v[0].point.x, tri.v[2].point.y - tri.v[0].point.y, tri.v[2].point.z - tri.v[0].point.z};
        TQ3Vector3D n{};
        bool have = false;
        for (int k = 0; k < 3 && !have; ++k)
            if (tri.v[k].attributeSet && Q3AttributeSet_Get(tri.v[k].attributeSet, kQ3AttributeTypeNormal, &n) == kQ3Success)
                have = true;
        // A negative product means the winding faces against the normal, and swapping two corners
        // turns it round. A triangle without a normal stays as it is.
        if (have && tv_dot(tv_cross(e1, e2), n) < 0)
            std::swap(tri.v[1], tri.v[2]);
    }
}

TQ3Status tv_ellipsoid(TQ3GeometryObject g, const TQ3SubdivisionStyleData &s, Q3Decomposed &out) {
    auto *d = tv_data<TQ3EllipsoidData, Q3Ellipsoid_GetData, Q3Ellipsoid_EmptyData>(g, out);
    if (!d)
        return kQ3Failure;
    TQ3Vector3D a = d->majorRadius, b = d->minorRadius, c = d->orientation;
    float r = std::max({tv_len(a), tv_len(b), tv_len(c)});
    // World space with r = 1 and c1 = 0.5 gives 13 segments around and 7 from pole to pole. The
    // full circle is measured even if uMin to uMax covers only part of it.
    uint32_t nu = tv_count(s, s.c1, 2 * kPi * r), nv = tv_count(s, s.c2, kPi * r);
    // Normals do not scale like points when the radii differ; these cross products give the right
    // weights. For a = (2,0,0), b = (0,1,0) and c = (0,0,1), the equator point at 45 degrees gets
    // the direction (1,2,0).
    TQ3Vector3D bc = tv_cross(b, c), ca = tv_cross(c, a), ab = tv_cross(a, b);
    // Left-handed axes would turn the normals inwards, and the sign undoes that.
    float sign = tv_dot(a, bc) < 0 ? -1.0f : 1.0f;
    size_t first = out.triangles.size();
    // u around (angle 2 pi u), v from the bottom pole (v = 0) to the top
    tv_grid(out, nu, nv, d->uMin, d->uMax, d->vMin, d->vMax, [&](float u, float v, TQ3Point3D &p, TQ3Vector3D &n) {
        float th = 2 * kPi * u, ph = kPi * (v - 0.5f);
        float cx = std::cos(ph) * std::cos(th), cy = std::cos(ph) * std::sin(th), cz = std::sin(ph);
        p = tv_at(d->origin, tv_add(tv_add(tv_scale(a, cx), tv_scale(b, cy)), tv_scale(c, cz)));
        n = tv_scale(tv_add(tv_add(tv_scale(bc, cx), tv_scale(ca, cy)), tv_scale(ab, cz)), sign);
    }, d->ellipsoidAttributeSet);
    // tv_orient reads the normals from the vertex sets, so without attributes it would have
    // nothing to go by.
    if (out.wantAttributes)
        tv_orient(out, first);
    return kQ3Success;
}

TQ3Status tv_cone(TQ3GeometryObject g, const TQ3SubdivisionStyleData &s, Q3Decomposed &out) {
    auto *d = tv_data<TQ3ConeData, Q3Cone_GetData, Q3Cone_EmptyData>(g, out);
    if (!d)
        return kQ3Failure;
    TQ3Vector3D a = d->majorRadius, b = d->minorRadius, c = d->orientation;
    float r = std::max(tv_len(a), tv_len(b));
    // The side is straight from rim to tip, so it gets a quarter of the usual count along its
    // length, but at least one: 32 gives 8 and 3 gives 1.
    uint32_t nu = tv_count(s, s.c1, 2 * kPi * r), nv = std::max<uint32_t>(1, tv_count(s, s.c2, tv_len(c)) / 4);
    TQ3AttributeSet side = d->coneAttributeSet;
    if (d->faceAttributeSet && out.wantAttributes)
        side = out.own(dc_merge_sets(d->coneAttributeSet, d->faceAttributeSet));
    size_t first = out.triangles.size();
    tv_grid(out, nu, nv, d->uMin, d->uMax, d->vMin, d->vMax, [&](float u, float v, TQ3Point3D &p, TQ3Vector3D &n) {
        float th = 2 * kPi * u;
        TQ3Vector3D radial = tv_add(tv_scale(a, std::cos(th)), tv_scale(b, std::sin(th)));
        TQ3Vector3D tangent = tv_add(tv_scale(a, -std::sin(th)), tv_scale(b, std::cos(th)));
        p = tv_at(d->origin, tv_add(tv_scale(radial, 1 - v), tv_scale(c, v)));
        // Crosses the direction around the rim with the line from rim to tip. It does not depend
        // on v, so the normal is defined even at the tip, where the points of a row coincide.
        n = tv_cross(tangent, tv_add(c, tv_scale(radial, -1.0f)));
        if (tv_dot(n, radial) < 0)
            n = tv_scale(n, -1.0f);
    }, side);
    if (d->caps & kQ3EndCapMaskBottom) {
        TQ3AttributeSet bottom = d->coneAttributeSet;
        if (d->bottomAttributeSet && out.wantAttributes)
            bottom = out.own(dc_merge_sets(d->coneAttributeSet, d->bottomAttributeSet));
        TQ3Vector3D down = tv_scale(c, -1.0f);
        TQ3Vertex3D centre = tv_vertex(out, d->origin, down, 0.5f, 0.5f);
        for (uint32_t i = 0; i < nu; ++i) {
            // Takes the same steps in u as the side, so the cap's rim falls on the side's points
            // at v = 0.
            float t0 = 2 * kPi * (d->uMin + (d->uMax - d->uMin) * float(i) / float(nu));
            float t1 = 2 * kPi * (d->uMin + (d->uMax - d->uMin) * float(i + 1) / float(nu));
            TQ3Point3D p0 = tv_at(d->origin, tv_add(tv_scale(a, std::cos(t0)), tv_scale(b, std::sin(t0))));
            TQ3Point3D p1 = tv_at(d->origin, tv_add(tv_scale(a, std::cos(t1)), tv_scale(b, std::sin(t1))));
            TQ3Vertex3D v0 = tv_vertex(out, p0, down, 0.5f + 0.5f * std::cos(t0), 0.5f + 0.5f * std::sin(t0));
            TQ3Vertex3D v1 = tv_vertex(out, p1, down, 0.5f + 0.5f * std::cos(t1), 0.5f + 0.5f * std::sin(t1));
            out.triangles.push_back({{centre, v1, v0}, bottom});
        }
    }
    if (out.wantAttributes)
        tv_orient(out, first);
    return kQ3Success;
}

TQ3Status tv_nurb_curve(TQ3GeometryObject g, const TQ3SubdivisionStyleData &s, Q3Decomposed &out) {
    auto *d = tv_data<TQ3NURBCurveData, Q3NURBCurve_GetData, Q3NURBCurve_EmptyData>(g, out);
    if (!d)
        return kQ3Failure;
    const uint32_t k = d->order, n = d->numPoints;
    const float *t = d->knots;
    float length = 0;
    // The length of the control polygon stands in for the curve's. A zero weight is replaced by 1
    // to avoid dividing by it.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const TQ3RationalPoint4D &p = d->controlPoints[i], &q = d->controlPoints[i + 1];
        float pw = p.w != 0 ? p.w : 1, qw = q.w != 0 ? q.w : 1;
        TQ3Vector3D dv{q.x / qw - p.x / pw, q.y / qw - p.y / pw, q.z / qw - p.z / pw};
        length += tv_len(dv);
    }
    Q3DecPolyline line{{}, d->curveAttributeSet};
    std::vector<TQ3RationalPoint4D> work(k);
    // The curve runs over the n - k + 1 knot spans from k - 1 to n - 1. With 4 points, order 4 and
    // knots 0 0 0 0 1 1 1 1, only span 3 is visited, running from 0 to 1.
    for (uint32_t span = k - 1; span < n; ++span) {
        float t0 = t[span], t1 = t[span + 1];
        if (t1 <= t0)
            continue;
        // Each span gets an equal share of the length: 12 over 7 points of order 4 is 3 per span.
        uint32_t segs = tv_count(s, s.c1, length / float(n - k + 1));
        // Later spans skip j = 0, the point where the one before ended, so two spans of 3 segments
        // give 7 points.
        for (uint32_t j = line.v.empty() ? 0 : 1; j <= segs; ++j) {
            float x = t0 + (t1 - t0) * float(j) / float(segs);
            for (uint32_t i = 0; i < k; ++i)
                work[i] = d->controlPoints[span - (k - 1) + i];
            // Each round blends neighbours in place. The inner loop runs downwards because work[i
            // - 1] must still hold the previous round's value when it is read.
            for (uint32_t r = 1; r < k; ++r)
                for (uint32_t i = k - 1; i >= r; --i) {
                    uint32_t idx = span - (k - 1) + i;
                    float den = t[idx + k - r] - t[idx];
                    // Equal knots leave a zero denominator, and alpha 0 then takes the left point.
                    float alpha = den > 0 ? (x - t[idx]) / den : 0;
                    work[i].x = (1 - alpha) * work[i - 1].x + alpha * work[i].x;
                    work[i].y = (1 - alpha) * work[i - 1].y + alpha * work[i].y;
                    work[i].z = (1 - alpha) * work[i - 1].z + alpha * work[i].z;
                    work[i].w = (1 - alpha) * work[i - 1].w + alpha * work[i].w;
                }
            // After the last round the curve point is in the last entry, still homogeneous, and
            // has to be divided by its weight.
            const TQ3RationalPoint4D &p = work[k - 1];
            float w = p.w != 0 ? p.w : 1;
            line.v.push_back({{p.x / w, p.y / w, p.z / w}, nullptr});
        }
    }
    if (line.v.size() >= 2)
        out.polylines.push_back(std::move(line));
    return kQ3Success;
}

} // namespace

// The box takes no subdivision style, since its faces are flat. A geometry type not listed here
// fails without touching out.
TQ3Status dc_tessellate(TQ3GeometryObject g, const TQ3SubdivisionStyleData &s, Q3Decomposed &out) {
    switch (Q3Geometry_GetType(g)) {
    case kQ3GeometryTypeBox:
        return tv_box(g, out);
    case kQ3GeometryTypeEllipsoid:
        return tv_ellipsoid(g, s, out);
    case kQ3GeometryTypeCone:
        return tv_cone(g, s, out);
    case kQ3GeometryTypeNURBCurve:
        return tv_nurb_curve(g, s, out);
    default:
        return kQ3Failure;
    }
}
