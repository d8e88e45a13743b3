/* rt_vars.h - the ray tracer's records and its one state record.
 *
 * The octree's cells hold polygon lists; a list holds 32-bit indices into
 * the polygon table, which keeps for every traced polygon what a ray test
 * reads (plane, primitive flags, vertex positions, projection axes), so
 * that a ray never goes through the geometry database's property calls.
 * A child slot of an interior node holds either a list or a node; the
 * first word tells them apart (a node's is null, a list's is its array). */
#ifndef RT_VARS_H
#define RT_VARS_H

#include "cv.h"
#include "sr_pixel.h"

/* Pool element tags. */
#define RT_POOL_NODE 0x70001u
#define RT_POOL_LIST 0x70002u

/* Bytes counted against the octree budget (the sizes of the records as
 * the budget has always counted them, whatever the platform). */
#define RT_BYTES_LIST 12u
#define RT_BYTES_NODE 36u
#define RT_BYTES_ENTRY 4u

typedef struct RtPolyList {
  CtNat32 *array; /* RT_EMPTY_ARRAY for the shared empty list */
  CtNat32 count;
  CtNat32 references;
} RtPolyList;

typedef struct RtNode {
  void *zero; /* always null */
  void *child[8];
  /* Children that are finest cells still holding the list they shared
   * with this node, by slot bit: filtered when a ray first enters them. */
  CtNat32 unfiltered;
} RtNode;

#define RT_EMPTY_ARRAY ((CtNat32 *)(~(CtWord)0))

/* A cell: coordinates measured in finest cells from the far side of the
 * current ray's mirrored space, and its size. */
typedef struct RtCell {
  CtNat32 x, y, z, size;
} RtCell;

/* The values of N.D at which a ray meets a polygon: below `below` or
 * above `above`. */
typedef struct RtMeet {
  CtDouble below, above;
} RtMeet;

/* What the ray test needs of a polygon's flags. */
#define RT_KIND_SIDED 1u     /* two-sided */
#define RT_KIND_NO_SHADOW 2u /* casts no shadow */

/* One traced polygon. */
typedef struct RtPolygon {
  /* What the ray test reads, in the order it reads it: most polygons a
   * ray is tested against are passed by the first line. */
  CtDouble plane_d[4]; /* the plane as the ray test computes with it */
  CtPoly poly;
  CtNat32 kind;  /* RT_KIND_* of its flags */
  CtNat32 count; /* vertices, in ring order */
  CtInt32 u, v;  /* axes of the point-in-polygon projection */
  CtFloat plane[4];
  CtFloat bounds[6]; /* of its vertices: x min, x max, y min, y max, z min, z max */
  CtFloat vu[6];     /* a triangle's vertices projected: (v, u) pairs */
  CtNat32 first;     /* index of its first vertex in the vertex table */
  /* For the octree and the shading. */
  CtPrimFlag flags;
  /* Holder rule: the kernel's own (one frame). */
  CtPrim prim;
  CtFloat edges[9]; /* a triangle's edges, vertex i to vertex i + 1 */
} RtPolygon;

/* Two large triangles of one plane that split the rectangle of their
 * bounds along its diagonal (a floor's two halves), in the plane's
 * point-in-polygon projection: a point well inside the rectangle and well
 * beside the diagonal lies in exactly one of them, the one on its side. */
typedef struct RtLargePair {
  CtFloat inner[4];     /* u min, u max, v min, v max, each moved in by the margin */
  CtDouble side[3];     /* the diagonal's line: side[0] u + side[1] v + side[2] */
  CtDouble beside;      /* the side value beyond which a point is off the diagonal */
  CtBoolean paired;     /* this polygon and the next one in the large list form a pair */
  CtBoolean first_plus; /* this one lies where the side value is positive */
} RtLargePair;

typedef CtNat32 (*RtDriverCheck)(void);

typedef struct RtState {
  /* Holder rule: the kernel's own. */
  CtFreeList list_pool, node_pool;

  /* Controls. */
  CtNat32 level_reported, level_tested;
  CtFloat min_contrib, pixel_threshold, shadow_offset;
  CtNat32 depth_control, occupancy;
  CtBoolean enable;
  CtNat32 budget;

  /* Secondary rays. */
  CtNat32 depth;  /* nesting of the current secondary ray, 0 outside */
  CtFloat weight; /* accumulated weight, 1 outside a secondary ray */

  /* Octree. */
  CtFloat box[6];  /* x min, x max, y min, y max, z min, z max: a cube */
  CtFloat clip[6]; /* the part of the box that rays are clipped to */
  CtFloat box_size[3];
  CtFloat *boundary[3]; /* N + 1 cell boundaries per axis */
  CtNat32 bytes;
  CtNat32 cells; /* N = 2^depth */
  RtPolyList empty, backdrop;
  /* Polygons much larger than the rest, kept out of the octree so that
   * its box fits the rest; tested against every ray before the walk. */
  RtPolyList large;
  /* Per large polygon, the position in the large list of the first one
   * with the same plane: a ray meets a shared plane once. */
  CtNat32 *large_plane;
  /* Per large polygon, the pair it begins, if any (null: none). */
  RtLargePair *large_pair;
  void *root; /* null while the octree is not built */
  CtBoolean initialised;
  CtStatus setup_failed; /* the failure of the last set-up, until a release */
  CtBoolean backface_test;
  /* Rays see only polygons that would block a shadow ray. */
  CtBoolean blockers_only;

  /* Polygon table. */
  RtPolygon *polys;
  CtNat32 poly_count, poly_capacity;
  CtFloat *verts; /* three floats per vertex */
  CtNat32 vert_count, vert_capacity;
  /* Per polygon, the number of the last ray tested against it, so that a
   * polygon listed in many cells is tested once per ray. */
  CtNat32 *tested;
  CtNat32 ray_number;
  void *hit_lookups; /* the shading lookups of polygons hit (rt_link.cpp) */

  /* The current ray. */
  CtDouble origin[3], direction[3];
  /* Set once per ray for the polygon tests: origin and direction as
   * given, the nearest distance a hit may lie at (near + 1e-5), and the
   * values of N.D at which the ray meets a polygon, by the polygon's kind
   * (rt_walk.cpp). */
  CtFloat origin_f[3], direction_f[3];
  CtDouble near_limit;
  const RtMeet *meet;
  CtPoly ignore;
  CtNat32 tests;
  CtNat32 mirror;
  CtFloat near_distance, far_distance;
  CtDouble hit_nd;
  CtPoint hit_point;
  CtInt64 hit_index; /* -1: no hit */
  CtInt64 step[3];   /* fixed-point steps (before the shift by 15) */
  CtInt64 end[3];    /* segment-end cell values */
  CtInt64 rays;      /* rays answered, for the benchmarks */

  /* Scene. */
  /* Holder rule: the kernel's own (one frame). */
  CtPref scene; /* the primitives that are traced */
  /* Holder rule: the kernel's own (one frame). */
  CtPref retained; /* sources given a retained expansion for the frame */
  /* Holder rule: the kernel's own (one frame). */
  CtPref protected_results; /* expansion results kept from destruction */
  CtContents contents;
  /* Holder rule: the kernel's own (one frame). */
  CtShader background; /* evaluated for misses, or null */

  /* Render. */
  CtInt32 render_mode;
  CtBoolean image_begun;
  CtNat32 scale;
  /* Holder rule: the kernel's own (one frame). */
  CtView kept_view, temporary_view;
  SrAverager averager;
  void *row;
  CtInt32 pixel_bytes;
  SrRowWriter row_writer;

  /* View (fetched once at module start; the view module keeps them). */
  const CtNat32 *resolution, *window;
  const CtDouble *screen_axes_d, *screen_origin_d;
  const CtFloat *near_view, *far_view, *from, *view_direction;
  const CtEnum *projection;

  /* Driver entries and the shading globals, refetched at every update. */
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrDriverImageBegin image_begin;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrDriverVoid image_end;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrDriverRow write_row;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrDriverRowFloat write_row_float, write_row_rgba;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  RtDriverCheck check_interrupt;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrDriverSetMode set_mode;
  CtShaderGlobals globals;
  CtStatus *status_word;
  CtNat32 interrupt_mark; /* the interrupt tally at the render's start */
  CtStatus status_stand_in;
} RtState;

extern RtState *rt_state;

#endif
