/* fa_trimnest.h - a trimmed face's closed segment loops checked and turned
 * to run by their nesting: a loop that crosses itself is found, loops that
 * cross each other are joined into their union, and every loop runs
 * counter-clockwise or clockwise by its depth among the others (outer,
 * hole, island, ...), whichever way it was given. The outermost loops keep
 * their sense: counter-clockwise ones bound material, clockwise ones cut
 * holes into the whole rectangle. */
#ifndef FA_TRIMNEST_H
#define FA_TRIMNEST_H

#include "fa_surface.h"

/* Whether the closed loop crosses itself (two of its segments that do not
 * follow each other cross, or one runs along another). */
CtBoolean fa_trim_loop_crosses_itself(CtSegmentLoop loop);

/* Reverses a loop, open or closed, in place. */
void fa_trim_loop_reverse(CtSegmentLoop loop);

/* Joins the closed loops of list that cross each other into the loops of
 * their union (new points get new surface vertices of record), then turns
 * every closed loop of list by its depth. False when memory ran out (the
 * list is left whole, some loops perhaps turned). */
CtBoolean fa_trims_nest(CtSegmentLoop *list, FaSurface *record);

#endif
