/* sf_class.cpp - surface classes and the evaluated surface, whose table
 * answers every question faceting asks about a surface: its ranges,
 * periods, closedness, linearity and discontinuities from the primitive's
 * properties, and points, normals, derivatives and bounds from its class. */
#include "sf_class.h"

#include "core/ss_diagn.h"
#include "pt_eval.h"
#include "sf_msgs.h"
#include "sf_print.h"
#include "sf_props.h"
#include "core/ss_flist.h"

namespace {

// Ties a surface to a class of callbacks and answers questions about it through one constant
// table. A class is created, filled slot by slot and then bound; binding notes in available which
// slots are filled at that moment, so a callback set later does not show there, although calls use
// the class's current slots. Properties are read anew on each call, so a change to the primitive
// is seen at once. Classes and surfaces come from two pools in sf_state, which sf_class_initialise
// must make first. A class in use outlives its destroy call until the last user releases it.
CtSurfFlag flags_of(SfEvaluatedSurface *s) {
  CtSurfFlag flags;
  sf_read(s->prim, CV_PROP_PRIM_SURF_FLAGS, &flags);
  return flags;
}

CtDouble read_double(SfEvaluatedSurface *s, CtProp prop) {
  CtDouble v;
  sf_read(s->prim, prop, &v);
  return v;
}

template <int Axis>
CtInt32 range(SfEvaluatedSurface *s, CtDouble *min, CtDouble *max) {
  // The rectangle holds the u pair and then the v pair, so Axis 1 reads entries 2 and 3. Both ends
  // are written even when the range is empty, which the answer 0 reports.
  SfRect rect;
  sf_read(s->prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &rect);
  *min = rect.r[2 * Axis];
  *max = rect.r[2 * Axis + 1];
  return *max > *min ? 1 : 0;
}

template <CtProp Period>
CtInt32 periodic(SfEvaluatedSurface *s) {
  return read_double(s, Period) != 0.0 ? 1 : 0;
}

template <CtProp Period>
CtDouble period(SfEvaluatedSurface *s) {
  return read_double(s, Period);
}

template <CtSurfFlag Flag, CtInt32 Answer>
CtInt32 flag_answer(SfEvaluatedSurface *s) {
  // Answer is the value the table gives for a set flag: 1 for closed and reversed, 2 for linear.
  return flags_of(s) & Flag ? Answer : 0;
}

template <CtProp Count, CtProp Array>
CtNat32 discontinuities(SfEvaluatedSurface *s, CtDouble **values) {
  CtNat32 count;
  sf_read(s->prim, Count, &count);
  // With values null the caller gets only the count. When the count is 0, *values is left
  // untouched, so the count must be tested before the list is used.
  if (count && values) sf_read(s->prim, Array, values);
  return count;
}

CtStatus destroy(SfEvaluatedSurface *s) {
  // Only the surface's own element goes back to the pool; the instance data is not released here,
  // nor is the class's use count changed.
  return ss_flist_deallocate_own(sf_state->surface_pool, s);
}
CtString name(SfEvaluatedSurface *) { return "evaluated_surface"; }
CtNat32 kind(SfEvaluatedSurface *s) {
  CtSurfFlag flags = flags_of(s);
  // Tested first, so a surface with both flags set answers SF_KIND_PLANAR.
  if (flags & CV_SURF_FLAG_PLANAR) return SF_KIND_PLANAR;
  if (flags & CV_SURF_FLAG_UV_PLANAR) return SF_KIND_UV_PLANAR;
  return SF_KIND_SURFACE;
}

template <typename F>
F slot(SfEvaluatedSurface *s, CtSurfCallBack k) {
  // Slots hold a plain CtFunction, so F must be the type the callback really has; the compiler
  // cannot check the cast.
  return (F)s->surface_class->slot[k];
}

CtStatus point(SfEvaluatedSurface *s, const CtDouble uv[2], CtDouble p[3]) {
  // Calls without a null test, so the surface must have a class with this slot filled, which
  // SF_HAS_POINT in available records. The same holds for normal, derivs1, bounds and prop with
  // their own bits.
  return slot<CtSurfPointFunc>(s, CV_SURF_CLASS_FUNC_POINT)(s->data, uv, p);
}
CtStatus normal(SfEvaluatedSurface *s, const CtDouble uv[2], CtDouble n[3]) {
  return slot<CtSurfPointFunc>(s, CV_SURF_CLASS_FUNC_NORMAL)(s->data, uv, n);
}
CtStatus derivs1(SfEvaluatedSurface *s, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                 CtDouble pv[3]) {
  return slot<CtSurfDerivs1Func>(s, CV_SURF_CLASS_FUNC_DERIVS1)(s->data, uv, p, pu, pv);
}
CtStatus derivs1_mirrored(SfEvaluatedSurface *s, const CtDouble uv[2], CtNat8 mirrored,
                          CtDouble p[3], CtDouble pu[3], CtDouble pv[3]) {
  auto fn = s->surface_class ? slot<CtSurfDerivs1Func>(s, CV_SURF_CLASS_FUNC_DERIVS1) : nullptr;
  // The callback is not called here but serves as a key: pt_derivs1_mirrored tells from it which
  // patch class the data belongs to, and refuses a class that cannot measure from the far end.
  return fn ? pt_derivs1_mirrored(fn, s->data, uv, mirrored, p, pu, pv) : CV_STATUS_ERROR_ARGUMENT;
}
CtStatus bounds(SfEvaluatedSurface *s, const CtDouble rect[4], CtFloat box[6]) {
  return slot<CtSurfBoundsFunc>(s, CV_SURF_CLASS_FUNC_BOUNDS)(s->data, rect, box);
}
CtStatus prop(SfEvaluatedSurface *s, const CtDouble uv[2], CtPointer a, CtPointer b) {
  return slot<CtSurfPropFunc>(s, CV_SURF_CLASS_FUNC_PROP)(s->data, uv, a, b);
}
CtPointer copy(SfEvaluatedSurface *s) {
  // Unlike the evaluators, copy and debug accept a missing class or an empty slot: copy then
  // answers null, and debug answers success.
  auto fn = s->surface_class ? slot<CtSurfCopyFunc>(s, CV_SURF_CLASS_FUNC_COPY) : nullptr;
  return fn ? fn(s->data) : nullptr;
}
CtStatus debug(SfEvaluatedSurface *s) {
  auto fn = s->surface_class ? slot<CtSurfDebugFunc>(s, CV_SURF_CLASS_FUNC_DEBUG) : nullptr;
  return fn ? fn(s->data) : 0;
}

// Filled by position, so the entries must stand in the order of the fields of
// SfEvaluatedSurfaceClass. The u and v groups share one order and differ only in the properties,
// flags and axis they are built with.
const SfEvaluatedSurfaceClass kSurfaceClass = {
    destroy,
    name,
    kind,
    {periodic<CV_PROP_PRIM_U_PERIOD>, period<CV_PROP_PRIM_U_PERIOD>, range<0>,
     flag_answer<CV_SURF_FLAG_U_CLOSED, 1>, flag_answer<CV_SURF_FLAG_U_LINEAR, 2>,
     discontinuities<CV_PROP_PRIM_NUM_U_DISC, CV_PROP_PRIM_U_DISC>},
    {periodic<CV_PROP_PRIM_V_PERIOD>, period<CV_PROP_PRIM_V_PERIOD>, range<1>,
     flag_answer<CV_SURF_FLAG_V_CLOSED, 1>, flag_answer<CV_SURF_FLAG_V_LINEAR, 2>,
     discontinuities<CV_PROP_PRIM_NUM_V_DISC, CV_PROP_PRIM_V_DISC>},
    flag_answer<CV_SURF_FLAG_REVERSED, 1>,
    derivs1_mirrored,
    nullptr,
    point,
    normal,
    derivs1,
    bounds,
    prop,
    copy,
    debug,
};

CtNat32 availability(CtSurfClass cls) {
  // A null class has no bits, which lets sf_surface_create make a surface before its class is
  // known; sf_bind_surface_instance can supply one later.
  if (!cls) return 0;
  static const struct {
    CtSurfCallBack slot;
    CtNat32 bit;
  } kBits[] = {{CV_SURF_CLASS_FUNC_POINT, SF_HAS_POINT},
               {CV_SURF_CLASS_FUNC_NORMAL, SF_HAS_NORMAL},
               {CV_SURF_CLASS_FUNC_DERIVS1, SF_HAS_DERIVS1},
               {CV_SURF_CLASS_FUNC_BOUNDS, SF_HAS_BOUNDS},
               {CV_SURF_CLASS_FUNC_PROP, SF_HAS_PROP}};
  CtNat32 bits = 0;
  for (const auto &b : kBits)
    if (cls->slot[b.slot]) bits |= b.bit;
  return bits;
}

void class_free(CtSurfClass cls) { ss_flist_deallocate_own(sf_state->class_pool, cls); }

} // namespace

CtStatus sf_class_initialise(void) {
  if (sf_state->class_pool) return 0;
  sf_state->class_pool = CvFreeListCreate(CV_MODULE_SURFACE << 16 | 1, sizeof(SfClass));
  sf_state->surface_pool =
      CvFreeListCreate(CV_MODULE_SURFACE << 16 | 2, sizeof(SfEvaluatedSurface));
  return sf_state->class_pool && sf_state->surface_pool ? 0 : CV_STATUS_ERROR_MEMORY;
}

CtStatus sf_class_terminate(void) {
  if (!sf_state->class_pool) return 0;
  CvFreeListDestroy(sf_state->class_pool);
  CvFreeListDestroy(sf_state->surface_pool);
  // Nulled so that a later sf_class_initialise builds both pools again instead of returning early.
  sf_state->class_pool = sf_state->surface_pool = nullptr;
  return 0;
}

void sf_class_retain(CtSurfClass cls) { cls->users++; }

void sf_class_release(CtSurfClass cls) {
  // If two users remain when CvSurfaceClassDestroy marks the class, the first release leaves 1 and
  // the second 0, which frees it. An unmarked class is kept at 0 users, since another primitive
  // may still take it.
  if (--cls->users <= 0 && cls->destroyed) class_free(cls);
}

void sf_class_print(CtSurfClass cls) {
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_CLASS, CV_MODULE_SURFACE);
  ss_diag_arg_pointer(cls);
  ss_diag_post();
  if (!cls) return;
  static const char *const kLabels[CV_SURF_CLASS_SLOTS] = {"destroy", "point", "normal", "derivs1",
                                                           "bound",   "prop",  "copy",   "debug"};
  sf_print_slots(cls->slot, kLabels, CV_SURF_CLASS_SLOTS);
}

SfEvaluatedSurface *sf_surface_create(CtSurfClass cls, CtPrim prim, CtPointer data) {
  auto *s = static_cast<SfEvaluatedSurface *>(ss_flist_allocate_own(sf_state->surface_pool));
  if (!s) return nullptr;
  s->cls = &kSurfaceClass;
  s->available = availability(cls);
  s->surface_class = cls;
  s->prim = prim;
  s->data = data;
  return s;
}

CtInt32 sf_bind_surface_instance(SfEvaluatedSurface *s, CtSurfClass cls) {
  // Points and first derivatives are the least a class must supply here; a refused class leaves
  // the surface unchanged.
  if (!cls || !cls->slot[CV_SURF_CLASS_FUNC_POINT] || !cls->slot[CV_SURF_CLASS_FUNC_DERIVS1])
    return 0;
  s->surface_class = cls;
  // Replaces the low five bits with those of the new class and keeps the higher ones: 0x23 with
  // new bits 0x0d becomes 0x20 | 0x0d = 0x2d.
  s->available = (s->available & ~0x1fu) | availability(cls);
  return 1;
}

CtSurfClass CvSurfaceClassCreate(void) {
  if (!sf_state) return nullptr;
  auto *cls = static_cast<CtSurfClass>(ss_flist_allocate_own(sf_state->class_pool));
  if (!cls) {
    sf_status(CV_STATUS_ERROR_MEMORY);
    return nullptr;
  }
  *cls = SfClass{};
  sf_status(0);
  return cls;
}

/* A class that primitives still name is only marked; the last of them to
 * let go frees it. */
CtStatus CvSurfaceClassDestroy(CtSurfClass cls) {
  // A null class is nothing to do and reports 0, while one already marked as destroyed is an
  // argument error.
  if (!sf_state || !cls || cls->destroyed) return sf_status(cls ? CV_STATUS_ERROR_ARGUMENT : 0);
  cls->destroyed = CV_TRUE;
  if (cls->users <= 0) class_free(cls);
  return sf_status(0);
}

CtStatus CvSurfaceClassSetCallBack(CtSurfClass cls, CtSurfCallBack slot, CtPointer function) {
  // The unsigned cast turns a negative slot into a large number (-1 into 4294967295), so one
  // comparison rejects both ends. A null function is refused, so a filled slot can be replaced
  // here but not emptied.
  if (!cls || !function || (CtNat32)slot >= CV_SURF_CLASS_SLOTS)
    return sf_status(CV_STATUS_ERROR_ARGUMENT);
  cls->slot[slot] = (CtFunction)function;
  return sf_status(0);
}
