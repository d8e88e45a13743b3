/* fa_trimnest.h - a trimmed face's closed segment loops checked and turned
 * to run by their nesting: a loop that crosses itself is found, loops that
 * meet are replaced by the loops of the material they bound (a hole
 * crossing an outline taking away from it), and every loop runs
 * counter-clockwise or clockwise by its depth among the others (outer,
 * hole, island, ...), whichever way it was given. Only the widest loop's
 * own direction counts: counter-clockwise, the outermost loops bound the
 * material; clockwise, they cut holes into the whole rectangle. */
#ifndef FA_TRIMNEST_H
#define FA_TRIMNEST_H

#include <vector>

#include "fa_surface.h"

/* Whether the closed loop crosses itself (two of its segments that do not
 * follow each other cross, or one runs along another). */
CtBoolean fa_trim_loop_crosses_itself(CtSegmentLoop loop);

/* Reverses a loop, open or closed, in place. */
void fa_trim_loop_reverse(CtSegmentLoop loop);

/* What turning the loops by their nesting found. */
enum FaNesting {
  FA_NESTED,              /* every closed loop runs by its depth */
  FA_NEST_NO_MEMORY,      /* the loops stay as they were */
  FA_NEST_TOUCHING,       /* a loop passes twice through a point, or loops
                           * still meet at one: the face cannot be faceted */
  FA_NEST_NOTHING_LEFT,   /* the loops leave no material: one clockwise loop
                         * runs around the rectangle */
  FA_NEST_UNDER_TOLERANCE /* every loop settled under the point tolerance
                           * to a point or a line: no material */
};

/* The signed area in (u, v) that a closed loop's points swept as given,
 * before the point tolerance merged any (positive counter-clockwise). */
struct FaLoopSweep {
  CtSegmentLoop loop;
  CtDouble area;
  CtInt32 given; /* the loop's place in the trim as given, from 0 */
};

/* Where loops that the face cannot take meet: the two loops by their
 * places in the trim as given (one loop twice when it passes twice through
 * the point), ascending, and the point in the run's parameters. */
struct FaTouch {
  CtInt32 loops[2];
  CtDouble uv[2];
};

/* Makes the closed loops of *list meet nowhere, then turns every one by
 * its depth. First a closed loop's points that repeat the point before
 * them (a closing point given twice, a side of no length) are unlinked
 * into dropped, and a closed loop left with fewer than three points (it
 * settled under the point tolerance) becomes a loop of one point. When
 * every loop settled so or was a single point, the widest by its swept
 * area decides: given counter-clockwise, an outline under the tolerance
 * leaves no material and FA_NEST_UNDER_TOLERANCE says so; clockwise, a
 * hole under the tolerance takes nothing away. Loops are cut to the
 * parameter rectangle of record and brought onto each other where they
 * lie within the surface tolerance. When any then touch, cross or were
 * cut, every closed loop is replaced by the loops of the material: loops
 * crossing one another (or bounding the same region, a loop given twice)
 * form a part,
 * parts alternate material and hole by how many others hold them, a part
 * is the union of its loops, but in a part that bounds material the loops
 * given clockwise are holes taking away from the loops they cross, and
 * the material lies where more material parts than holes cover a point.
 * A point that the new loops do not share with the old gets a new segment
 * and surface vertex of record; segments the new loops leave out are
 * unlinked and handed to the caller in dropped, to forget and destroy.
 * When the loops leave no material (a loop and its reverse), a clockwise
 * loop around the rectangle leaves none and FA_NEST_NOTHING_LEFT says
 * so. Loops left meeting at a single point part there: every loop but the
 * widest at the point moves its vertex a hair into itself (a new segment
 * and surface vertex); a loop passing twice through a point answers
 * FA_NEST_TOUCHING, and *touch names the loops given there and the point. */
FaNesting fa_trims_nest(CtSegmentLoop *list, FaSurface *record, std::vector<CtSegment> *dropped,
                        const std::vector<FaLoopSweep> &swept, FaTouch *touch);

#endif
