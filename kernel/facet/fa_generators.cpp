/* fa_generators.cpp - generator curves: the wire picture of a surface made
 * of its trim curves and its lines of constant u and v, each faceted by
 * the face-curve faceting under the run's criteria.
 *
 * One run at a time uses the module's surface record (for the surface
 * vertices the builder turns into polyline vertices) and the unit's
 * builder; everything but the polyline set goes back at the end. */
#include "fa_generators.h"

#include "core/mm_alloc.h"
#include "core/pg_services.h"
#include "core/ss_handle.h"
#include "core/vc_path.h"
#include "fa_api.h"
#include "fa_builder.h"
#include "fa_fctcu.h"
#include "fa_gencurve.h"
#include "fa_refine.h"
#include "fa_view.h"
#include "surface/sf_prim.h"
#include "surface/sf_props.h"

namespace {

// Set on a finished set of generators. The protected flag has to be taken off again before the
// primitive is destroyed, as destroy_generators and discard do.
constexpr CtPrimFlag kMadeFlags = CV_PRIM_FLAG_OPEN | CV_PRIM_FLAG_PROTECTED;

// Allocated once by fa_generators_initialise and used again by each recording run; its presence
// also tells that the unit is started.
FaFacetBuilder *g_builder;

/* The run under way. */
struct Run {
  FaSurface *record;
  FaFacetBuilder *builder; /* null when not recording */
  bool draw, project;
  bool line_failed; /* a vertex of the current line could not be made */
} g_run;

// Handed to the builder as its source of vertex properties. It finds the surface through g_run, so
// it fails outside a run, when the record is null, and for surfaces that cannot answer properties.
CtStatus vertex_prop(CtPrim, const CtDouble uv[2], CtProp prop, CtData *out) {
  FaSurface *r = g_run.record;
  if (!r || !(r->flags & FA_SURF_CAN_PROP)) return CV_STATUS_FAILED;
  return r->surface->cls->prop(r->surface, uv, &prop, out);
}

void draw(const FaCurveSample *s) {
  if (g_run.project) {
    CtHPoint h = s->projected;
    vc_path_point4(&h);
  } else {
    CtPoint p = {(CtFloat)s->world[0], (CtFloat)s->world[1], (CtFloat)s->world[2]};
    vc_path_point3(&p);
  }
}

FaSurfaceVertex *vertex(const FaCurveSample *s) {
  FaSurfaceVertex *v = fa_new_surface_vertex_at(g_run.record, s->uv, s->world);
  // The curve callbacks return nothing, so the failure is kept here. It stops further vertices of
  // this line, and facet_line turns it into an out of memory status. A line whose first vertex
  // failed thus never reaches the builder's add or end.
  if (!v) g_run.line_failed = true;
  return v;
}

void on_start(FaCurveContext *, const FaCurveSample *s) {
  g_run.line_failed = false;
  if (g_run.draw) {
    vc_path_begin();
    draw(s);
  }
  if (g_run.builder)
    if (FaSurfaceVertex *v = vertex(s)) fa_builder_begin(g_run.builder, v);
}

void on_add(FaCurveContext *, const FaCurveSample *s) {
  if (g_run.draw) draw(s);
  if (g_run.builder && !g_run.line_failed)
    if (FaSurfaceVertex *v = vertex(s)) fa_builder_add(g_run.builder, v);
}

void on_end(FaCurveContext *context, const FaCurveSample *s) {
  if (g_run.draw) {
    draw(s);
    vc_path_end();
  }
  // The last sample has just been drawn, before the path was closed. Drawing is switched off for
  // the call so that on_add only records the vertex and does not draw it a second time.
  const bool draw_was = g_run.draw;
  g_run.draw = false;
  on_add(context, s);
  g_run.draw = draw_was;
  if (g_run.builder && !g_run.line_failed) fa_builder_end(g_run.builder);
}

/* Facets one curve over [t0, t1], cut at its discontinuities. */
CtStatus facet_line(SfSurfaceCurve *c, CtDouble t0, CtDouble t1) {
  FaSurface *r = g_run.record;
  CtDouble *disc = nullptr;
  const CtNat32 n = c->cls->discontinuities(c, &disc);
  // Projected points are asked for when the run projects, which is when draw reads them instead of
  // the world points.
  const CtNat32 flags = FA_CURVE_UV | (g_run.project ? (CtNat32)FA_CURVE_PROJECT : 0u);
  FaCurveContext context = {flags, nullptr};
  CtStatus status = fa_face_curve_facet(c, r->transform, &r->criteria, 0, r->interrupt_test, t0, t1,
                                        n, disc, &context, on_start, on_add, on_end);
  if (g_run.line_failed) status |= CV_STATUS_ERROR_MEMORY;
  return status;
}

CtStatus trim_curves(SfFace *face) {
  CtStatus status = 0;
  for (CtFaceLoop loop = face->first_loop; loop; loop = loop->next) {
    // A loop without edges has no last edge and is skipped; the walk below needs at least one.
    if (!loop->last) continue;
    CtFaceEdge fe = loop->last;
    do {
      // The edges form a ring, so stepping on from the last one starts at the first, and the walk
      // ends after the last. A single edge that follows itself is taken once.
      fe = fe->next;
      SfSurfaceCurve *c = fe->curve;
      CtDouble t0 = c->t0, t1 = c->t1;
      c->cls->interval(c, &t0, &t1);
      status |= facet_line(c, t0, t1);
      // Only the failure bit stops the walk; other status bits are gathered and handed on.
      if (status & CV_STATUS_FAILED) return status;
    } while (fe != loop->last);
  }
  return status;
}

/* n lines of constant u (u_fixed) or v over [lo, hi], each running over
 * [olo, ohi]: spread over the whole period when the direction is closed,
 * else from lo to hi inclusive; n = 0 gives one line at lo when open. */
CtStatus iso_lines(SfEvaluatedSurface *s, bool u_fixed, CtNat32 n, CtDouble lo, CtDouble hi,
                   CtDouble olo, CtDouble ohi) {
  // This asks about the direction the lines are spread over, not the one they run along.
  const bool closed = (u_fixed ? s->cls->u.closed(s) : s->cls->v.closed(s)) != 0;
  // One curve serves all the lines: its fixed parameter is moved between calls, so a line must be
  // done before the next is set. It starts at lo, which the n = 0 case uses as it is.
  FaGeneratorCurve *g = fa_gencurve_make(s, lo, u_fixed ? CV_TRUE : CV_FALSE);
  if (!g) return CV_STATUS_ERROR_MEMORY;
  auto *c = reinterpret_cast<SfSurfaceCurve *>(g);
  CtStatus status = 0;
  if (n > 0) {
    // With n = 4 over [0, 1], a closed direction gets 0, 0.25, 0.5 and 0.75, leaving out 1 because
    // it is the same line as 0. An open one gets 0, 1/3 and 2/3 here and 1 below. For n = 1 and
    // open, m is 0, so the loop and its division are skipped and the one line lies at hi.
    const CtNat32 m = closed ? n : n - 1;
    for (CtNat32 i = 0; i < m && !(status & CV_STATUS_FAILED); i++) {
      g->fixed = lo + i * (hi - lo) / m;
      status |= facet_line(c, olo, ohi);
    }
    if (!closed && !(status & CV_STATUS_FAILED)) {
      // Set directly rather than computed, so that the last line lies on the bound without
      // rounding.
      g->fixed = hi;
      status |= facet_line(c, olo, ohi);
    }
  } else if (!closed) {
    status |= facet_line(c, olo, ohi);
  }
  fa_gencurve_free(g);
  return status;
}

CtStatus destroy_generators(CtPrim prim) {
  CtPrim made;
  CtStatus status = sf_read(prim, CV_PROP_PRIM_GENERATORS, &made);
  if (!made) return status;
  // The protection set when the generators were made is lifted first. The property is then written
  // null so that prim does not keep a pointer to a destroyed primitive.
  pg_set_flags(made, CvPrimitiveGetFlags(made) & ~CV_PRIM_FLAG_PROTECTED);
  status |= CvPrimitiveDestroy(made);
  return status | sf_write(prim, CV_PROP_PRIM_GENERATORS, static_cast<CtPrim>(nullptr));
}

// For a set that was never attached to its primitive: there is no property to clear, and the
// status is dropped because the caller already has an error to report.
void discard(CtPrim made) {
  if (!made) return;
  pg_set_flags(made, CvPrimitiveGetFlags(made) & ~CV_PRIM_FLAG_PROTECTED);
  CvPrimitiveDestroy(made);
}

} // namespace

CtStatus fa_generators_initialise(void) {
  if (g_builder) return CV_STATUS_ERROR_ARGUMENT;
  g_builder = static_cast<FaFacetBuilder *>(mm_alloc(sizeof(FaFacetBuilder)));
  if (!g_builder) return CV_STATUS_ERROR_MEMORY;
  *g_builder = FaFacetBuilder{};
  return 0;
}

CtStatus fa_generators_terminate(void) {
  if (!g_builder) return CV_STATUS_ERROR_ARGUMENT;
  mm_free(g_builder);
  g_builder = nullptr;
  return 0;
}

CtStatus fa_make_generators(SfFace *face, CtPrim prim, CtContents contents, CtTransform transform,
                            const FaRefinement *criteria, CtNat8 view_class, const CtDouble uv[4],
                            const CtDouble range[4], CtNat32 nu, CtNat32 nv, CtNat32 kind,
                            FaInterruptTest interrupt, CtPrim *result) {
  if (kind < FA_GENERATORS_RECORD || kind > FA_GENERATORS_BOTH) return CV_STATUS_ERROR_ARGUMENT;
  // Cleared ahead of the remaining checks, so later failures leave null unless a set was begun. A
  // bad kind returns before this and leaves *result untouched.
  if (result) *result = nullptr;
  FaSurface *record = fa_surface_record();
  if (!g_builder || !record || !face || !face->surface || ((kind & 1) && !result))
    return CV_STATUS_ERROR_ARGUMENT;
  // The module's record may still hold the surface of an earlier call; that is released, with its
  // vertices, before the record is taken over.
  if (!(record->flags & FA_SURF_RELEASED) && record->surface) {
    fa_release_surface_record(record, CV_FALSE);
    fa_vertex_unit_end();
  }
  CtStatus status = fa_vertex_unit_begin(record);
  if (status & CV_STATUS_FAILED) return status;
  // Every exit from here on goes through this, which gives back the record and the vertices and
  // empties g_run, so that no callback can reach a released record.
  auto finish = [&](CtStatus s) {
    fa_release_surface_record(record, CV_TRUE);
    fa_vertex_unit_end_all();
    g_run = Run{};
    return s;
  };
  if (!fa_make_surface_record(record, face->surface, transform, criteria, 0, 0, view_class,
                              interrupt))
    return finish((record->flags & FA_SURF_NO_MEMORY) ? CV_STATUS_ERROR_MEMORY
                                                      : CV_STATUS_ERROR_ARGUMENT);
  g_run = Run{record, nullptr, (kind & FA_GENERATORS_DRAW) != 0, false, false};
  if (kind & FA_GENERATORS_RECORD) {
    status = fa_builder_setup(g_builder, prim, contents, CV_FALSE, uv, range, vertex_prop,
                              face->head.data);
    if (status & CV_STATUS_FAILED) return finish(status | CV_STATUS_ERROR_ARGUMENT);
    status = fa_builder_set_polylines(g_builder);
    if (status & CV_STATUS_FAILED) {
      // Setup has succeeded by now, so the builder holds a started primitive that must be dropped;
      // the failure of setup itself above needs no discard.
      fa_builder_discard(g_builder);
      return finish(status | CV_STATUS_ERROR_ARGUMENT);
    }
    // What the builder needs in a vertex must be in the record before the first curve is faceted,
    // since the vertices are made from the record while the lines run.
    record->output_flags |= fa_builder_vertex_needs(g_builder);
    if (record->output_flags & FA_OUT_PROJECT) g_builder->flags |= FA_BUILD_PROJECT;
    g_run.builder = g_builder;
  }
  // Worked out after the builder has added its needs; a run that only draws uses the flags the
  // record was made with.
  g_run.project = (record->output_flags & FA_OUT_PROJECT) != 0;

  SfEvaluatedSurface *s = face->surface;
  status = trim_curves(face);
  // Lines of constant u are spread over the u range and run over the v range; the next call swaps
  // the two pairs.
  if (!(status & CV_STATUS_FAILED)) status |= iso_lines(s, true, nu, uv[0], uv[1], uv[2], uv[3]);
  if (!(status & CV_STATUS_FAILED)) status |= iso_lines(s, false, nv, uv[2], uv[3], uv[0], uv[1]);
  status |= record->eval_status;

  if (kind & FA_GENERATORS_RECORD) {
    // Finished even when a line failed, so that the builder is closed and the primitive passes to
    // the caller through *result. The caller must then dispose of it, as
    // CvPrimitiveCreateGenerators does.
    const CtStatus finished = fa_builder_finish(g_builder);
    *result = g_builder->prim;
    g_builder->prim = nullptr;
    // Only a run without any status bit marks its result as open and protected.
    if (!status && !finished && *result)
      pg_set_flags(*result, CvPrimitiveGetFlags(*result) | kMadeFlags);
    status |= finished;
  }
  return finish(status);
}

CtStatus fa_destroy_generators_callback(CtPrim prim) { return destroy_generators(prim); }

CtStatus CvPrimitiveCreateGenerators(CtPrim prim, CtContents contents) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveCreateGenerators"))
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  if (!fa_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  CtStatus status = 0;
  FaRunStart start;
  if (!fa_run_start(prim, &start, &status)) return fa_status(status);
  // With nothing to make, generators from an earlier call are removed too, so none stay behind out
  // of date.
  if (start.nothing_to_make) return fa_status(status | destroy_generators(prim));

  CtNat32 nu, nv;
  SfFace *face;
  SfRect uv;
  status |= sf_read(prim, CV_PROP_PRIM_NU, &nu);
  status |= sf_read(prim, CV_PROP_PRIM_NV, &nv);
  status |= sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  status |= sf_read(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &uv);
  // The output range is the surface's own bounds unless the primitive's contents include UV
  // bounds; a negative offset means they do not.
  SfRect range = uv;
  if (CvContentsFindOffset(CvPrimitiveGetContents(prim), CV_PROP_PRIM_UV_BOUNDS) >= 0)
    status |= sf_read(prim, CV_PROP_PRIM_UV_BOUNDS, &range);
  if (status & CV_STATUS_FAILED) return fa_status(status);

  CtPrim made = nullptr;
  const CtStatus run = fa_make_generators(
      face, prim, contents ? contents : CvContentsGetDefault(), start.transform, &start.criteria,
      start.cls, uv.r, range.r, nu, nv, FA_GENERATORS_RECORD, fa_check_interrupt, &made);
  // Any status at all, not just the failure bit, throws the new set away and leaves the old
  // generators in place.
  if (run) {
    discard(made);
    return fa_status(status | run);
  }
  // The old set goes only once the new one is complete. This must come before the write below,
  // because destroy_generators sets the property to null.
  status |= destroy_generators(prim);
  return fa_status(status | sf_write(prim, CV_PROP_PRIM_GENERATORS, made));
}

CtStatus CvPrimitiveDestroyGenerators(CtPrim prim) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveDestroyGenerators"))
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  if (!fa_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  return fa_status(destroy_generators(prim));
}
