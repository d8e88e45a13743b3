/* fa_builder.h - the facet builder: turns the polygons a tessellation
 * emits into a new mesh primitive. The contents of the new primitive are
 * analysed once per run; vertices and polygons are then written straight
 * at the resolved offsets and appended to open lists that the finish
 * closes into rings. */
#ifndef FA_BUILDER_H
#define FA_BUILDER_H

#include "fa_surface.h"

/* Builder flags. */
enum {
  FA_BUILD_RUN = 0x1, /* every run; also parametric coordinates listed */
  FA_BUILD_ANALYSED = 0x2,
  FA_BUILD_FAILED = 0x4, /* a record could not be made */
  FA_BUILD_NORMALS = 0x8,
  FA_BUILD_DERIVS = 0x10,
  FA_BUILD_PROJECT = 0x20,
  FA_BUILD_USER_PROPS = 0x40,
  FA_BUILD_MAPPED = 0x80,
  FA_BUILD_EDGES = 0x100,      /* polylines get edges (CV_PROP_PRIM_EDGES listed) */
  FA_BUILD_EDGE_LINKS = 0x200, /* polylines and their edges also link each other */
  FA_BUILD_BOUNDS = 0x400,
  FA_BUILD_BOUNDS_STARTED = 0x800,
  FA_BUILD_POLYGONS = 0x1000,
  FA_BUILD_SHARED_LINKS = 0x2000
};

enum { FA_BUILD_MAX_LISTED = 64 };

typedef CtStatus (*FaVertexPropFn)(CtPrim surface, const CtDouble uv[2], CtProp prop, CtData *out);

typedef struct FaFacetBuilder {
  /* Holder rule: the kernel's own (one call). */
  CtPrim surface_prim, prim;
  CtPoly first_poly, last_poly;
  CtVert first_vert, last_vert;
  /* Holder rule: the kernel's own (one call). */
  CtVref ring; /* the current polygon's references, held by the tail */
  CtEdge first_edge, last_edge;
  CtEdge poly_first_edge; /* the current polyline's first edge */
  CtNat32 npolys, nverts, poly_nverts, nedges;
  CtInt32 poly_next, poly_vrefs, poly_prev, vert_next, vert_world, vert_convert;
  CtInt32 poly_edges, edge_next, edge_vrefs, edge_edges, edge_polys; /* -1: not held */
  CtBoolean edges_listed; /* the contents hold CV_PROP_PRIM_EDGES */
  CtNat32 nprim_props, npoly_props, nedge_props, nvert_props;
  CtProp prim_props[FA_BUILD_MAX_LISTED], poly_props[FA_BUILD_MAX_LISTED],
      edge_props[FA_BUILD_MAX_LISTED], vert_props[FA_BUILD_MAX_LISTED];
  CtDouble su, ou, sv, ov; /* output range mapping */
  CtFloat bounds[6];       /* x min, x max, y min, y max, z min, z max */
  /* Holder rule: the kernel's own (one call). */
  CtPointer topology;
  FaVertexPropFn vertex_prop;
  CtNat32 flags;
} FaFacetBuilder;

/* The facet-data unit: the contents every facet primitive holds (its
 * lists, world points, and the shared-vertex links when wanted), made once
 * at start. 0x40000012 in the wrong state, 0x40000006 out of memory. */
CtStatus fa_facet_data_initialise(void);
CtStatus fa_facet_data_terminate(void);

/* Prepares b for one run on surface_prim; range null keeps the surface's
 * own parametric coordinates, else they map from uv onto range (u min,
 * u max, v min, v max). Answers 0, or a failure and no primitive. */
CtStatus fa_builder_setup(FaFacetBuilder *b, CtPrim surface_prim, CtContents contents,
                          CtBoolean shared_links, const CtDouble uv[4], const CtDouble range[4],
                          FaVertexPropFn vertex_prop, CtPointer topology);
/* Turns a builder just set up to polyline output (generator curves): a
 * polyline set whose polylines keep two vertices or more, with no planes,
 * areas or centres. When the contents list CV_PROP_PRIM_EDGES each pair of
 * consecutive vertices also gets an edge, and polylines and edges link
 * each other when the contents hold both CV_PROP_POLY_EDGES and
 * CV_PROP_EDGE_EDGES; contents holding one of those two without the other
 * answer 0x40000012. */
CtStatus fa_builder_set_polylines(FaFacetBuilder *b);
/* What the run's surface vertices must evaluate for b (FA_OUT_* bits). */
CtNat32 fa_builder_vertex_needs(const FaFacetBuilder *b);

void fa_builder_begin(FaFacetBuilder *b, FaSurfaceVertex *v);
void fa_builder_add(FaFacetBuilder *b, FaSurfaceVertex *v);
void fa_builder_end(FaFacetBuilder *b);
/* Closes the rings and sets the primitive's listed properties; 2 when no
 * vertex or no polygon was made. */
CtStatus fa_builder_finish(FaFacetBuilder *b);
/* Destroys the primitive under construction (after a failed run). */
void fa_builder_discard(FaFacetBuilder *b);

/* A sink that feeds b. */
FaPolygonSink fa_builder_sink(FaFacetBuilder *b);

#endif
