/* fa_tcppl.h - preparing a face's trim loops for a trim cover: closed
 * loops and points are separated from open chains (which start and end on
 * the parameter rectangle), spikes are removed when simplification is
 * asked, the open chains and the rectangle's boundary are covered with
 * closed regions, every loop is oriented (outer or hole) consistently with
 * its nesting, and three lists come out: the caller's loops reordered, the
 * prepared loops cells are cut from, and the classification loops cell
 * centres are tested against. */
#ifndef FA_TCPPL_H
#define FA_TCPPL_H

#include "fa_cove.h"

/* False without trims, when memory runs out (noted, nothing made is left
 * and the trims keep their segments), or with strict when no loop could be
 * oriented. changed is in (simplify) and out (something was simplified);
 * inverted also asks the caller for a rectangle loop. again resimplifies
 * against the orientation found. */
CtBoolean fa_trim_prepare(CtSegmentLoop *trims, CtDouble box[4], CtSegment corners[4],
                          CtBoolean again, CtBoolean strict, CtBoolean *changed, CtInt32 *inverted,
                          FaMakeData make_data, CtSegmentLoop *prepared,
                          CtSegmentLoop *classification);

CtSegmentLoop fa_loop_copy_one(CtSegmentLoop loop, CtNat32 how);
CtSegmentLoop fa_loops_share_copy(CtSegmentLoop list);
CtBoolean fa_loops_simplify(CtSegmentLoop list, CtSegmentLoop *copies);
CtBoolean fa_loops_resimplify(CtSegmentLoop sources, CtSegmentLoop classification,
                              CtBoolean whole_list, CtSegmentLoop *copies);
void fa_loops_take_over(CtSegmentLoop list, CtSegmentLoop copies);
void fa_loops_set_orientation(CtSegmentLoop list, CtSegmentFlag mask, CtSegmentFlag value);
CtSegmentFlag fa_loops_copy_orientation(CtSegmentLoop sources, CtSegmentLoop copies);
CtSegmentLoop fa_loops_concat(CtSegmentLoop a, CtSegmentLoop b);
/* The point (rounded to single precision) lies in an odd number of the
 * list's closed, non-point, non-degenerate loops. */
CtBoolean fa_point_in_trim(CtSegment point, CtSegmentLoop list);
CtInt32 fa_veto_never(CtSegment vertex, CtSegmentLoop loop);
/* The inverted state of the current preparation. */
CtInt32 fa_trim_inverted(void);

#endif
