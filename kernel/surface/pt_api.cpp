/* pt_api.cpp - patch primitives from control meshes.
 *
 * Each constructor copies the caller's points, builds the instance, wraps
 * it as a surface primitive and writes what faceting reads: the uv
 * rectangle, the box of the control points, the surface flags and the
 * parameter breaks. Whatever was made is released when a step fails; a
 * value that is NaN or infinite, a control point beyond float range, and a
 * rational mesh with a weight near zero or weights of both signs (its
 * surface would reach infinity) are refused. */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_data.h"
#include "interp/ss_journ.h"
#include "pt_bspline.h"
#include "pt_mesh.h"
#include "pt_patch.h"
#include "sf_props.h"

namespace {

// Turns callers' control points into surface primitives. Each constructor checks its counts and
// values first, copies the points, builds a patch or a mesh of patches on the copy, and passes it
// to wrap, which refuses bad weights, makes the primitive and writes its uv rectangle and box;
// flags and breaks follow. The order matters for ownership: until the instance exists the
// constructor frees the copy itself, and afterwards the copy goes with the instance. A refusal at
// any check returns null.
const SfRect kUnit = {{0, 1, 0, 1}};

CtDouble *copy_points(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]) {
  // Widened to size_t before multiplying, since 65535 by 65535 points would overflow 32 bits. A
  // rational 4 by 4 mesh takes 16 * 4 * 8 = 512 bytes.
  const size_t size = (size_t)nu * nv * (rational ? 4 : 3) * sizeof(CtDouble);
  auto *copy = static_cast<CtDouble *>(mm_alloc(size));
  if (copy) memcpy(copy, points, size);
  return copy;
}

CtNat8 rational_flag(CtBoolean rational) { return rational ? PT_RATIONAL : 0; }

/* The primitive of class c on the instance with its rectangle and box;
 * null (the instance released) when the control points have no box or the
 * primitive cannot be made. */
/* Refuses (555) control points of which a coordinate or weight is not
 * finite. */
bool points_not_finite(CtString who, CtBoolean rational, CtNat32 nu, CtNat32 nv,
                       const CtDouble points[]) {
  // The count is in doubles, so the weights of a rational mesh are checked along with its
  // coordinates.
  return ss_finite_doubles(who, points, (size_t)nu * nv * (rational ? 4 : 3)) != 0;
}

// Takes charge of the patch whether it succeeds or not, so after a null result the caller must
// free neither the patch nor its points. The weights and box are settled before the primitive is
// made, which leaves only the instance to release on refusal.
CtPrim wrap(PtClass c, PtPatch *patch, const SfRect &rect, CtBoolean rational, CtNat32 nu,
            CtNat32 nv, const CtDouble points[]) {
  SfBox box;
  if ((rational && !pt_weights_one_signed((size_t)nu * nv, 4, points)) ||
      !pt_mesh_box(rational, nu, nv, points, box.b)) {
    pt_patch_ops(c)->destroy(patch);
    return nullptr;
  }
  CtPrim prim = CvPrimitiveCreateSurface(pt_patch_class(c), patch);
  if (!prim) {
    pt_patch_ops(c)->destroy(patch);
    return nullptr;
  }
  sf_write(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, rect);
  sf_write(prim, CV_PROP_PRIM_BOUNDS, box);
  return prim;
}

/* Releases the sub-patches made so far and the array. */
void drop_subs(const PtPatchOps *ops, PtPatch **subs, size_t count) {
  // Slots not yet filled are null because the array was allocated zeroed.
  for (size_t i = 0; i < count; i++)
    if (subs[i]) ops->destroy(subs[i]);
  mm_free(subs);
}

/* A mesh instance of du x dv sub-patches made by make(shared pointers),
 * each referencing per points of the copied mesh, which refs(iu, iv, out)
 * picks. Null, with the points freed, when anything fails. */
template <typename Refs, typename Make>
PtMesh *mesh_primitive(PtClass sub, CtNat8 sub_kind, CtBoolean rational, CtNat32 du, CtNat32 dv,
                       CtNat32 per, CtDouble *points, Refs refs, Make make) {
  const size_t count = (size_t)du * dv;
  const PtPatchOps *ops = pt_patch_ops(sub);
  auto **subs = static_cast<PtPatch **>(mm_alloc_zeroed(count * sizeof(PtPatch *)));
  if (!subs) {
    mm_free(points);
    return nullptr;
  }
  for (CtNat32 iv = 0; iv < dv; iv++) {
    for (CtNat32 iu = 0; iu < du; iu++) {
      auto **shared = static_cast<CtDouble **>(mm_alloc(per * sizeof(CtDouble *)));
      PtPatch *patch = nullptr;
      if (shared) {
        refs(iu, iv, shared);
        patch = make(shared);
        // No patch was made to take over the pointer array, so it is freed here; the sub-patches
        // finished earlier are left to drop_subs.
        if (!patch) mm_free(shared);
      }
      if (!patch) {
        drop_subs(ops, subs, count);
        mm_free(points);
        return nullptr;
      }
      // Stored with u running fastest, the same order as the control points.
      subs[iu + (size_t)du * iv] = patch;
    }
  }
  PtMesh *mesh = pt_mesh_create(sub_kind, rational_flag(rational), (CtNat16)du, (CtNat16)dv,
                                kUnit.r, ops, subs, points);
  // The mesh would have owned the sub-patches and points, so without it both are still this
  // function's to release.
  if (!mesh) {
    drop_subs(ops, subs, count);
    mm_free(points);
  }
  return mesh;
}

/* Wraps a mesh, then its breaks; null when either fails. */
CtPrim finish_mesh(PtMesh *mesh, CtBoolean rational, CtNat32 nu, CtNat32 nv,
                   const CtDouble points[]) {
  CtPrim prim = wrap(PT_MESH, &mesh->head, kUnit, rational, nu, nv, points);
  if (!prim || !pt_mesh_breaks(prim, mesh, kUnit.r)) return nullptr;
  return prim;
}

} // namespace

SS_JOURNALLED(CtPrim, CvPrimitiveCreateBiLinearPatch, (CtBoolean rational, const CtDouble points[]),
              rational, points) {
  if (!points || !pt_state ||
      points_not_finite("CvPrimitiveCreateBiLinearPatch", rational, 2, 2, points))
    return nullptr;
  CtDouble *copy = copy_points(rational, 2, 2, points);
  // The points pass to the patch when it is created. Only when creation fails does this function
  // free the copy, which may itself be null.
  PtBiLinearPatch *patch = copy ? pt_bilinear_create(rational_flag(rational), copy) : nullptr;
  if (!patch) {
    mm_free(copy);
    return nullptr;
  }
  CtPrim prim = wrap(PT_BILINEAR, &patch->head, kUnit, rational, 2, 2, copy);
  if (!prim) return nullptr;
  // With two points each way, every row and column of the control net is a straight line, so both
  // linear flags hold without a test.
  const CtSurfFlag linear = CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR;
  CvPrimitiveSetSurfaceFlags(
      prim, linear | (pt_mesh_planar(rational, 2, 2, copy) ? CV_SURF_FLAG_PLANAR : 0),
      linear | CV_SURF_FLAG_PLANAR);
  if (CtSurfFlag g = pt_mesh_degenerate_edges(rational, 2, 2, copy))
    CvPrimitiveSetSurfaceFlags(prim, g, 15);
  return prim;
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateBiLinearMesh,
              (CtBoolean rational, CtNat32 nu, CtBoolean u_closed, CtNat32 nv, CtBoolean v_closed,
               const CtDouble points[]),
              rational, nu, u_closed, nv, v_closed, points) {
  // The upper limit of 65535 keeps the cell counts within the 16 bits to which pt_mesh_create's
  // arguments are cast.
  if (nu < 2 || nv < 2 || nu > 0xffff || nv > 0xffff || !points || !pt_state ||
      points_not_finite("CvPrimitiveCreateBiLinearMesh", rational, nu, nv, points))
    return nullptr;
  // A closed direction has one more cell, joining the last point back to the first: 4 points give
  // 4 cells closed and 3 open.
  const CtNat32 du = u_closed ? nu : nu - 1, dv = v_closed ? nv : nv - 1;
  CtDouble *copy = copy_points(rational, nu, nv, points);
  if (!copy) return nullptr;
  const size_t stride = rational ? 4 : 3;
  const CtNat8 flags = PT_SHARED_MESH | rational_flag(rational);
  auto refs = [&](CtNat32 i, CtNat32 j, CtDouble **out) {
    // The remainder matters only for the extra cell of a closed direction: with nu = 4, cell 3
    // runs from point 3 to point 0. In an open direction i + 1 never reaches nu.
    const CtNat32 i1 = (i + 1) % nu, j1 = (j + 1) % nv;
    // Corners go in the order u first, then v, and point into the one copy, so neighbouring cells
    // share their edge points instead of holding duplicates.
    out[0] = copy + stride * (i + (size_t)nu * j);
    out[1] = copy + stride * (i1 + (size_t)nu * j);
    out[2] = copy + stride * (i + (size_t)nu * j1);
    out[3] = copy + stride * (i1 + (size_t)nu * j1);
  };
  auto make = [&](CtDouble **shared) -> PtPatch * {
    PtBiLinearPatch *p = pt_bilinear_create(flags, shared);
    return p ? &p->head : nullptr;
  };
  PtMesh *made =
      mesh_primitive(PT_BILINEAR, PT_KIND_BILINEAR, rational, du, dv, 4, copy, refs, make);
  if (!made) return nullptr;
  CtPrim prim = finish_mesh(made, rational, nu, nv, copy);
  if (!prim) return nullptr;
  CtSurfFlag f = pt_mesh_planar(rational, nu, nv, copy) ? CV_SURF_FLAG_PLANAR : 0;
  // Closure is taken from the caller's argument, not measured: the wrapping cells join the ends
  // even though the first and last control points differ.
  if (u_closed)
    f |= CV_SURF_FLAG_U_CLOSED;
  else if (pt_mesh_rows_straight(rational, nu, nv, copy))
    f |= CV_SURF_FLAG_U_LINEAR;
  if (v_closed)
    f |= CV_SURF_FLAG_V_CLOSED;
  else if (pt_mesh_columns_straight(rational, nu, nv, copy))
    f |= CV_SURF_FLAG_V_LINEAR;
  f |= pt_mesh_degenerate_edges(rational, nu, nv, copy);
  CvPrimitiveSetSurfaceFlags(prim, f, 0x1ff);
  return prim;
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateBiCubicPatch, (CtBoolean rational, const CtDouble points[]),
              rational, points) {
  if (!points || !pt_state ||
      points_not_finite("CvPrimitiveCreateBiCubicPatch", rational, 4, 4, points))
    return nullptr;
  CtDouble *copy = copy_points(rational, 4, 4, points);
  PtBiCubicPatch *patch =
      copy ? pt_bicubic_create(rational_flag(rational), nullptr, nullptr, copy) : nullptr;
  if (!patch) {
    mm_free(copy);
    return nullptr;
  }
  return wrap(PT_BICUBIC, &patch->head, kUnit, rational, 4, 4, copy);
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateBiCubicMesh,
              (CtBoolean rational, CtNat32 nu, CtNat32 u_step, CtBoolean u_closed, CtNat32 nv,
               CtNat32 v_step, CtBoolean v_closed, const CtDouble points[]),
              rational, nu, u_step, u_closed, nv, v_step, v_closed, points) {
  if (nu < 4 || nv < 4 || nu > 0xffff || nv > 0xffff || u_step < 1 || v_step < 1 || !points ||
      !pt_state)
    return nullptr;
  // An open mesh must be used up exactly by its patches: 10 points with step 3 leave (10 - 4) % 3
  // = 0 and pass, 11 points leave 1 and are refused. Step 1 fits any count.
  if ((!u_closed && u_step >= 2 && (nu - 4) % u_step) ||
      (!v_closed && v_step >= 2 && (nv - 4) % v_step))
    return nullptr;
  /* The points are read once the counts and steps are known to be sound. */
  if (points_not_finite("CvPrimitiveCreateBiCubicMesh", rational, nu, nv, points)) return nullptr;
  // Open, 10 points with step 3 give 6 / 3 + 1 = 3 patches, starting at points 0, 3 and 6. Closed,
  // 9 points with step 3 also give 3, the last one using points 6, 7, 8 and 0.
  const CtNat32 du = u_closed ? nu / u_step : (nu - 4) / u_step + 1;
  const CtNat32 dv = v_closed ? nv / v_step : (nv - 4) / v_step + 1;
  if (!du || !dv) return nullptr; /* a closed step longer than the mesh */
  CtDouble *copy = copy_points(rational, nu, nv, points);
  if (!copy) return nullptr;
  const size_t stride = rational ? 4 : 3;
  const CtNat8 flags = PT_SHARED_MESH | rational_flag(rational);
  auto refs = [&](CtNat32 iu, CtNat32 iv, CtDouble **out) {
    // Fills 16 pointers, row r along v and column c along u. The remainder wraps the indices past
    // the end in a closed direction and changes nothing in an open one.
    for (CtNat32 r = 0; r < 4; r++)
      for (CtNat32 c = 0; c < 4; c++)
        out[c + 4 * r] =
            copy + stride * ((iu * u_step + c) % nu + (size_t)nu * ((iv * v_step + r) % nv));
  };
  auto make = [&](CtDouble **shared) -> PtPatch * {
    PtBiCubicPatch *p = pt_bicubic_create(flags, nullptr, nullptr, shared);
    return p ? &p->head : nullptr;
  };
  PtMesh *made =
      mesh_primitive(PT_BICUBIC, PT_KIND_BICUBIC, rational, du, dv, 16, copy, refs, make);
  if (!made) return nullptr;
  CtPrim prim = finish_mesh(made, rational, nu, nv, copy);
  if (!prim) return nullptr;
  const CtSurfFlag closed =
      (u_closed ? CV_SURF_FLAG_U_CLOSED : 0) | (v_closed ? CV_SURF_FLAG_V_CLOSED : 0);
  // Value and mask are the same bits, so this call only sets closure and says nothing about a
  // direction left open.
  if (closed) CvPrimitiveSetSurfaceFlags(prim, closed, closed);
  return prim;
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateBezierPatch,
              (CtBoolean rational, CtNat32 ku, CtNat32 kv, const CtDouble points[]), rational, ku,
              kv, points) {
  // A count of 1 is refused because the direction would have no extent; the upper limit guards the
  // casts to 16 bits below.
  if (ku <= 1 || kv <= 1 || ku > 0xffff || kv > 0xffff || !points || !pt_state ||
      points_not_finite("CvPrimitiveCreateBezierPatch", rational, ku, kv, points))
    return nullptr;
  CtDouble *copy = copy_points(rational, ku, kv, points);
  PtBSplinePatch *patch =
      copy ? pt_bezier_create(rational_flag(rational), (CtNat16)ku, (CtNat16)kv, copy) : nullptr;
  if (!patch) {
    mm_free(copy);
    return nullptr;
  }
  CtPrim prim = wrap(PT_BEZIER, &patch->head, kUnit, rational, ku, kv, copy);
  // The flags are measured on the control points, which suits a Bezier patch because its edges are
  // the curves of the outer rows and columns. A wrap that returned null has already released copy,
  // hence the test.
  if (prim) pt_set_mesh_flags(prim, rational, ku, kv, copy, 0xfff);
  return prim;
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateBSplinePatch,
              (CtBoolean rational, CtNat32 nu, CtNat32 ku, const CtDouble knots_u[], CtDouble umin,
               CtDouble umax, CtNat32 nv, CtNat32 kv, const CtDouble knots_v[], CtDouble vmin,
               CtDouble vmax, const CtDouble points[]),
              rational, nu, ku, knots_u, umin, umax, nv, kv, knots_v, vmin, vmax, points) {
  // Having at least as many points as the order, and an order of at least 1, keeps the later reads
  // of knots[ku - 1] and knots[nu] inside the nu + ku knots.
  if (nu < 2 || nu < ku || nv < 2 || nv < kv || ku < 1 || kv < 1 || nu > 0xffff || nv > 0xffff ||
      !knots_u || !knots_v || !points || !pt_state)
    return nullptr;
  const CtString who = "CvPrimitiveCreateBSplinePatch";
  if (ss_finite(who, {umin, umax, vmin, vmax}) || ss_finite_doubles(who, knots_u, nu + ku) ||
      ss_finite_doubles(who, knots_v, nv + kv) || points_not_finite(who, rational, nu, nv, points))
    return nullptr;
  if (!std::isfinite(umin) || !std::isfinite(umax) || !std::isfinite(vmin) ||
      !std::isfinite(vmax) || !pt_knots_valid(nu, ku, knots_u) || !pt_knots_valid(nv, kv, knots_v))
    return nullptr;
  // A reversed range is refused, except when its ends are equal within pt_equal's tolerance.
  if ((umax < umin && !pt_equal(umin, umax)) || (vmax < vmin && !pt_equal(vmin, vmax)))
    return nullptr;
  // Trims the asked range to where the basis is complete, from knots[ku - 1] to knots[nu]. With 5
  // points of order 3 and knots 0 0 0 1 2 3 3 3 that is 0 to 3, so a umin of -1 becomes 0 while a
  // umax of 2.5 stays.
  umin = std::max(umin, knots_u[ku - 1]);
  umax = std::min(umax, knots_u[nu]);
  vmin = std::max(vmin, knots_v[kv - 1]);
  vmax = std::min(vmax, knots_v[nv]);
  CtDouble *tu = pt_knots_copy(nu + ku, knots_u), *tv = pt_knots_copy(nv + kv, knots_v);
  CtDouble *copy = copy_points(rational, nu, nv, points);
  PtBSplinePatch *patch = tu && tv && copy
                              ? pt_bspline_create(rational_flag(rational), (CtNat16)nu, (CtNat16)ku,
                                                  tu, (CtNat16)nv, (CtNat16)kv, tv, copy)
                              : nullptr;
  // Any of the three copies may be the one that failed, so all are released together; once the
  // patch exists they are no longer freed here.
  if (!patch) {
    mm_free(tu);
    mm_free(tv);
    mm_free(copy);
    return nullptr;
  }
  // Unlike the other constructors, which use the unit square, the primitive's uv rectangle is the
  // trimmed range.
  const SfRect rect = {{umin, umax, vmin, vmax}};
  CtPrim prim = wrap(PT_BSPLINE, &patch->head, rect, rational, nu, nv, copy);
  if (!prim) return nullptr;
  PtBreaks b{prim, &patch->head, pt_patch_ops(PT_BSPLINE), {umin, umax, vmin, vmax}, 0, nullptr,
             0,    nullptr};
  // Breaks are picked from the trimmed range, so they agree with the rectangle just written; with
  // none in either direction nothing is set.
  b.nu = (CtNat32)pt_breaks_in_range(nu, ku, tu, umin, umax, &b.u);
  b.nv = (CtNat32)pt_breaks_in_range(nv, kv, tv, vmin, vmax, &b.v);
  if (b.nu || b.nv) pt_set_breaks(&b);
  /* A direction cut short of its knots is neither closed nor collapsed at
   * its ends. */
  CtSurfFlag mask = 0xfff;
  const bool u_full = pt_equal(umin, tu[ku - 1]), u_to_end = pt_equal(umax, tu[nu]);
  // One cut end is enough to open the seam: on a domain of 0 to 3, a umax of 2.5 stops short of it
  // although the control points still meet. Dropping the bit also lets pt_set_mesh_flags go on to
  // test the rows for straightness.
  if (!u_full || !u_to_end) mask &= ~CV_SURF_FLAG_U_CLOSED;
  if (!u_full && !u_to_end)
    mask &= ~(CV_SURF_FLAG_U_MIN_SINGULARITY | CV_SURF_FLAG_U_MAX_SINGULARITY);
  const bool v_full = pt_equal(vmin, tv[kv - 1]), v_to_end = pt_equal(vmax, tv[nv]);
  if (!v_full || !v_to_end) mask &= ~CV_SURF_FLAG_V_CLOSED;
  if (!v_full && !v_to_end)
    mask &= ~(CV_SURF_FLAG_V_MIN_SINGULARITY | CV_SURF_FLAG_V_MAX_SINGULARITY);
  pt_set_mesh_flags(prim, rational, nu, nv, copy, mask);
  return prim;
}
