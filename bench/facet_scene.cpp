/*
 * Builds trimmed surface primitives and the refinements that steer their faceting. A primitive
 * comes either from implicit, which leans on the kernel's own surface classes, or from plate,
 * whose class is served by the callbacks here; cut_circle, cut_polygon and refine then add to it.
 * start_kernel has to succeed first, since it creates the three file-wide classes that plate and
 * the cut functions pass on unchecked. The kernel calls the callbacks later with the Circle, Line
 * or Plate given at creation. Failures come back as null or false, and the kernel's zero status
 * means success.
 */
#include "facet_scene.h"

#include <cmath>
#include <numbers>

#include "surface/sf_vars.h"

namespace facetscene {

namespace {

// Null until make_classes runs; every plate, circle and segment made afterwards shares these
// classes and differs only in its data pointer.
CtSurfCurvClass g_circle, g_line;
CtSurfClass g_plate;

struct Circle {
  CtDouble u, v, r;
};
// The segment is at a for t = 0 and at b for t = 1, in the surface's parameter plane.
struct Line {
  CtDouble a[2], b[2];
};
// a and b are whole sides, not unit vectors: uv = (1, 0) lands on o + a and (1, 1) on o + a + b.
struct Plate {
  CtDouble o[3], a[3], b[3];
};

/* A circle run clockwise (a hole) from angle 0 as t goes from 0 to 1. */
CtStatus circle_point(CtPointer d, CtDouble t, CtDouble uv[2]) {
  const auto *c = static_cast<Circle *>(d);
  // The minus sign makes the run clockwise: t = 0 gives (u + r, v), and t = 0.25 gives the angle
  // -pi/2, so (u, v - r).
  const CtDouble a = -2 * std::numbers::pi * t;
  uv[0] = c->u + c->r * std::cos(a);
  uv[1] = c->v + c->r * std::sin(a);
  return 0;
}
CtStatus circle_deriv(CtPointer d, CtDouble t, CtDouble uv[2], CtDouble duv[2]) {
  const auto *c = static_cast<Circle *>(d);
  // k is the factor the chain rule brings out, radius times da/dt. At t = 0 the derivative is (0,
  // -2 pi r), pointing down from the rightmost point, which agrees with the clockwise run of
  // circle_point.
  const CtDouble a = -2 * std::numbers::pi * t, k = -2 * std::numbers::pi * c->r;
  circle_point(d, t, uv);
  duv[0] = -k * std::sin(a);
  duv[1] = k * std::cos(a);
  return 0;
}
CtStatus line_point(CtPointer d, CtDouble t, CtDouble uv[2]) {
  const auto *l = static_cast<Line *>(d);
  for (int k = 0; k < 2; k++) uv[k] = l->a[k] + t * (l->b[k] - l->a[k]);
  return 0;
}
CtStatus line_deriv(CtPointer d, CtDouble t, CtDouble uv[2], CtDouble duv[2]) {
  const auto *l = static_cast<Line *>(d);
  line_point(d, t, uv);
  // The derivative of a straight run is the same at every t, so t matters only for the point.
  for (int k = 0; k < 2; k++) duv[k] = l->b[k] - l->a[k];
  return 0;
}
// Each class registers the instantiation for its own data type, because delete through an untyped
// pointer needs the real type restored first.
template <typename T>
CtStatus destroy(CtPointer d) {
  delete static_cast<T *>(d);
  return 0;
}

CtStatus plate_point(CtPointer d, const CtDouble uv[2], CtDouble p[3]) {
  const auto *q = static_cast<Plate *>(d);
  for (int k = 0; k < 3; k++) p[k] = q->o[k] + uv[0] * q->a[k] + uv[1] * q->b[k];
  return 0;
}
CtStatus plate_derivs(CtPointer d, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                      CtDouble pv[3]) {
  const auto *q = static_cast<Plate *>(d);
  plate_point(d, uv, p);
  for (int k = 0; k < 3; k++) pu[k] = q->a[k], pv[k] = q->b[k];
  return 0;
}
// The cross product a x b scaled to unit length; it is the same all over the plate, so the uv
// argument goes unnamed. The axes must be neither zero nor parallel, or l would be 0.
CtStatus plate_normal(CtPointer d, const CtDouble[2], CtDouble n[3]) {
  const auto *q = static_cast<Plate *>(d);
  n[0] = q->a[1] * q->b[2] - q->a[2] * q->b[1];
  n[1] = q->a[2] * q->b[0] - q->a[0] * q->b[2];
  n[2] = q->a[0] * q->b[1] - q->a[1] * q->b[0];
  const CtDouble l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int k = 0; k < 3; k++) n[k] /= l;
  return 0;
}
CtStatus plate_bounds(CtPointer d, const CtDouble rect[4], CtFloat box[6]) {
  // The box holds a minimum and maximum pair per axis and starts inside out, so the first corner
  // replaces both ends.
  for (int k = 0; k < 3; k++) box[2 * k] = 1e30f, box[2 * k + 1] = -1e30f;
  for (int i = 0; i < 4; i++) {
    // The bits of i choose the corner: i = 1 takes rect[1] and rect[2], the largest u with the
    // smallest v. Four corners are enough because the point is linear in u and v, so its extremes
    // over a rectangle lie at corners.
    const CtDouble uv[2] = {rect[i & 1], rect[2 + (i >> 1)]};
    CtDouble p[3];
    plate_point(d, uv, p);
    for (int k = 0; k < 3; k++) {
      box[2 * k] = std::fmin(box[2 * k], (CtFloat)p[k]);
      box[2 * k + 1] = std::fmax(box[2 * k + 1], (CtFloat)p[k]);
    }
  }
  return 0;
}

bool make_classes() {
  g_circle = CvSurfaceCurveClassCreate();
  g_line = CvSurfaceCurveClassCreate();
  g_plate = CvSurfaceClassCreate();
  // The setters return nonzero on failure, hence the negations; the chain stops at the first class
  // or callback that fails.
  return g_circle && g_line && g_plate &&
         !CvSurfaceCurveClassSetCallBack(g_circle, CV_SURF_CURV_CLASS_FUNC_DESTROY,
                                         (CtPointer)destroy<Circle>) &&
         !CvSurfaceCurveClassSetCallBack(g_circle, CV_SURF_CURV_CLASS_FUNC_POINT,
                                         (CtPointer)circle_point) &&
         !CvSurfaceCurveClassSetCallBack(g_circle, CV_SURF_CURV_CLASS_FUNC_DERIV,
                                         (CtPointer)circle_deriv) &&
         !CvSurfaceCurveClassSetCallBack(g_line, CV_SURF_CURV_CLASS_FUNC_DESTROY,
                                         (CtPointer)destroy<Line>) &&
         !CvSurfaceCurveClassSetCallBack(g_line, CV_SURF_CURV_CLASS_FUNC_POINT,
                                         (CtPointer)line_point) &&
         !CvSurfaceCurveClassSetCallBack(g_line, CV_SURF_CURV_CLASS_FUNC_DERIV,
                                         (CtPointer)line_deriv) &&
         !CvSurfaceClassSetCallBack(g_plate, CV_SURF_CLASS_FUNC_DESTROY,
                                    (CtPointer)destroy<Plate>) &&
         !CvSurfaceClassSetCallBack(g_plate, CV_SURF_CLASS_FUNC_POINT, (CtPointer)plate_point) &&
         !CvSurfaceClassSetCallBack(g_plate, CV_SURF_CLASS_FUNC_DERIVS1, (CtPointer)plate_derivs) &&
         !CvSurfaceClassSetCallBack(g_plate, CV_SURF_CLASS_FUNC_NORMAL, (CtPointer)plate_normal) &&
         !CvSurfaceClassSetCallBack(g_plate, CV_SURF_CLASS_FUNC_BOUNDS, (CtPointer)plate_bounds);
}

} // namespace

bool start_kernel() {
  const CtEntryQuery modules[] = {
      mm_module_query, id_module_query, vc_module_query, pg_module_query,
      xf_module_query, pi_module_query, si_module_query, st_module_query,
      ba_module_query, sr_module_query, ar_module_query, go_module_query,
      sf_module_query, fa_module_query, im_module_query, pt_module_query};
  if (ss_system_open()) return false;
  for (CtEntryQuery q : modules)
    if (ss_module_register(q)) return false;
  // The classes are made last, and only when every module has registered and initialised.
  return ss_modules_initialise() == 0 && make_classes();
}

namespace {

template <typename T>
bool set(CtPrim prim, CtProp prop, const T &value) {
  CtData d;
  // What is passed is the address of value, so T must have exactly the layout the property
  // expects: four doubles for the parameter box, six floats for the bounds, one double for a
  // period.
  CvDataSetGenericPtr(&d, const_cast<T *>(&value));
  return CvPrimitiveSetProperty(prim, prop, &d) == 0;
}

} // namespace

CtPrim implicit(ImClass c, const CtDouble o[3], const CtDouble w[3], const CtDouble param[3],
                const CtDouble rect[4], CtSurfFlag flags) {
  ImInstance *in = im_instance_create(c, o, w, param);
  CtSurfClass cls = im_class(c);
  CtPrim prim = in ? CvPrimitiveCreateSurface(cls, in) : nullptr;
  if (!prim) return nullptr;
  struct {
    CtDouble r[4];
  } range = {{rect[0], rect[1], rect[2], rect[3]}};
  struct {
    CtFloat b[6];
  } box = {};
  // Taken from the class's callback table and cast back to its signature; an empty slot makes ok
  // false before it could be called.
  auto bounds = (CtSurfBoundsFunc)cls->slot[CV_SURF_CLASS_FUNC_BOUNDS];
  // A closed direction repeats after the full width of rect. The cylinder has u from 0 to 1 and
  // only U_CLOSED, so it gets a u period of 1 and its height is never set as a period.
  const CtDouble u_period = rect[1] - rect[0], v_period = rect[3] - rect[2];
  // The order matters: bounds has to fill box before box is set as a property, and the first
  // failure skips the rest.
  bool ok = set(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, range) && bounds &&
            bounds(in, rect, box.b) == 0 && set(prim, CV_PROP_PRIM_BOUNDS, box) &&
            (!(flags & CV_SURF_FLAG_U_CLOSED) || set(prim, CV_PROP_PRIM_U_PERIOD, u_period)) &&
            (!(flags & CV_SURF_FLAG_V_CLOSED) || set(prim, CV_PROP_PRIM_V_PERIOD, v_period)) &&
            CvPrimitiveSetSurfaceFlags(prim, flags, 0xffffffu) == 0;
  if (!ok) {
    CvPrimitiveDestroy(prim);
    return nullptr;
  }
  return prim;
}

CtPrim sphere(const CtDouble centre[3], CtDouble radius) {
  const CtDouble w[3] = {0, 0, 1}, param[3] = {radius, 0, 0}, rect[4] = {0, 1, 0, 1};
  return implicit(IM_SPHERE, centre, w, param, rect,
                  CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_UV_PLANAR | CV_SURF_FLAG_V_MIN_SINGULARITY |
                      CV_SURF_FLAG_V_MAX_SINGULARITY);
}

CtPrim cylinder(const CtDouble base[3], CtDouble radius, CtDouble height) {
  // The height enters through the v range rather than param, so v is measured in length while u
  // covers the circumference from 0 to 1.
  const CtDouble w[3] = {0, 1, 0}, param[3] = {radius, 0, 0}, rect[4] = {0, 1, 0, height};
  return implicit(IM_CYLINDER, base, w, param, rect,
                  CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR | CV_SURF_FLAG_UV_PLANAR);
}

CtPrim torus(const CtDouble centre[3], CtDouble major, CtDouble tube) {
  // The tube radius comes first in param, the reverse of this function's arguments. The tilted
  // axis is already of unit length: 0.36 + 0.64 = 1.
  const CtDouble w[3] = {0, 0.6, 0.8}, param[3] = {tube, major, 0}, rect[4] = {0, 1, 0, 1};
  return implicit(IM_TORUS, centre, w, param, rect,
                  CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_CLOSED | CV_SURF_FLAG_UV_PLANAR);
}

CtPrim plate(const CtDouble o[3], const CtDouble a[3], const CtDouble b[3]) {
  auto *data = new Plate{{o[0], o[1], o[2]}, {a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
  CtPrim prim = CvPrimitiveCreateSurface(g_plate, data);
  if (!prim) {
    // Without a primitive nothing else holds data, so it is deleted by hand; once the primitive
    // exists, its release is left to the class's destroy callback.
    delete data;
    return nullptr;
  }
  const struct { CtDouble r[4]; } range = {{0, 1, 0, 1}};
  struct {
    CtFloat b[6];
  } box = {};
  plate_bounds(data, range.r, box.b);
  const CtSurfFlag flags = CV_SURF_FLAG_PLANAR | CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR;
  if (!set(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, range) || !set(prim, CV_PROP_PRIM_BOUNDS, box) ||
      CvPrimitiveSetSurfaceFlags(prim, flags, 0xffffffu)) {
    CvPrimitiveDestroy(prim);
    return nullptr;
  }
  return prim;
}

bool cut_circle(CtPrim prim, CtDouble u, CtDouble v, CtDouble r, bool on_edge) {
  CtFaceEdge edge =
      CvFaceEdgeCreate(g_circle, new Circle{u, v, r}, 0, 1, CV_TRUE, CV_FALSE, 0, nullptr);
  // Starts null and is passed by address, so that adding an edge can set it. One edge closes this
  // loop, as the circle ends where it began.
  CtFaceLoop loop = nullptr;
  if (!edge || CvFaceLoopAddFaceEdge(&loop, edge)) return false;
  if (on_edge && CvFaceEdgeLink(edge, edge, CV_FALSE)) return false;
  return CvPrimitiveAddFaceLoop(prim, loop) == 0;
}

bool cut_polygon(CtPrim prim, const CtDouble (*uv)[2], int n, bool on_edges) {
  CtFaceLoop loop = nullptr;
  for (int k = 0; k < n; k++) {
    // The modulo closes the polygon: with n = 4, the last side runs from point 3 back to point 0.
    const CtDouble *a = uv[k], *b = uv[(k + 1) % n];
    // The end points are copied into the Line, so the caller's array need not outlive the call.
    CtFaceEdge edge = CvFaceEdgeCreate(g_line, new Line{{a[0], a[1]}, {b[0], b[1]}}, 0, 1, CV_FALSE,
                                       CV_TRUE, 0, nullptr);
    if (!edge || CvFaceLoopAddFaceEdge(&loop, edge)) return false;
    if (on_edges && CvFaceEdgeLink(edge, edge, CV_FALSE)) return false;
  }
  return CvPrimitiveAddFaceLoop(prim, loop) == 0;
}

bool refine(CtPrim prim, CtFacetCriterion criterion, CtDouble value) {
  CtFacetRefinement r = CvFacetRefinementCreate();
  if (!r) return false;
  CtData d, none;
  CvDataSetDouble(&d, value);
  CvDataSetDouble(&none, 0.0); /* a new refinement starts with an image flatness */
  // The flatness is zeroed before the wanted criterion is set; in the other order, a caller asking
  // for image flatness itself would have its value overwritten by 0.
  bool ok = CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_IMAGE_FLATNESS, &none) == 0 &&
            CvFacetRefinementSetCriterion(r, criterion, &d) == 0 &&
            CvPrimitiveSetFacetRefinement(prim, r) == 0;
  CvFacetRefinementDestroy(r); /* the primitive holds its own reference */
  return ok;
}

} // namespace facetscene
