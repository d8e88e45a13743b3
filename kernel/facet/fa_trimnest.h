/* fa_trimnest.h - a trimmed face's closed segment loops checked and turned
 * to run by their nesting: a loop that crosses itself is found, loops that
 * cross each other are joined into their union, loops that touch into the
 * region they bound together, and every loop runs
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
  FA_NESTED,         /* every closed loop runs by its depth */
  FA_NEST_NO_MEMORY, /* the loops stay as they were */
  FA_NEST_TOUCHING   /* loops meet at a point: the face cannot be faceted */
};

/* Makes the closed loops of *list meet nowhere, then turns every one by
 * its depth. A loop is cut to the parameter rectangle of record; loops
 * that cross each other become the loops of their union; loops that touch
 * or run along each other become the loops of the region inside an odd
 * number of them. A point that the new loops do not share with the old
 * gets a new segment and surface vertex of record; segments the new loops
 * leave out are unlinked and handed to the caller in dropped, to forget
 * and destroy. When the loops that bound material cancel out, a clockwise
 * loop around the rectangle leaves none. */
FaNesting fa_trims_nest(CtSegmentLoop *list, FaSurface *record, std::vector<CtSegment> *dropped);

#endif
