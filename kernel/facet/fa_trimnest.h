/* fa_trimnest.h - a trimmed face's closed segment loops checked and turned
 * to run by their nesting: a loop that crosses itself is found, loops that
 * cross each other are joined into their union, and every loop runs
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

/* Joins the closed loops of *list that cross each other into the loops of
 * their union (a crossing gets a new segment and surface vertex of
 * record), then turns every closed loop of the list by its depth. The
 * segments of joined loops that the union leaves out are unlinked and
 * handed to the caller in dropped, to forget and destroy. False when the
 * union could not be made (out of memory): the loops stay as they were. */
CtBoolean fa_trims_nest(CtSegmentLoop *list, FaSurface *record, std::vector<CtSegment> *dropped);

#endif
