// Picking passes: each submitted geometry is decomposed, carried to window
// coordinates and tested against the pick point; the nearest hit of the
// geometry (if any) is kept with the state in force. The pass end sorts
// the hits and stores them in the pick.
//
// Depth along a triangle or segment is interpolated perspective-correctly
// (barycentric weights divided by w) so the world hit point lies on the
// surface under the pixel. Pieces with a vertex behind the eye (w <= 0) or
// not finite are not tested.
#include "q3_decompose.h"
#include "q3_view.h"

#include <algorithm>
#include <cmath>

namespace {

// Window coordinates and weights are computed in double: far-off window
// points (1e19 and beyond) overflow float areas. A vertex whose world or
// window position is not finite gets a NaN w, so that every piece it is part
// of is left out whatever its order; the weight tests are written as
// !(w >= 0) so that a NaN weight fails them.
struct PkVertex {
    double x = 0, y = 0, w = 0; // window x, y and the homogeneous w
    TQ3Point3D world{};
};

bool pk_finite(const TQ3Point3D &p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

PkVertex pk_project(Q3View *v, const TQ3Point3D &local) {
    PkVertex out;
    Q3Point3D_Transform(&local, &q3_view_state(v).localToWorld, &out.world);
    const auto &a = v->worldToWindow.value;
    const double x = out.world.x, y = out.world.y, z = out.world.z;
    const double hx = x * a[0][0] + y * a[1][0] + z * a[2][0] + a[3][0];
    const double hy = x * a[0][1] + y * a[1][1] + z * a[2][1] + a[3][1];
    const double hw = x * a[0][3] + y * a[1][3] + z * a[2][3] + a[3][3];
    out.w = hw;
    if (hw > 0.0) {
        out.x = hx / hw;
        out.y = hy / hw;
    }
    if (!pk_finite(out.world) || !std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(hw))
        out.w = std::nan("");
    return out;
}

float pk_distance(Q3View *v, const TQ3Point3D &p) {
    double dx = double(p.x) - v->eye.x, dy = double(p.y) - v->eye.y, dz = double(p.z) - v->eye.z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// World point at perspective-correct weights of window-space weights b.
TQ3Point3D pk_blend(const PkVertex *const *v, const double *b, int n) {
    double s = 0;
    double wb[3];
    for (int i = 0; i < n; ++i) {
        wb[i] = b[i] / v[i]->w;
        s += wb[i];
    }
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < n; ++i) {
        double k = wb[i] / s;
        x += k * v[i]->world.x;
        y += k * v[i]->world.y;
        z += k * v[i]->world.z;
    }
    return {float(x), float(y), float(z)};
}

struct PkBest {
    bool hit = false;
    float distance = 0;
    TQ3Point3D xyz{};
    void offer(Q3View *v, const TQ3Point3D &p) {
        if (!pk_finite(p))
            return;
        float d = pk_distance(v, p);
        if (!hit || d < distance) {
            hit = true;
            distance = d;
            xyz = p;
        }
    }
};

void pk_triangle(Q3View *v, const PkVertex &a, const PkVertex &b, const PkVertex &c, double px, double py,
                 PkBest &best) {
    if (!(a.w > 0) || !(b.w > 0) || !(c.w > 0))
        return;
    // Weights from the edges at a and the point's offset from a: no two
    // products of the point's (possibly huge) coordinates are subtracted.
    const double e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - a.x, e2y = c.y - a.y;
    const double dx = px - a.x, dy = py - a.y;
    const double area = e1x * e2y - e2x * e1y;
    if (!(area != 0) || !std::isfinite(area))
        return;
    const double w1 = (dx * e2y - e2x * dy) / area;
    const double w2 = (e1x * dy - dx * e1y) / area;
    const double w0 = 1.0 - w1 - w2;
    if (!(w0 >= 0) || !(w1 >= 0) || !(w2 >= 0))
        return;
    const PkVertex *vs[3] = {&a, &b, &c};
    double ws[3] = {w0, w1, w2};
    best.offer(v, pk_blend(vs, ws, 3));
}

void pk_segment(Q3View *v, const PkVertex &a, const PkVertex &b, double px, double py, double tolerance, PkBest &best) {
    if (!(a.w > 0) || !(b.w > 0))
        return;
    double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    double qx = a.x + t * dx - px, qy = a.y + t * dy - py;
    if (!(std::sqrt(qx * qx + qy * qy) <= tolerance))
        return;
    const PkVertex *vs[2] = {&a, &b};
    double ws[2] = {1 - t, t};
    best.offer(v, pk_blend(vs, ws, 2));
}

} // namespace

TQ3Status pk_geometry(Q3View *v, TQ3GeometryObject g) {
    Q3Decomposed d;
    d.wantAttributes = false;
    if (dc_decompose(g, q3_view_state(v).subdivision, d) != kQ3Success)
        return kQ3Failure;
    Q3Pick *pick = static_cast<Q3Pick *>(v->pick);
    const double px = pick->data.point.x, py = pick->data.point.y;
    PkBest best;
    for (const Q3DecTriangle &t : d.triangles)
        pk_triangle(v, pk_project(v, t.v[0].point), pk_project(v, t.v[1].point), pk_project(v, t.v[2].point), px, py, best);
    for (const Q3DecPolyline &l : d.polylines) {
        std::vector<PkVertex> pv(l.v.size());
        for (size_t i = 0; i < l.v.size(); ++i)
            pv[i] = pk_project(v, l.v[i].point);
        for (size_t i = 0; i + 1 < pv.size(); ++i)
            pk_segment(v, pv[i], pv[i + 1], px, py, pick->data.edgeTolerance, best);
    }
    for (const Q3DecPoint &p : d.points) {
        PkVertex pv = pk_project(v, p.point);
        double dx = pv.x - px, dy = pv.y - py;
        if (pv.w > 0 && std::sqrt(dx * dx + dy * dy) <= pick->data.vertexTolerance)
            best.offer(v, pv.world);
    }
    if (!best.hit)
        return kQ3Success;
    Q3Hit hit;
    hit.pickID = q3_view_state(v).pickID;
    hit.root = q3_ref(v->pathRoot);
    hit.path = v->path;
    hit.object = q3_ref(g);
    hit.localToWorld = q3_view_state(v).localToWorld;
    hit.xyz = best.xyz;
    hit.distance = best.distance;
    v->passHits.push_back(hit);
    return kQ3Success;
}

void pk_pass_end(Q3View *v) {
    Q3Pick *pick = static_cast<Q3Pick *>(v->pick);
    std::vector<Q3Hit> hits;
    hits.swap(v->passHits);
    if (pick->data.data.sort == kQ3PickSortNearToFar)
        std::stable_sort(hits.begin(), hits.end(), [](const Q3Hit &a, const Q3Hit &b) { return a.distance < b.distance; });
    else if (pick->data.data.sort == kQ3PickSortFarToNear)
        std::stable_sort(hits.begin(), hits.end(), [](const Q3Hit &a, const Q3Hit &b) { return a.distance > b.distance; });
    TQ3Uns32 keep = pick->data.data.numHitsToReturn;
    if (keep != 0 && hits.size() > keep) {
        for (size_t i = keep; i < hits.size(); ++i) {
            q3_release(hits[i].root);
            q3_release(hits[i].object);
        }
        hits.resize(keep);
    }
    Q3Pick_EmptyHitList(pick);
    pick->hits = std::move(hits);
    pick->passMask = pick->data.data.mask & 0x3Fu;
}
