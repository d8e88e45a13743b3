/* pt_breaks.cpp - candidate parameter breaks (knots of high multiplicity,
 * sub-patch borders) kept only where the surface normal, or a trimming
 * curve's tangent, turns: each candidate is sampled 1% of the way to its
 * neighbours on both sides. */
#include <cmath>
#include <utility>

#include "core/mm_alloc.h"
#include "pt_mesh.h"
#include "pt_patch.h"
#include "sf_props.h"

namespace {

constexpr CtDouble kTurn = 0.001;

/* The unit normal at uv (left unnormalised when shorter than 1e-10). */
void normal_at(const PtPatch *patch, const PtPatchOps *ops, CtDouble u, CtDouble v, CtDouble n[3]) {
  const CtDouble uv[2] = {u, v};
  CtDouble p[3], a[3], b[3];
  ops->derivs1((CtPointer)patch, uv, p, a, b);
  if (patch->flags & PT_REVERSED) std::swap(a, b);
  n[0] = a[1] * b[2] - a[2] * b[1];
  n[1] = a[2] * b[0] - a[0] * b[2];
  n[2] = a[0] * b[1] - a[1] * b[0];
  CtDouble size = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (size >= 1e-10)
    for (int c = 0; c < 3; c++) n[c] /= size;
}

bool turns(const CtDouble a[], const CtDouble b[], int size) {
  CtDouble dot = 0;
  for (int c = 0; c < size; c++) dot += a[c] * b[c];
  return std::fabs(dot - 1) >= kTurn;
}

/* The points a and b just before and after candidate i. */
void beside(const CtDouble list[], CtNat32 count, CtNat32 i, CtDouble lo, CtDouble hi, CtDouble *a,
            CtDouble *b) {
  const CtDouble c = list[i];
  const CtDouble prev = i == 0 ? lo : list[i - 1], next = i + 1 == count ? hi : list[i + 1];
  *a = c - (c - prev) * 0.01;
  *b = c + (next - c) * 0.01;
}

/* Filters the candidates of one direction (along u when along_u), sampling
 * the other direction between its own breaks. */
void filter(const PtPatch *patch, const PtPatchOps *ops, bool along_u, CtDouble lo, CtDouble hi,
            CtNat32 *count, CtDouble list[], CtDouble olo, CtDouble ohi, CtNat32 ocount,
            const CtDouble olist[]) {
  CtNat32 kept = 0;
  for (CtNat32 i = 0; i < *count; i++) {
    CtDouble a, b;
    beside(list, *count, i, lo, hi, &a, &b);
    bool keep = false;
    for (CtNat32 k = 0; k <= ocount && !keep; k++) {
      const CtDouble s0 = k == 0 ? olo : olist[k - 1], s1 = k == ocount ? ohi : olist[k];
      const CtDouble s = (s0 + s1) / 2;
      CtDouble n1[3], n2[3];
      if (along_u) {
        normal_at(patch, ops, a, s, n1);
        normal_at(patch, ops, b, s, n2);
      } else {
        normal_at(patch, ops, s, a, n1);
        normal_at(patch, ops, s, b, n2);
      }
      keep = turns(n1, n2, 3);
    }
    if (keep) list[kept++] = list[i];
  }
  *count = kept;
}

void write_breaks(CtPrim prim, CtProp count_prop, CtProp list_prop, CtNat32 count, CtDouble *list) {
  if (!count) {
    mm_free(list);
    return;
  }
  /* The primitive owns the list once it holds it. */
  if (sf_write(prim, list_prop, list) & CV_STATUS_FAILED) {
    mm_free(list);
    return;
  }
  if (sf_write(prim, count_prop, count) & CV_STATUS_FAILED)
    sf_write(prim, count_prop, static_cast<CtNat32>(0));
}

} // namespace

void pt_surface_breaks(const PtPatch *patch, const PtPatchOps *ops, const CtDouble r[4],
                       CtNat32 *nu, CtDouble u[], CtNat32 *nv, CtDouble v[]) {
  if (*nv < *nu) {
    filter(patch, ops, true, r[0], r[1], nu, u, r[2], r[3], *nv, v);
    if (*nv) filter(patch, ops, false, r[2], r[3], nv, v, r[0], r[1], *nu, u);
  } else {
    if (*nv) filter(patch, ops, false, r[2], r[3], nv, v, r[0], r[1], *nu, u);
    if (*nu) filter(patch, ops, true, r[0], r[1], nu, u, r[2], r[3], *nv, v);
  }
}

void pt_curve_breaks(CtPointer curve, const PtCurveOps *ops, CtDouble t0, CtDouble t1,
                     CtNat32 *count, CtDouble list[]) {
  CtNat32 kept = 0;
  for (CtNat32 i = 0; i < *count; i++) {
    CtDouble a, b, p[2], d1[2], d2[2];
    beside(list, *count, i, t0, t1, &a, &b);
    ops->deriv(curve, a, p, d1);
    ops->deriv(curve, b, p, d2);
    /* A tangent of no length counts as a turn. */
    CtDouble s1 = std::hypot(d1[0], d1[1]), s2 = std::hypot(d2[0], d2[1]);
    bool keep = s1 < 1e-10 || s2 < 1e-10;
    if (!keep) {
      for (int c = 0; c < 2; c++) {
        d1[c] /= s1;
        d2[c] /= s2;
      }
      keep = turns(d1, d2, 2);
    }
    if (keep) list[kept++] = list[i];
  }
  *count = kept;
}

void pt_set_breaks(PtBreaks *b) {
  pt_surface_breaks(b->patch, b->ops, b->range, &b->nu, b->u, &b->nv, b->v);
  write_breaks(b->prim, CV_PROP_PRIM_NUM_U_DISC, CV_PROP_PRIM_U_DISC, b->nu, b->u);
  write_breaks(b->prim, CV_PROP_PRIM_NUM_V_DISC, CV_PROP_PRIM_V_DISC, b->nv, b->v);
  b->u = b->v = nullptr;
}

bool pt_mesh_breaks(CtPrim prim, const PtMesh *mesh, const CtDouble range[4]) {
  const CtNat32 du = mesh->head.nu, dv = mesh->head.nv;
  if (du == 1 && dv == 1) return true;
  auto *u = static_cast<CtDouble *>(mm_alloc(sizeof(CtDouble) * du));
  auto *v = static_cast<CtDouble *>(mm_alloc(sizeof(CtDouble) * dv));
  if (!u || !v) {
    mm_free(u);
    mm_free(v);
    CvPrimitiveDestroy(prim);
    return false;
  }
  for (CtNat32 i = 1; i < du; i++) u[i - 1] = (CtDouble)i / du;
  for (CtNat32 j = 1; j < dv; j++) v[j - 1] = (CtDouble)j / dv;
  PtBreaks b{prim,
             &mesh->head,
             pt_patch_ops(PT_MESH),
             {range[0], range[1], range[2], range[3]},
             du - 1,
             u,
             dv - 1,
             v};
  pt_set_breaks(&b);
  return true;
}
