/* fa_s2dmo.h - monotone decomposition of the regions covering a cell: every
 * vertex where a loop turns back along an axis with a reflex angle is
 * joined, along that axis, to the first boundary point a ray from it meets.
 * A join splits a loop in two or merges a hole into its outer loop, by a
 * pair of opposite edges between copies of the two points. Axis k is 0 for
 * u and 1 for v; j is the other one. */
#ifndef FA_S2DMO_H
#define FA_S2DMO_H

#include "fa_s2dcl.h"

CtStatus fa_s2dmo_init(void);
CtStatus fa_s2dmo_reset(void);
CtStatus fa_s2dmo_term(void);

struct FaRayHit {
  CtSegmentLoop loop; /* null: nothing met */
  CtSegment before;   /* the edge's start, or the vertex before a vertex hit */
  CtSegment hit;      /* a vertex of loop, or a new segment not linked yet */
  CtBoolean vertex, at_origin;
  CtDouble t; /* along before -> before->next for a hit inside an edge */
};

/* Decomposes the closed loops of the list in place and answers the new
 * head. A join whose copies cannot be made stops the decomposition: the
 * loops stay valid, the failure is noted (fa_2d_note_failure). */
CtSegmentLoop fa_loops_monotone(CtSegmentLoop list, CtInt32 k, CtInt32 j, FaMakeData make_data);
/* direction 1: towards larger k. Without make_data a hit inside an edge is
 * answered by the existing vertex nearest the ray that p sees (a vertex
 * hit). */
FaRayHit fa_ray_hit(CtSegment p, CtSegmentLoop loop_of_p, CtSegmentLoop list, CtInt32 k, CtInt32 j,
                    CtInt32 direction, FaMakeData make_data);
CtSegmentFlag fa_loop_flags_merge(CtSegmentFlag f1, CtSegmentFlag f2);
void fa_loops_fix_last(CtSegmentLoop list);
CtSegment fa_segment_before(CtSegmentLoop loop, CtSegment segment);
CtBoolean fa_turn_reflex(CtSegment a, CtSegment b, CtSegment c);
CtBoolean fa_left_of_edge(CtSegment p, CtSegment a, CtSegment b);

#endif
