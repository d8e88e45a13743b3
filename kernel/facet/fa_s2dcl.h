/* fa_s2dcl.h - 2-D clipping of segments and loops to a cell's parameter
 * box, point-in-loop tests, nesting depth, spike removal, orientation of
 * loops (outer or hole) by their angles and by their nesting, and the seam
 * images a periodic surface needs.
 *
 * A box is (u min, u max, v min, v max), oriented counter-clockwise: an edge
 * along a side is inside when it runs the side's way (bottom towards larger
 * u, right towards larger v, top towards smaller u, left towards smaller
 * v). A piece shares the segments of the loop it was cut from; cutting
 * links the new intersection segments into that loop. */
#ifndef FA_S2DCL_H
#define FA_S2DCL_H

#include "fa_seg2d.h"

/* User data for a new segment at from + t (to - from); flag is 1 when the
 * loop being cut is not a rectangle loop and sharing is on. */
typedef CtPointer (*FaMakeData)(CtSegment from, CtSegment to, CtDouble t, CtInt32 flag);
/* User data for a seam image made of a segment. */
typedef CtPointer (*FaSeamData)(CtSegment source, CtSegment made);
/* Answers 0 to let a doubling-back vertex be removed as a spike. */
typedef CtInt32 (*FaSpikeVeto)(CtSegment vertex, CtSegmentLoop loop);

struct FaBoxClass {
  CtNat8 on, out; /* side masks: 1 u min, 2 u max, 4 v min, 8 v max */
  CtBoolean on_box;
};
FaBoxClass fa_point_box_class(CtDouble u, CtDouble v, const CtDouble box[4]);
CtNat8 fa_point_box_sides(CtDouble u, CtDouble v, const CtDouble box[4]);
CtBoolean fa_centre_left_of(const CtDouble box[4], CtSegment a, CtSegment b);
CtBoolean fa_on_ray(CtSegment p, CtSegment a, CtSegment b);

/* Cuts p0 -> p1 to the box. *touch on entry non-zero accepts a contact in a
 * single point; on exit it says whether the result is one. */
CtBoolean fa_clip_segment(CtSegment p0, CtSegment p1, const CtDouble box[4], CtDouble *t_in,
                          CtDouble *t_out, CtInt32 *touch);

/* 0 inside, 1 on the boundary, 2 outside. */
CtInt32 fa_point_in_loop(CtDouble u, CtDouble v, CtSegmentLoop loop);
/* 1 strictly inside, else 0. */
CtInt32 fa_point_inside_loop(CtDouble u, CtDouble v, CtSegmentLoop loop);
/* Where loop lies against other, by its first vertex off other's sides:
 * 0 inside, 2 outside, 1 on its sides all round. */
CtInt32 fa_loop_against(CtSegmentLoop loop, CtSegmentLoop other);
/* Other loops of the list containing loop; -1 when all its vertices lie on
 * one of them. */
CtInt32 fa_loop_depth(CtSegmentLoop loop, CtSegmentLoop list);

CtBoolean fa_loop_remove_spikes(CtSegmentLoop loop, FaSpikeVeto veto, CtSegmentDataFunc callback,
                                CtInt32 *count, CtDouble *angle_sum);
/* Sets the loop's outer (0xB) or hole (0x11) flags and answers them; 0 for
 * a loop that is not closed (marked degenerate). */
CtSegmentFlag fa_loop_orient(CtSegmentLoop loop);
CtBoolean fa_loops_orient_by_nesting(CtSegmentLoop list, CtInt32 *inverted);

struct FaVertexClass {
  CtBoolean inside, may_cross, touch;
  CtInt32 where; /* 0 strictly inside, 1 on the box, 2 outside */
};
FaVertexClass fa_vertex_box_class(CtSegment prev, CtSegment cur, CtSegment next,
                                  const CtDouble box[4]);
/* Null only when the new segment cannot be made. */
CtSegment fa_insert_clip_point(CtSegment from, CtSegment to, const CtDouble box[4],
                               CtBoolean entering, CtSegmentLoop loop, CtBoolean share,
                               FaMakeData make_data);
/* Prepends the loop's pieces in the box to *pieces; true when any was
 * added. Running dry removes this call's pieces, notes the failure
 * (fa_2d_note_failure) and answers false. */
CtBoolean fa_loop_clip_to_box(const CtDouble box[4], CtSegmentLoop loop, FaMakeData make_data,
                              CtSegmentLoop *pieces, CtBoolean keep_touch, CtBoolean share);

void fa_seam_images(CtSegment segment, const CtDouble box[4], CtNat8 sides, FaSeamData seam_data,
                    CtSegmentLoop *list);
void fa_loops_seam_points(const CtDouble box[4], CtBoolean closed_u, CtBoolean closed_v,
                          CtSegmentLoop loops, FaSeamData seam_data, CtSegmentLoop *list);

#endif
