// Bounding passes: every submitted geometry widens the pass's box (and, for
// sphere passes, adds its points) in world coordinates.
//
// Boxes, whole ellipsoids and cones are bounded analytically: an ellipse
// or ellipsoid with centre o and axis vectors a, b, c (already carried to
// world space) reaches o +- sqrt(a_i^2 + b_i^2 + c_i^2) along world axis i,
// so the unit-radius widget bounds to exactly its radii. For sphere passes
// the same shape is one ball around its centre, as wide as its longest
// axis when the axes are perpendicular (else the root of their squared
// lengths summed), so a sphere bounds to its own radius and not to the
// corners of its box. Everything else is bounded by the points of its
// decomposition.
#include "q3_decompose.h"
#include "q3_view.h"

#include <algorithm>
#include <cmath>

namespace {

// A point that is not finite is left out, whatever came before it.
void bd_box(Q3View *v, const TQ3Point3D &world) {
    if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z))
        return;
    if (v->boundEmpty) {
        v->boundMin = v->boundMax = world;
        v->boundEmpty = false;
    } else {
        v->boundMin = {std::min(v->boundMin.x, world.x), std::min(v->boundMin.y, world.y), std::min(v->boundMin.z, world.z)};
        v->boundMax = {std::max(v->boundMax.x, world.x), std::max(v->boundMax.y, world.y), std::max(v->boundMax.z, world.z)};
    }
}

void bd_ball(Q3View *v, const TQ3Point3D &centre, double radius) {
    if (std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z) && std::isfinite(float(radius)))
        v->boundBalls.push_back({centre, float(radius)});
}

void bd_point(Q3View *v, const TQ3Point3D &world) {
    bd_box(v, world);
    if (v->pass == kQ3PassBoundSphere)
        bd_ball(v, world, 0.0);
}

void bd_local(Q3View *v, const TQ3Point3D &local) {
    TQ3Point3D w;
    Q3Point3D_Transform(&local, &q3_view_state(v).localToWorld, &w);
    bd_point(v, w);
}

// An ellipsoid (or, with c zero, an ellipse) with local centre o and axes.
void bd_ellipsoid(Q3View *v, const TQ3Point3D &o, const TQ3Vector3D *axes, int n) {
    const TQ3Matrix4x4 &m = q3_view_state(v).localToWorld;
    TQ3Point3D c;
    Q3Point3D_Transform(&o, &m, &c);
    TQ3Vector3D w[3];
    for (int i = 0; i < n; ++i)
        Q3Vector3D_Transform(&axes[i], &m, &w[i]);
    // In double: the squares of radii of 1e20 and more overflow float.
    double e[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        e[0] += double(w[i].x) * w[i].x;
        e[1] += double(w[i].y) * w[i].y;
        e[2] += double(w[i].z) * w[i].z;
    }
    for (double &x : e)
        x = std::sqrt(x);
    bd_box(v, {float(c.x - e[0]), float(c.y - e[1]), float(c.z - e[2])});
    bd_box(v, {float(c.x + e[0]), float(c.y + e[1]), float(c.z + e[2])});
    if (v->pass == kQ3PassBoundSphere) {
        double longest = 0.0, sum = 0.0, skew = 0.0;
        for (int i = 0; i < n; ++i) {
            double len2 = double(w[i].x) * w[i].x + double(w[i].y) * w[i].y + double(w[i].z) * w[i].z;
            longest = std::max(longest, len2);
            sum += len2;
            for (int j = i + 1; j < n; ++j)
                skew = std::max(skew,
                                std::fabs(double(w[i].x) * w[j].x + double(w[i].y) * w[j].y + double(w[i].z) * w[j].z));
        }
        bool perpendicular = skew <= 1e-6 * sum;
        bd_ball(v, c, std::sqrt(perpendicular ? longest : sum));
    }
}

bool bd_whole(float u0, float u1, float v0, float v1) { return u0 == 0.0f && u1 == 1.0f && v0 == 0.0f && v1 == 1.0f; }

bool bd_projective(const TQ3Matrix4x4 &m) { return m.value[0][3] != 0 || m.value[1][3] != 0 || m.value[2][3] != 0 || m.value[3][3] != 1; }

} // namespace

TQ3Status bd_geometry(Q3View *v, TQ3GeometryObject g) {
    TQ3ObjectType type = Q3Geometry_GetType(g);
    bool affine = !bd_projective(q3_view_state(v).localToWorld);
    if (affine && type == kQ3GeometryTypeEllipsoid) {
        TQ3EllipsoidData d;
        if (Q3Ellipsoid_GetData(g, &d) != kQ3Success)
            return kQ3Failure;
        bool whole = bd_whole(d.uMin, d.uMax, d.vMin, d.vMax);
        TQ3Vector3D axes[3] = {d.majorRadius, d.minorRadius, d.orientation};
        if (whole)
            bd_ellipsoid(v, d.origin, axes, 3);
        Q3Ellipsoid_EmptyData(&d);
        if (whole)
            return kQ3Success;
    } else if (affine && type == kQ3GeometryTypeCone) {
        TQ3ConeData d;
        if (Q3Cone_GetData(g, &d) != kQ3Success)
            return kQ3Failure;
        bool whole = bd_whole(d.uMin, d.uMax, d.vMin, d.vMax);
        if (whole) {
            TQ3Vector3D axes[2] = {d.majorRadius, d.minorRadius};
            bd_ellipsoid(v, d.origin, axes, 2);
            bd_local(v, {d.origin.x + d.orientation.x, d.origin.y + d.orientation.y, d.origin.z + d.orientation.z});
        }
        Q3Cone_EmptyData(&d);
        if (whole)
            return kQ3Success;
    }
    Q3Decomposed d;
    d.wantAttributes = false;
    if (dc_decompose(g, q3_view_state(v).subdivision, d) != kQ3Success)
        return kQ3Failure;
    for (const Q3DecTriangle &t : d.triangles)
        for (const TQ3Vertex3D &p : t.v)
            bd_local(v, p.point);
    for (const Q3DecPolyline &l : d.polylines)
        for (const TQ3Vertex3D &p : l.v)
            bd_local(v, p.point);
    for (const Q3DecPoint &p : d.points)
        bd_local(v, p.point);
    return kQ3Success;
}
