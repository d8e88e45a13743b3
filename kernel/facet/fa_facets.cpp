/* fa_facets.cpp - the per-primitive faceting run: the share word, the
 * work record, the facet builder fed by the tessellation, and the release
 * of everything the run made that is not part of the facet primitive. */
#include "fa_facets.h"

#include "core/pg_services.h"
#include "core/ss_diagn.h"
#include "fa_mirror.h"
#include "fa_msgs.h"
#include "fa_quad.h"
#include "fa_seg2d.h"
#include "fa_tessel.h"
#include "fa_trims.h"

namespace {

constexpr CtPrimFlag kTrianglesOnly = 0x80u; /* every polygon of the mesh is a triangle */

/* Vertex properties numbered above the kernel's come from the surface's
 * property function: the property in its first argument, the value in
 * its second. */
FaSurface *g_run_record;

CtStatus surface_vertex_prop(CtPrim, const CtDouble uv[2], CtProp prop, CtData *out) {
  FaSurface *r = g_run_record;
  if (!r || !(r->flags & FA_SURF_CAN_PROP)) return CV_STATUS_FAILED;
  return r->surface->cls->prop(r->surface, uv, &prop, out);
}

void release_tree_vertex(CtPointer data) {
  fa_release_surface_vertex(static_cast<FaSurfaceVertex *>(data), nullptr, 0);
}

/* The bits a run may share: those the surface's flags allow, and the test
 * bit that chooses the tested pole linker. */
CtNat32 share_word(const FaRunInput *in) {
  const CtNat32 surface = CvPrimitiveGetSurfaceFlags(in->primitive, 0x3f);
  const CtNat32 mask = ((surface & 0x3f) << 16) | CV_FACET_SHARE_TEST;
  return (in->share | fa_state->share) & mask;
}

} // namespace

CtStatus fa_create_facets_for_surface(const FaRunInput *in, CtPrim *result) {
  if (!result) return CV_STATUS_ERROR_ARGUMENT;
  *result = nullptr;
  FaSurface *record = fa_surface_record();
  if (!fa_state || !record || !in || !in->primitive || !in->face || !in->face->surface)
    return CV_STATUS_ERROR_ARGUMENT;
  if (!(record->flags & FA_SURF_RELEASED) && record->surface) {
    fa_release_surface_record(record, CV_FALSE);
    fa_vertex_unit_end();
  }
  CtStatus status = fa_vertex_unit_begin(record);
  if (status & CV_STATUS_FAILED) return status;
  g_run_record = record;

  FaFacetBuilder builder;
  /* Nothing the run made outside the facet primitive outlives it: the
   * tree's records and the surface vertices go back at once, in fresh
   * blocks for the next run. */
  auto finish_run = [&](CtStatus s) {
    if (record->trim_loops) {
      fa_release_subdivision(record);
      auto trims = static_cast<CtSegmentLoop>(record->trim_loops);
      fa_loops_destroy(&trims, CV_TRUE, nullptr);
      record->trim_loops = nullptr;
    } else if (record->root) {
      fa_tree_release_all(record->root, release_tree_vertex);
    }
    record->root = nullptr;
    record->breaks = nullptr;
    fa_mirror_end(record);
    fa_2d_take_failure();
    fa_release_surface_record(record, CV_TRUE);
    fa_vertex_unit_end_all();
    fa_quad_reset();
    g_run_record = nullptr;
    return s;
  };
  if (!fa_make_surface_record(record, in->face->surface, in->transform, in->criteria, in->mode,
                              share_word(in), in->view_class, in->interrupt_test)) {
    const bool dry = (record->flags & FA_SURF_NO_MEMORY) != 0;
    return finish_run(dry ? CV_STATUS_ERROR_MEMORY : CV_STATUS_ERROR_ARGUMENT);
  }
  /* A direction crowding towards its far end is faceted from that end. */
  const FaBreakLists *breaks = &in->breaks;
  if (record->flags & FA_SURF_REFINE)
    breaks = fa_mirror_begin(record, fa_far_crowded(record), breaks);

  /* Facet vertices carry shared-vertex links whenever copies of one point
   * may arise: shared seams or poles, parameter breaks, or edge records
   * kept across runs. */
  const CtBoolean links = (record->flags & FA_SURF_SHARE_MASK) || in->breaks.nu || in->breaks.nv ||
                          fa_state->retain_share;
  /* The facets' parameters are the surface's, whichever end a direction
   * was faceted from. */
  CtDouble from[4];
  fa_mirror_range(record, from);
  const CtDouble *to = in->output_range   ? in->output_range
                       : record->mirrored ? record->uv
                                          : nullptr;
  status = fa_builder_setup(&builder, in->primitive, in->contents, links, from, to,
                            surface_vertex_prop, in->face->head.data);
  if (status & CV_STATUS_FAILED) return finish_run(status);
  /* Vertex properties beyond the kernel's come from the surface alone. */
  if ((builder.flags & FA_BUILD_USER_PROPS) && !(record->flags & FA_SURF_CAN_PROP)) {
    fa_builder_discard(&builder);
    return finish_run(CV_STATUS_ERROR_ARGUMENT);
  }
  /* What the facet vertices carry decides what every vertex evaluates;
   * the corners were evaluated before it was known. */
  const CtNat32 needs = fa_builder_vertex_needs(&builder);
  if (needs & ~record->output_flags) {
    record->output_flags |= needs;
    for (FaSurfaceVertex *c : record->corner) fa_eval_surface_vertex(c, record, 0);
  }
  if (record->output_flags & FA_OUT_PROJECT) builder.flags |= FA_BUILD_PROJECT;
  const FaPolygonSink sink = fa_builder_sink(&builder);
  record->sink = &sink;

  record->breaks = breaks;
  if (in->face->first_loop) {
    /* The senses of a reversed surface's trims (the view's reversal is
     * the parameters', which the mirrored trims take into account). */
    const bool reversed = ((record->flags & FA_SURF_REVERSED) != 0) != fa_mirror_turns(record);
    CtSegmentLoop trims = fa_trims_to_segment_loops(in->face, record, reversed, &status);
    if (status == FA_STATUS_DEGENERATE) {
      /* Every loop settled under the point tolerance: no material. */
      ss_diag_begin(FA_STATUS_DEGENERATE, FA_MSG_UNDER_TOLERANCE, CV_MODULE_FACET);
      ss_diag_arg_pointer(in->primitive);
      ss_diag_arg_double(fa_state->tolerance[0]);
      ss_diag_post();
    }
    if (status) {
      record->sink = nullptr;
      fa_builder_discard(&builder);
      return finish_run(status);
    }
    record->trim_loops = trims;
  }
  fa_build_subdivision(record);
  if (fa_qsubd_status() || fa_2d_take_failure()) {
    status = CV_STATUS_ERROR_MEMORY; /* a split or a cut ran out of records */
  } else if (record->flags & FA_SURF_INTERRUPTED) {
    status = FA_STATUS_INTERRUPTED;
  } else if (!record->root) {
    status = FA_STATUS_NO_ROOT;
  } else {
    status = fa_tessellate_leaves(record);
    if (fa_2d_take_failure())
      status = CV_STATUS_ERROR_MEMORY; /* a region could not be made */
    else if (record->flags & FA_SURF_INTERRUPTED)
      status |= FA_STATUS_INTERRUPTED;
    else if (record->flags & FA_SURF_FAILED) {
      /* A surface with no normal over part of it is left out, and says so. */
      status |= FA_STATUS_DEGENERATE;
      ss_diag_begin(FA_STATUS_DEGENERATE, FA_MSG_DEGENERATE, CV_MODULE_FACET);
      ss_diag_arg_pointer(in->primitive);
      ss_diag_post();
    } else if (status == CV_STATUS_FAILED) {
      /* Every facet had no area (a surface that is a point, say), or had
       * area but its corners lie closer together than the point
       * tolerance takes apart: each says which. */
      status = FA_STATUS_DEGENERATE;
      if (record->merged_away) {
        ss_diag_begin(FA_STATUS_DEGENERATE, FA_MSG_UNDER_TOLERANCE, CV_MODULE_FACET);
        ss_diag_arg_pointer(in->primitive);
        ss_diag_arg_double(fa_state->tolerance[0]);
      } else {
        ss_diag_begin(FA_STATUS_DEGENERATE, FA_MSG_NO_FACETS, CV_MODULE_FACET);
        ss_diag_arg_pointer(in->primitive);
      }
      ss_diag_post();
    }
  }
  if (record->flags & FA_SURF_EVAL_FAILED) status = record->eval_status;
  record->sink = nullptr;
  if (status) {
    fa_builder_discard(&builder);
    return finish_run(status);
  }
  CtPrim facets = builder.prim;
  CtPrimFlag flags = CvPrimitiveGetFlags(facets) | CV_PRIM_FLAG_PROTECTED;
  if (record->flags & FA_SURF_TRIANGLES) flags |= kTrianglesOnly;
  pg_set_flags(facets, flags);
  if (in->face->first_loop) fa_trims_set_topology(in->face, facets);
  *result = facets;
  if (record->stopped_short) {
    /* The facets are kept, and the run says they are coarser than asked. */
    ss_diag_begin(FA_STATUS_STOPPED_SHORT, FA_MSG_STOPPED_SHORT, CV_MODULE_FACET);
    ss_diag_arg_pointer(in->primitive);
    ss_diag_arg_nat(record->criteria.max_level);
    ss_diag_post();
    return finish_run(FA_STATUS_STOPPED_SHORT);
  }
  return finish_run(0);
}

CtStatus fa_destroy_surface_facets(SfFace *face, CtPrim facets) {
  if (face) {
    face->facet_slot = nullptr; /* segment loops are remade by every run */
    if (fa_state && !fa_state->retain_share) fa_trims_release_shared(face);
  }
  if (!facets) return 0;
  pg_set_flags(facets, CvPrimitiveGetFlags(facets) & ~CV_PRIM_FLAG_PROTECTED);
  return CvPrimitiveDestroy(facets);
}
