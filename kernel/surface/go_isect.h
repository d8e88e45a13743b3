/* go_isect.h - the intersection of two planar facets: crossing lists along
 * the line where their planes meet, their codes and interval states, and
 * the merge of the two facets' inside intervals into intersection
 * segments.
 *
 * A facet is seen through a GoFacetView (its plane and its boundary loops
 * as vertex, starting edge and position), so the geometry stays with the
 * caller; vertices and edges are only compared, never read. All arithmetic
 * is single precision, in the order the crossing codes depend on. */
#ifndef GO_ISECT_H
#define GO_ISECT_H

#include "cv.h"

/* Crossing codes: the boundary before, at and after a point against the
 * other plane (below, on, above). */
enum {
  GO_CODE_TOUCH_BELOW = 0, /* below, on, below */
  GO_CODE_UP = 1,          /* below to above */
  GO_CODE_DOWN = 2,        /* above to below */
  GO_CODE_TOUCH_ABOVE = 3, /* above, on, above */
  GO_CODE_SAME_EDGE = 4,   /* a second crossing of one edge at one point */
  GO_CODE_BELOW_ON = 5,    /* below, on, on */
  GO_CODE_ON_BELOW = 6,    /* on, on, below */
  GO_CODE_ABOVE_ON = 7,    /* above, on, on */
  GO_CODE_ON_ABOVE = 8,    /* on, on, above */
  GO_CODE_ON = 9,          /* on, on, on */
  GO_CODE_ON_BACK = 10     /* on, on, on, back to the same vertex */
};

/* Interval states after the state pass. */
enum { GO_STATE_INSIDE = 256, GO_STATE_BOUNDARY = 512, GO_STATE_OUTSIDE = 1024 };

/* Classes of a boundary vertex against a plane. */
enum { GO_CLASS_BELOW = 1, GO_CLASS_ON = 2, GO_CLASS_ABOVE = 4 };

/* A place where a facet's boundary meets the other plane (pool 0x160006). */
typedef struct GoCrossing {
  CtNat8 codes[4];
  CtNat32 state; /* the number of codes until the state pass */
  CtVert vert;   /* null inside an edge */
  CtEdge edge;
  CtFloat x, y, z;
  CtFloat t; /* along the intersection line */
  struct GoCrossing *next;
} GoCrossing;

/* A point of an intersection segment list (pool 0x160007): starts and
 * continuing points have state 256, ends 1024. */
typedef struct GoSegPoint {
  struct GoSegPoint *next;
  CtNat32 state;
  CtFloat x, y, z, t;
  CtVert vert_p, vert_q;
  CtEdge edge_p, edge_q;
} GoSegPoint;

/* One boundary vertex of a facet as the intersection sees it. */
typedef struct GoBoundaryVertex {
  CtVert vert;
  CtEdge edge; /* the boundary edge that starts at vert */
  const CtFloat *pos;
  CtBoolean forward; /* vert is the edge's first vertex */
} GoBoundaryVertex;

/* A work-array entry: a boundary vertex with its class and distance. */
typedef struct GoWorkEntry {
  CtVert vert;
  CtEdge edge;
  CtNat32 cls;
  CtFloat d;
  const CtFloat *pos;
  CtBoolean forward;
} GoWorkEntry;

/* A facet: plane Ax + By + Cz + D = 0 (unit normal) and its loops, the
 * vertices of loop k following those of loop k - 1. */
typedef struct GoFacetView {
  const CtFloat *plane;
  CtNat32 loop_count;
  const CtNat32 *loop_sizes;
  const GoBoundaryVertex *vertices;
} GoFacetView;

/* The line where two planes meet. */
typedef struct GoLine {
  CtFloat point[3], dir[3];
} GoLine;

/* Pools of crossings and segment points, made at the module's start. */
CtStatus go_isect_pools_initialise(void);
CtStatus go_isect_pools_terminate(void);
void go_isect_pools_purge(void);

/* Posts error 102 of the module and answers 0x40000006. */
CtStatus go_out_of_memory(void);

/* Adds a crossing to a list sorted by t, merging it into an existing
 * point of the same edge or vertex. */
CtStatus go_crossing_add(GoCrossing **list, CtNat32 code, CtVert vert, CtEdge edge,
                         const CtFloat pos[3], CtFloat t);
void go_crossings_release(GoCrossing *list);
void go_seg_points_release(GoSegPoint *list);

/* The line of two planes; false when they count as parallel. */
CtBoolean go_planes_line(const CtFloat p[4], const CtFloat q[4], GoLine *line);

/* Classifies one loop of the work array (n entries filled with vertex,
 * edge, position and direction) against a plane and adds its crossings:
 * a vertex within *eps of the plane lies on it. */
CtStatus go_loop_crossings(GoWorkEntry *work, CtNat32 n, const CtFloat plane[4], const GoLine *line,
                           CtFloat *eps, GoCrossing **list);

/* Reduces every vertex point to one code (second: the list of the second
 * facet). *touching tells whether the list only touches the plane. */
CtStatus go_crossings_resolve(GoCrossing *list, CtBoolean second, CtBoolean *touching);

/* Writes the interval state into every point, repairing what the table
 * allows. */
CtStatus go_crossings_state(GoCrossing **list, CtBoolean second);

/* Merges the inside intervals of both lists into segments. */
CtStatus go_intervals_merge(const GoCrossing *p_list, const GoCrossing *q_list, CtFloat eps,
                            GoSegPoint **segments);

/* The intersection segments of facet p with facet q (null when none);
 * *eps is the pair's local tolerance and may grow. */
CtStatus go_facet_pair(const GoFacetView *p, const GoFacetView *q, CtFloat *eps,
                       GoSegPoint **segments);

#endif
