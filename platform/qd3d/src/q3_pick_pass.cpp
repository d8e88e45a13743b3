// Picking passes: each submitted geometry is decomposed, carried to window
// coordinates and tested against the pick point; the nearest hit of the
// geometry (if any) is kept with the state in force. The pass end sorts
// the hits and stores them in the pick.
//
// Depth along a triangle or segment is interpolated perspective-correctly
// (barycentric weights divided by w) so the world hit point lies on the
// surface under the pixel. Pieces with a vertex behind the eye (w <= 0) are
// not tested.
#include "q3_decompose.h"
#include "q3_view.h"

#include <algorithm>
#include <cmath>

namespace {

struct PkVertex {
    float x, y, w;     // window x, y and the homogeneous w
    TQ3Point3D world;
};

PkVertex pk_project(Q3View *v, const TQ3Point3D &local) {
    PkVertex out{};
    Q3Point3D_Transform(&local, &q3_view_state(v).localToWorld, &out.world);
    TQ3RationalPoint4D h;
    Q3Point3D_To4DTransformArray(&out.world, &v->worldToWindow, &h, 1, sizeof(TQ3Point3D), sizeof(TQ3RationalPoint4D));
    out.w = h.w;
    if (h.w > 0.0f) {
        out.x = h.x / h.w;
        out.y = h.y / h.w;
    }
    return out;
}

float pk_distance(Q3View *v, const TQ3Point3D &p) {
    float dx = p.x - v->eye.x, dy = p.y - v->eye.y, dz = p.z - v->eye.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// World point at perspective-correct weights of window-space weights b.
TQ3Point3D pk_blend(const PkVertex *const *v, const float *b, int n) {
    float s = 0;
    float wb[3];
    for (int i = 0; i < n; ++i) {
        wb[i] = b[i] / v[i]->w;
        s += wb[i];
    }
    TQ3Point3D p{0, 0, 0};
    for (int i = 0; i < n; ++i) {
        float k = wb[i] / s;
        p.x += k * v[i]->world.x;
        p.y += k * v[i]->world.y;
        p.z += k * v[i]->world.z;
    }
    return p;
}

struct PkBest {
    bool hit = false;
    float distance = 0;
    TQ3Point3D xyz{};
    void offer(Q3View *v, const TQ3Point3D &p) {
        float d = pk_distance(v, p);
        if (!hit || d < distance) {
            hit = true;
            distance = d;
            xyz = p;
        }
    }
};

void pk_triangle(Q3View *v, const PkVertex &a, const PkVertex &b, const PkVertex &c, float px, float py, PkBest &best) {
    if (a.w <= 0 || b.w <= 0 || c.w <= 0)
        return;
    float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (area == 0)
        return;
    float w0 = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
    float w1 = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
    float w2 = 1.0f - w0 - w1;
    if (w0 < 0 || w1 < 0 || w2 < 0)
        return;
    const PkVertex *vs[3] = {&a, &b, &c};
    float ws[3] = {w0, w1, w2};
    best.offer(v, pk_blend(vs, ws, 3));
}

void pk_segment(Q3View *v, const PkVertex &a, const PkVertex &b, float px, float py, float tolerance, PkBest &best) {
    if (a.w <= 0 || b.w <= 0)
        return;
    float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    float qx = a.x + t * dx - px, qy = a.y + t * dy - py;
    if (std::sqrt(qx * qx + qy * qy) > tolerance)
        return;
    const PkVertex *vs[2] = {&a, &b};
    float ws[2] = {1 - t, t};
    best.offer(v, pk_blend(vs, ws, 2));
}

} // namespace

TQ3Status pk_geometry(Q3View *v, TQ3GeometryObject g) {
    Q3Decomposed d;
    d.wantAttributes = false;
    if (dc_decompose(g, q3_view_state(v).subdivision, d) != kQ3Success)
        return kQ3Failure;
    Q3Pick *pick = static_cast<Q3Pick *>(v->pick);
    const float px = pick->data.point.x, py = pick->data.point.y;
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
        float dx = pv.x - px, dy = pv.y - py;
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
