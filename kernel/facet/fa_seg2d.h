/* fa_seg2d.h - the parameter plane's segment lists: one growable array in
 * which a loop is collected point by point and closed into a segment loop,
 * operations on lists of loops, joining open chains into longer chains and
 * closed loops, and the 2-D predicates every trimmed-face unit uses.
 *
 * Points are equal when both coordinates satisfy
 * |a - b| < (|a| + |b| + 1) * tol, with tol 1e-10 unless a caller says. */
#ifndef FA_SEG2D_H
#define FA_SEG2D_H

#include "cv_geops.h"

/* Loop flags of the parameter plane. */
enum : CtSegmentFlag {
  FA_LOOP_CLOSED = 0x001,     /* last's next is first */
  FA_LOOP_MATERIAL = 0x002,   /* in material */
  FA_LOOP_CHANGED = 0x004,    /* changed by simplification */
  FA_LOOP_OUTER = 0x008,      /* counter-clockwise */
  FA_LOOP_HOLE = 0x010,       /* clockwise */
  FA_LOOP_OPEN = 0x020,       /* starts and ends on a cell boundary */
  FA_LOOP_BOUNDARY = 0x040,   /* made from the parameter rectangle */
  FA_LOOP_UNORIENTED = 0x080, /* closed, orientation not known yet */
  FA_LOOP_POINT = 0x100,      /* one segment, an isolated point */
  FA_LOOP_DEGENERATE = 0x200, /* to be removed */
  FA_LOOP_SPARE = 0x400,      /* the segment list's spare record */
  FA_LOOP_SHARES = 0x800,     /* destroying the loop spares its segments */
  FA_LOOP_MARKED = 0x80000000u,
  FA_LOOP_OUTER_CLOSED = 0xB,  /* closed, in material, outer */
  FA_LOOP_HOLE_CLOSED = 0x11,  /* closed, hole */
  FA_LOOP_CHAIN_CLOSED = 0x81, /* closed, orientation unknown */
  FA_LOOP_RECTANGLE = 0x43     /* closed, in material, boundary */
};

constexpr CtDouble FA_EPSILON_2D = 1e-10;

/* Point-equal tests. */
CtBoolean fa_equal_at(CtDouble a, CtDouble b, CtDouble tol);
CtBoolean fa_points_equal_at(CtSegment a, CtSegment b, CtDouble tol);
CtBoolean fa_points_equal(CtSegment a, CtSegment b);

/* A latch for the 2-D units' running dry: a unit that cannot make a
 * segment or a loop record sets it and stops; the faceting run that called
 * it reads and clears it, and answers 0x40000006. */
void fa_2d_note_failure(void);
CtBoolean fa_2d_take_failure(void);
CtBoolean fa_2d_failed(void);

/* Marks a loop degenerate: (flags & 0x803) | 0x204. */
void fa_loop_mark_degenerate(CtSegmentLoop loop);

/* Unit steps: 0x40000012 when called in the wrong state. */
CtStatus fa_seg2d_init(void);
CtStatus fa_seg2d_reset(void);
CtStatus fa_seg2d_term(void);

/* The segment list. Segments are made with CvSegmentCreate. When the array
 * cannot grow or a segment cannot be made, the add answers null and the
 * list remembers the failure: its end then abandons the loop (destroying
 * what was collected) and fa_seglist_failed answers true until the next
 * begin. */
void fa_seglist_begin(void);
CtSegmentLoop fa_seglist_begin_spare(void);
CtSegment CnAddSegment(const CtDouble uv[2], CtPointer data);
/* *index is -1 when the point repeated the last entry. */
CtSegment CnNewSegment(const CtDouble uv[2], CtPointer data, CtInt32 *index);
CtSegment fa_seglist_add_or_replace(const CtDouble uv[2], CtPointer data);
CtBoolean CnInsertSegment(CtSegment segment);
CtSegment CnAddNumberedSegment(const CtDouble uv[2], CtPointer data, CtInt32 index);
CtSegment fa_seglist_find_end(const CtDouble uv[2]);
CtBoolean fa_seglist_toggle_reverse(void);
CtSegmentLoop fa_seglist_end(CtSegmentFlag flags, CtSegmentLoop list);
CtBoolean fa_seglist_failed(void);
CtInt32 fa_seglist_capacity(void);

/* Loop lists (heads of chains through the loops' next). */
CtInt32 fa_loops_count(CtSegmentLoop list);
CtBoolean fa_loops_all_marked(CtSegmentLoop list);
CtBoolean fa_loops_all_outer(CtSegmentLoop list);
CtBoolean fa_loops_all_holes(CtSegmentLoop list);
void fa_segs_destroy_run(CtSegment first, CtSegment stop, CtSegmentDataFunc callback);
void fa_loops_destroy(CtSegmentLoop *list, CtBoolean with_segments, CtSegmentDataFunc callback);
CtBoolean fa_loops_remove_degenerate(CtSegmentLoop *list, CtSegmentDataFunc callback);
/* box: u min, u max, v min, v max; (1, 0, 1, 0) for an empty list. */
void fa_loops_bounds(CtSegmentLoop list, CtDouble box[4]);
CtInt32 fa_loop_segment_count(CtSegmentLoop loop);

typedef CtPointer (*FaConvertData)(CtPointer data);
CtSegment fa_segment_copy(CtSegment segment, FaConvertData convert);

enum { FA_COPY_RECORDS = 1, FA_COPY_SEGMENTS = 2 };
/* Null when the list is null, how has neither bit, or memory runs out (then
 * nothing made is left behind; loops changed in place are restored). */
CtSegmentLoop fa_loops_copy(CtSegmentLoop list, CtNat32 how, FaConvertData convert);
CtSegment fa_segs_last(CtSegment segment);
CtSegmentLoop fa_loops_split_by_flags(CtSegmentLoop *list, CtSegmentFlag mask);

/* Signed angle at b from (a - b) to (c - b), in (-pi, pi]. */
CtDouble fa_angle_at(CtSegment a, CtSegment b, CtSegment c);
/* The angle turned clockwise from (a - b) to (c - b), in [0, 2 pi). */
CtDouble fa_clockwise_angle(CtSegment a, CtSegment b, CtSegment c);
/* p lies strictly right of the directed line a -> b. */
CtBoolean fa_right_of(CtSegment p, CtSegment a, CtSegment b);

/* Chain joining. The pair callback is told (joined segment, end it joins). */
typedef void (*FaSegmentPairFunc)(CtSegment a, CtSegment b);
CtSegmentLoop fa_loops_take_min_turn(CtSegmentLoop *list, CtSegment a, CtSegment b);
void fa_chain_join_next(CtSegmentLoop chain, CtSegmentLoop *candidates, FaSegmentPairFunc callback);
CtBoolean fa_chains_starting_at_end(CtSegmentLoop chain, CtSegmentLoop *list, CtSegmentLoop *found,
                                    CtBoolean *before);
void fa_chains_join(CtSegmentLoop *list, FaSegmentPairFunc callback);

#endif
