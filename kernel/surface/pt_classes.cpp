/* pt_classes.cpp - the five patch classes: their pools and registration,
 * instance constructors, sharing and release, printers and the standard
 * cubic basis matrices. */
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "pt_bspline.h"
#include "pt_eval.h"
#include "core/ss_live.h"
#include "pt_msgs.h"
#include "pt_patch.h"
#include "sf_props.h"
#include "core/ss_flist.h"

namespace {

/* Row r holds the coefficients of t^(3 - r) for the four control points. */
const CtDouble kBases[4][16] = {
    {-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0},
    {-1.0 / 6, 0.5, -0.5, 1.0 / 6, 0.5, -1, 0.5, 0, -0.5, 0, 0.5, 0, 1.0 / 6, 2.0 / 3, 1.0 / 6, 0},
    {-0.5, 1.5, -1.5, 0.5, 1, -2.5, 2, -0.5, -0.5, 0, 0.5, 0, 0, 1, 0, 0},
    {2, 1, -2, 1, -3, -2, 3, -1, 0, 1, 0, 0, 1, 0, 0, 0},
};

// One row per class, used when its pool is created and when its patches are printed.
struct ClassSpec {
  const char *name;
  CtNat32 pool_id; /* 0: the B-spline pool */
  CtNat32 size;
};

// The rows are indexed by PtClass, as are kOps and kPrinters, so a new class needs its entry at
// the same place in all three. The size in the Bezier row creates no pool.
const ClassSpec kSpecs[PT_CLASSES] = {
    {"bi_linear_patch", 0x180003, sizeof(PtBiLinearPatch)},
    {"bi_cubic_patch", 0x180004, sizeof(PtBiCubicPatch)},
    {"bspline_patch", 0x180006, sizeof(PtBSplinePatch)},
    {"bezier_patch", 0, sizeof(PtBSplinePatch)},
    {"patch_mesh", 0x180007, sizeof(PtMesh)},
};

// Bezier patches are B-spline records, so both classes draw from one pool.
CtFreeList pool_of(PtClass c) { return pt_state->pool[c == PT_BEZIER ? PT_BSPLINE : c]; }

/* Which class's pool a patch came from, by its kind. */
PtClass class_of_kind(CtNat8 kind) {
  // The mesh bit must be tested first: pt_mesh_create joins it with the kind of the sub-patches,
  // so the equality tests below would not recognise a mesh.
  if (kind & PT_KIND_MESH) return PT_MESH;
  if (kind == PT_KIND_BILINEAR) return PT_BILINEAR;
  if (kind == PT_KIND_BICUBIC) return PT_BICUBIC;
  // Bezier patches land here too, since they are created with the B-spline kind.
  return PT_BSPLINE;
}

/* Frees what the patch owns, but not a mesh's sub-patches, and gives the
 * record back. */
void release(PtPatch *patch) {
  // The class is worked out while the record is still intact, because it also selects the pool at
  // the end.
  PtClass c = class_of_kind(patch->kind);
  if (c == PT_BSPLINE) {
    auto *b = reinterpret_cast<PtBSplinePatch *>(patch);
    mm_free(b->knots_u);
    mm_free(b->knots_v);
  } else if (c == PT_MESH) {
    mm_free(reinterpret_cast<PtMesh *>(patch)->subs);
  }
  pt_patch_free_points(patch);
  // Once the module state is gone there is neither a live list nor a pool to give the record back
  // to; only the owned arrays are freed.
  if (!pt_state) return;
  // Unlinking comes before the record returns to the pool, or the live list would lead to a record
  // that may already be reused.
  ss_live_unlink(pt_state->live, patch);
  ss_flist_deallocate_own(pool_of(c), patch);
}

/* One reference less; the last one frees what the patch owns. */
CtStatus destroy(CtPointer data) {
  auto *patch = static_cast<PtPatch *>(data);
  if (--patch->references > 0) return 0;
  if (class_of_kind(patch->kind) == PT_MESH) {
    // The mesh gives up one reference on each sub-patch through its own table, so a sub-patch
    // shared elsewhere survives. This must come before release(), which frees the array of
    // pointers.
    auto *m = static_cast<PtMesh *>(data);
    if (m->subs)
      for (size_t i = 0; i < (size_t)patch->nu * patch->nv; i++)
        if (m->subs[i]) m->ops->destroy(m->subs[i]);
  }
  release(patch);
  return 0;
}

CtPointer copy(CtPointer data) {
  // A copy is the same record with one more reference, so each copy needs its own destroy(), and a
  // change made through one holder is seen by all of them.
  static_cast<PtPatch *>(data)->references++;
  return data;
}

// Fills the property slot of the classes other than Bezier and refuses each request.
CtStatus prop(CtPointer, const CtDouble[2], CtPointer, CtPointer) {
  return CV_STATUS_ERROR_ARGUMENT;
}

void print_matrix(CtInt32 message, const CtDouble m[16]) {
  ss_diag_begin(CV_SEVERITY_DEBUG, message, CV_MODULE_PATCH);
  ss_diag_arg_pointer(m);
  ss_diag_post();
  ss_diag_begin(CV_SEVERITY_DEBUG, PT_MSG_MATRIX, CV_MODULE_PATCH);
  for (int i = 0; i < 16; i++) ss_diag_arg_double(m[i]);
  ss_diag_post();
}

void print_bicubic(const PtPatch *patch) {
  const auto *b = reinterpret_cast<const PtBiCubicPatch *>(patch);
  print_matrix(PT_MSG_U_BASIS, b->mu);
  print_matrix(PT_MSG_V_BASIS, b->mv);
}

void print_knots(CtInt32 message, CtNat16 k, CtNat16 n, const CtDouble knots[]) {
  ss_diag_begin(CV_SEVERITY_DEBUG, message, CV_MODULE_PATCH);
  ss_diag_arg_int(k);
  // The count printed is that of the knots, n + k, not of the control points.
  ss_diag_arg_int(n + k);
  ss_diag_post();
  pt_knots_debug((CtNat32)n + k, knots);
}

void print_bspline(const PtPatch *patch) {
  const auto *b = reinterpret_cast<const PtBSplinePatch *>(patch);
  print_knots(PT_MSG_U_KNOTS, b->ku, patch->nu, b->knots_u);
  print_knots(PT_MSG_V_KNOTS, b->kv, patch->nv, b->knots_v);
}

void print_mesh(const PtPatch *patch) {
  const auto *m = reinterpret_cast<const PtMesh *>(patch);
  for (int iv = 0; iv < patch->nv; iv++) {
    for (int iu = 0; iu < patch->nu; iu++) {
      ss_diag_begin(CV_SEVERITY_DEBUG, PT_MSG_SUBPATCH, CV_MODULE_PATCH);
      ss_diag_arg_int(iu);
      ss_diag_arg_int(iv);
      ss_diag_post();
      // Sub-patches are stored with u running fastest: with nu = 3, the one at iu = 1, iv = 2 is
      // subs[7].
      m->ops->debug(m->subs[iu + patch->nu * iv]);
    }
  }
}

// The callback receives just the data pointer, and a Bezier record looks like a B-spline one, so
// the class name and the printer are fixed by the template argument.
template <PtClass C>
CtStatus debug(CtPointer data) {
  // A null entry marks a class with no extra printer of its own.
  static void (*const kPrinters[PT_CLASSES])(const PtPatch *) = {
      nullptr, print_bicubic, print_bspline, nullptr, print_mesh};
  pt_patch_debug(kSpecs[C].name, static_cast<const PtPatch *>(data), kPrinters[C]);
  return 0;
}

const PtPatchOps kOps[PT_CLASSES] = {
    {destroy, pt_bilinear_point, nullptr, pt_bilinear_derivs1, nullptr, copy, debug<PT_BILINEAR>},
    {destroy, pt_bicubic_point, nullptr, pt_bicubic_derivs1, nullptr, copy, debug<PT_BICUBIC>},
    {destroy, pt_bspline_point, nullptr, pt_bspline_derivs1, nullptr, copy, debug<PT_BSPLINE>},
    {destroy, pt_bspline_point, nullptr, pt_bspline_derivs1, nullptr, copy, debug<PT_BEZIER>},
    {destroy, pt_mesh_point, nullptr, pt_mesh_derivs1, nullptr, copy, debug<PT_MESH>},
};

CtStatus register_class(PtClass c) {
  CtSurfClass cls = CvSurfaceClassCreate();
  if (!cls) return CV_STATUS_ERROR_ARGUMENT;
  const PtPatchOps &ops = kOps[c];
  const struct {
    CtSurfCallBack slot;
    CtPointer fn;
  } kSlots[] = {{CV_SURF_CLASS_FUNC_DESTROY, (CtPointer)ops.destroy},
                {CV_SURF_CLASS_FUNC_POINT, (CtPointer)ops.point},
                {CV_SURF_CLASS_FUNC_DERIVS1, (CtPointer)ops.derivs1},
                {CV_SURF_CLASS_FUNC_PROP, c == PT_BEZIER ? nullptr : (CtPointer)prop},
                {CV_SURF_CLASS_FUNC_COPY, (CtPointer)ops.copy},
                {CV_SURF_CLASS_FUNC_DEBUG, (CtPointer)ops.debug}};
  // Slots with no function are skipped and keep whatever the new class was created with.
  for (const auto &s : kSlots) {
    if (!s.fn) continue;
    CtStatus status = CvSurfaceClassSetCallBack(cls, s.slot, s.fn);
    // A class that took only some of its callbacks is destroyed here; the state records a class
    // only after every slot was accepted.
    if (status & CV_STATUS_FAILED) return status | CvSurfaceClassDestroy(cls);
  }
  pt_state->cls[c] = cls;
  pt_state->ops[c] = ops;
  return 0;
}

template <typename T>
T *take(PtClass c) {
  // Fails cleanly before the class is initialised or after it is terminated, when there is no
  // pool.
  if (!pt_state || !pool_of(c)) return nullptr;
  auto *record = static_cast<T *>(ss_flist_allocate_own(pool_of(c)));
  if (!record) return nullptr;
  *record = T{};
  // From here on the patch can be reached by pt_patches_free_live, even if its creator loses it.
  ss_live_link(pt_state->live, &record->head);
  return record;
}

} // namespace

// Must run for the B-spline class before the Bezier one. A second call for a class already up is
// refused with an argument error.
CtStatus pt_patch_class_initialise(PtClass c) {
  if (c == PT_BEZIER) {
    /* No pool of its own: the B-spline class must be up. */
    if (pt_state->cls[c] || !pt_state->cls[PT_BSPLINE]) return CV_STATUS_ERROR_ARGUMENT;
    return register_class(c);
  }
  if (pt_state->pool[c]) return CV_STATUS_ERROR_ARGUMENT;
  pt_state->pool[c] = CvFreeListCreate(kSpecs[c].pool_id, kSpecs[c].size);
  if (!pt_state->pool[c]) return CV_STATUS_ERROR_MEMORY;
  return register_class(c);
}

CtStatus pt_patch_class_purge(PtClass c) {
  // There is no pool to purge for Bezier, so the call only reports whether the class is
  // registered.
  if (c == PT_BEZIER) return pt_state->cls[c] ? 0 : CV_STATUS_ERROR_ARGUMENT;
  if (!pt_state->pool[c]) return CV_STATUS_ERROR_ARGUMENT;
  return CvFreeListPurge(pt_state->pool[c]);
}

// Patches of the class should be released beforehand, as release() hands their records back to the
// pool destroyed here.
CtStatus pt_patch_class_terminate(PtClass c) {
  if (c != PT_BEZIER && !pt_state->pool[c]) return CV_STATUS_ERROR_ARGUMENT;
  if (c == PT_BEZIER && !pt_state->cls[c]) return CV_STATUS_ERROR_ARGUMENT;
  CtStatus status = 0;
  // The class may be missing although the pool exists, when registration failed after the pool was
  // created. Statuses are joined so that a failure here does not keep the pool from being
  // destroyed.
  if (pt_state->cls[c]) status |= CvSurfaceClassDestroy(pt_state->cls[c]);
  pt_state->cls[c] = nullptr;
  if (c != PT_BEZIER) {
    status |= CvFreeListDestroy(pt_state->pool[c]);
    pt_state->pool[c] = nullptr;
  }
  return status;
}

// The loop ends because release() unlinks the patch it frees. Using destroy() instead would let a
// mesh reach for sub-patches that had already gone.
void pt_patches_free_live(void) {
  /* Every sub-patch of a mesh is a live patch of its own: each is freed
   * once, whatever its count. */
  while (pt_state->live) release(pt_state->live);
}

CtSurfClass pt_patch_class(PtClass c) { return pt_state ? pt_state->cls[c] : nullptr; }

const PtPatchOps *pt_patch_ops(PtClass c) { return pt_state ? &pt_state->ops[c] : nullptr; }

const CtDouble *pt_standard_basis(CtCubicBasisType type) {
  // The cast to unsigned turns a negative type into a large number, so one comparison rejects both
  // ends.
  return (CtNat32)type <= CV_PATCH_BASIS_HERMITE ? kBases[type] : nullptr;
}

// On success the patch owns both knot arrays, which release() passes to mm_free, so they must come
// from mm_alloc. On null they still belong to the caller.
PtBSplinePatch *pt_bspline_create(CtNat8 flags, CtNat16 nu, CtNat16 ku, CtDouble *knots_u,
                                  CtNat16 nv, CtNat16 kv, CtDouble *knots_v, void *points) {
  auto *b = take<PtBSplinePatch>(PT_BSPLINE);
  if (!b) return nullptr;
  pt_patch_init(&b->head, PT_KIND_BSPLINE, flags, nu, nv, points);
  b->ku = ku;
  b->kv = kv;
  b->knots_u = knots_u;
  b->knots_v = knots_v;
  return b;
}

// A Bezier patch is built as a B-spline with as many points as its order, so the B-spline
// evaluators serve it unchanged.
PtBSplinePatch *pt_bezier_create(CtNat8 flags, CtNat16 ku, CtNat16 kv, void *points) {
  CtDouble *tu = static_cast<CtDouble *>(mm_alloc(2 * ku * sizeof(CtDouble)));
  CtDouble *tv = static_cast<CtDouble *>(mm_alloc(2 * kv * sizeof(CtDouble)));
  PtBSplinePatch *b = tu && tv ? pt_bspline_create(flags, ku, ku, tu, kv, kv, tv, points) : nullptr;
  // Covers a failure of either allocation or of the record; the points are not freed here.
  if (!b) {
    mm_free(tu);
    mm_free(tv);
    return nullptr;
  }
  // The patch already holds these arrays, so filling them now is enough. Order 4 gives 0 0 0 0 1 1
  // 1 1, a single span from 0 to 1.
  for (int i = 0; i < 2 * ku; i++) tu[i] = i < ku ? 0.0 : 1.0;
  for (int i = 0; i < 2 * kv; i++) tv[i] = i < kv ? 0.0 : 1.0;
  return b;
}

PtBiCubicPatch *pt_bicubic_create(CtNat8 flags, const CtDouble mu[16], const CtDouble mv[16],
                                  void *points) {
  auto *b = take<PtBiCubicPatch>(PT_BICUBIC);
  if (!b) return nullptr;
  pt_patch_init(&b->head, PT_KIND_BICUBIC, flags, 4, 4, points);
  pt_bicubic_set_bases(b, mu, mv);
  return b;
}

void pt_bicubic_set_bases(PtBiCubicPatch *patch, const CtDouble mu[16], const CtDouble mv[16]) {
  // A null matrix selects the Bezier basis. The values are copied, so the caller's arrays need not
  // outlive the call.
  memcpy(patch->mu, mu ? mu : kBases[CV_PATCH_BASIS_BEZIER], sizeof patch->mu);
  memcpy(patch->mv, mv ? mv : kBases[CV_PATCH_BASIS_BEZIER], sizeof patch->mv);
}

PtBiLinearPatch *pt_bilinear_create(CtNat8 flags, void *points) {
  auto *b = take<PtBiLinearPatch>(PT_BILINEAR);
  if (b) pt_patch_init(&b->head, PT_KIND_BILINEAR, flags, 2, 2, points);
  return b;
}

// The mesh keeps subs itself, not a copy, and release() frees it with mm_free. The table ops must
// suit all the sub-patches and stay valid as long as the mesh. The range uv is ordered umin, umax,
// vmin, vmax.
PtMesh *pt_mesh_create(CtNat8 sub_kind, CtNat8 flags, CtNat16 nu, CtNat16 nv, const CtDouble uv[4],
                       const PtPatchOps *ops, PtPatch **subs, CtDouble *points) {
  auto *m = take<PtMesh>(PT_MESH);
  if (!m) return nullptr;
  pt_patch_init(&m->head, (CtNat8)(PT_KIND_MESH | sub_kind), flags, nu, nv, points);
  m->umin = uv[0];
  m->umax = uv[1];
  m->vmin = uv[2];
  m->vmax = uv[3];
  m->ops = ops;
  m->subs = subs;
  return m;
}

// Gives the patch behind a primitive without adding a reference, or null when the surface belongs
// to some other class.
PtPatch *pt_patch_of(CtPrim prim, PtClass *c) {
  if (!prim || !pt_state) return nullptr;
  CtSurfClass cls;
  CtPointer data;
  if (sf_read(prim, CV_PROP_PRIM_SURF_CLASS, &cls) || sf_read(prim, CV_PROP_PRIM_SURF_DATA, &data))
    return nullptr;
  // A null class has to be turned away here: it would match the empty slot of a patch class that
  // is not registered.
  if (!cls || !data) return nullptr;
  for (int k = 0; k < PT_CLASSES; k++) {
    if (cls == pt_state->cls[k]) {
      if (c) *c = (PtClass)k;
      return static_cast<PtPatch *>(data);
    }
  }
  return nullptr;
}
