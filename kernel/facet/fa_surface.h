/* fa_surface.h - the per-surface work record of a faceting run and the
 * surface vertices the subdivision shares: what the run may evaluate, how
 * it tessellates (mode and default split), and vertex evaluation with its
 * fallbacks for vanishing normals. */
#ifndef FA_SURFACE_H
#define FA_SURFACE_H

#include "fa_vars.h"
#include "surface/sf_vars.h"

/* FaSurface flags. */
enum {
  FA_SURF_U_LINEAR = 0x1,
  FA_SURF_V_LINEAR = 0x2,
  FA_SURF_U_PERIOD = 0x4,
  FA_SURF_V_PERIOD = 0x8,
  FA_SURF_U_CLOSED = 0x10,
  FA_SURF_V_CLOSED = 0x20,
  FA_SURF_REVERSED = 0x40,
  FA_SURF_CAN_POINT = 0x80,
  FA_SURF_CAN_NORMAL = 0x100,
  FA_SURF_CAN_DERIVS = 0x200,
  FA_SURF_CAN_BOUND = 0x400,
  FA_SURF_CAN_PROP = 0x800,
  FA_SURF_TRIANGLES = 0x1000,
  FA_SURF_RECTANGLES = 0x2000,
  FA_SURF_REFINE = 0x4000,
  FA_SURF_PLANAR = 0x8000,
  FA_SURF_SHARE_MASK = 0x3f0000,
  FA_SURF_SHARE_TEST = 0x400000,
  FA_SURF_EVAL_FAILED = 0x800000, /* a class callback failed: eval_status holds it */
  FA_SURF_MIRRORED = 0x1000000,
  FA_SURF_INTERRUPTED = 0x2000000,
  FA_SURF_FAILED = 0x4000000,
  FA_SURF_VIEW_CLASS_SHIFT = 27, /* two bits */
  FA_SURF_RELEASED = 0x20000000,
  FA_SURF_RETAIN_SHARE = 0x40000000,
  FA_SURF_NO_MEMORY = 0x80000000u /* the record was refused for want of vertices */
};

/* What each vertex evaluation computes (the facet builder's output flags). */
enum {
  FA_OUT_POLYGONS = 0x1,
  FA_OUT_NORMALS = 0x8,
  FA_OUT_DERIVS = 0x10,
  FA_OUT_PROJECT = 0x20,
  FA_OUT_MAPPED = 0x80
};

/* Options of fa_eval_surface_vertex. */
enum { FA_EVAL_POINT_GIVEN = 1, FA_EVAL_NO_PROJECTION = 2 };

typedef struct FaSurfaceVertex FaSurfaceVertex;
struct FaSurfaceVertex {
  CtDouble uv[2];
  CtDouble point[3];
  CtDouble normal[3];
  CtDouble du[3], dv[3];
  CtHPoint projected;
  CtVert facet_vertex;
  FaSurfaceVertex *twin;
  CtInt16 references;
  CtBoolean on_edge; /* on a trim edge that other faces may share (fa_trims) */
};

typedef CtStatus (*FaInterruptTest)(void);

/* Where the tessellation sends its polygons: the facet builder of a run
 * (facet generation), or a test's collector. Vertices come in the order
 * they are to be emitted; a vertex with a twin is to share the twin's
 * facet vertex. */
typedef struct FaPolygonSink {
  CtPointer user;
  void (*begin)(CtPointer user, FaSurfaceVertex *v);
  void (*add)(CtPointer user, FaSurfaceVertex *v);
  void (*end)(CtPointer user);
  CtStatus (*finish)(CtPointer user);
} FaPolygonSink;

/* The parameter breaks of a surface (its discontinuities in u and in v):
 * counts and ascending values, null when there are none. */
typedef struct FaBreakLists {
  CtNat32 nu, nv;
  const CtDouble *u, *v;
} FaBreakLists;

typedef struct FaSurface {
  SfEvaluatedSurface *surface;
  /* Holder rule: the kernel's own (one call). */
  CtTransform transform;
  FaRefinement criteria;
  CtPointer trim_loops; /* segment loops of a trimmed face, null untrimmed */
  CtDouble u_period, v_period;
  CtDouble uv[4];       /* u min, u max, v min, v max */
  CtNat32 output_flags; /* FA_OUT_* */
  const FaPolygonSink *sink;
  FaInterruptTest interrupt_test;
  struct FaQuadCell *root;
  CtNat8 default_split;
  FaSurfaceVertex *corner[4];
  CtNat16 u_level, v_level;
  CtNat16 min_u_level, min_v_level;
  CtInt16 deepest_u, deepest_v;
  CtNat32 flags;
  CtStatus eval_status;       /* the failures the class callbacks answered */
  const FaBreakLists *breaks; /* the run's, null when not given */
  CtBoolean stopped_short;    /* the maximum level kept a cell from a split it needs */
  CtBoolean merged_away;      /* a facet with area lost its corners to the point tolerance */
  /* How cells are halved in u and in v: 1 at the middle of their
   * parameters; else c of the even parameter s = c t / (1 - t + c t), t
   * the fraction of the direction's range, whose middle they are halved
   * at (a direction whose parameter crowds along one end of the surface,
   * as weights of a rational patch make it). */
  CtDouble spacing[2];
  /* The directions (bit 0 u, bit 1 v) whose parameter crowds so far
   * towards an end that a trimmed face's cover works in its log-odds
   * (fa_cover_parameter): the cells there are narrower than the cover
   * tells parameters apart. */
  CtNat8 odds;
  /* The directions (bit 0 u, bit 1 v) faceted from the far end of their
   * range (fa_mirror.h): surface is then the mirrored view. */
  CtNat8 mirrored;
} FaSurface;

/* Notes what a class callback answered: a failure (out of memory) ends
 * the run with that status. */
inline void fa_note_eval(FaSurface *record, CtStatus status) {
  if (!(status & CV_STATUS_FAILED)) return;
  record->eval_status |= status;
  record->flags |= FA_SURF_EVAL_FAILED | FA_SURF_FAILED;
}

/* The per-face record (one for the module) and the surface-vertex pool:
 * their start, purge and stop steps. */
CtStatus fa_surface_unit_initialise(void);
CtStatus fa_surface_unit_terminate(void);
CtStatus fa_vertex_unit_initialise(void);
CtStatus fa_vertex_unit_purge(void);
CtStatus fa_vertex_unit_terminate(void);

/* The module's record, null before the unit starts. */
FaSurface *fa_surface_record(void);

/* Around each run: begin makes record current (0x40000012 when one is);
 * end clears it and purges the vertex pool. */
CtStatus fa_vertex_unit_begin(FaSurface *record);
CtStatus fa_vertex_unit_end(void);
/* Ends the unit giving every surface vertex back at once, for a run that
 * keeps none of them. */
CtStatus fa_vertex_unit_end_all(void);

/* Fills record for one run; false refuses the surface. The facet builder's
 * own set-up is part of facet generation. */
CtBoolean fa_make_surface_record(FaSurface *record, SfEvaluatedSurface *surface,
                                 CtTransform transform, const FaRefinement *criteria, CtNat32 mode,
                                 CtNat32 share, CtNat8 view_class, FaInterruptTest interrupt_test);
void fa_release_surface_record(FaSurface *record, CtBoolean release_corners);

FaSurfaceVertex *fa_new_surface_vertex(FaSurface *record, const CtDouble uv[2]);
/* A new vertex at uv whose (world) point is given, not evaluated. */
FaSurfaceVertex *fa_new_surface_vertex_at(FaSurface *record, const CtDouble uv[2],
                                          const CtDouble point[3]);
/* Drops one reference; a facet vertex not yet linked into the facet
 * primitive (its next link at next_offset is null) is destroyed. */
void fa_release_surface_vertex(FaSurfaceVertex *vertex, CtPrim facet_prim, CtNat32 next_offset);
void fa_eval_surface_vertex(FaSurfaceVertex *vertex, FaSurface *record, CtNat32 options);

/* The normalised sum of normals (or of du x dv) around uv in widening
 * boxes; (0, 0, 1) and the failed flag after five passes. */
void fa_averaged_normal(FaSurface *record, const CtDouble uv[2], CtDouble out[3]);
void fa_corner_averaged_normal(FaSurface *record, const CtDouble uv[2], CtDouble out[3]);
void fa_averaged_derivatives(FaSurface *record, const CtDouble uv[2], CtDouble du[3],
                             CtDouble dv[3]);

/* Same point: per coordinate |a - b| < tol (|a| + |b| + 1), or both below
 * tol. */
CtBoolean fa_same_point(const CtDouble a[3], const CtDouble b[3], CtDouble tol);

#endif
