/* fa_mirror.h - a face faceted with the parameter of a direction running
 * from the far end of its range.
 *
 * Heavy weights along one side of a rational patch crowd most of the
 * surface against the opposite side: at weights of 1e16 and more the
 * points of half the surface lie closer to that end of the parameter than
 * the doubles there tell apart, while beside the near end they keep their
 * digits. A direction crowding towards its far end (fa_far_crowded) is
 * faceted in the parameter t = lo + hi - u: the surface is evaluated
 * through a view of it that measures the parameter from that end (its
 * class evaluates there exactly), trim points and breaks are mirrored
 * into it, the facets' parameters are mapped back, and the surface counts
 * as reversed once more, so that the facets face and wind as the surface
 * does. */
#ifndef FA_MIRROR_H
#define FA_MIRROR_H

#include "fa_surface.h"

/* Makes record face the directions in mirrored (bit 0 u, bit 1 v) from
 * their far ends: its surface becomes the mirrored view, its corners are
 * evaluated again, and the breaks given are mirrored (the list to use is
 * answered; breaks itself when nothing is mirrored). */
const FaBreakLists *fa_mirror_begin(FaSurface *record, CtNat8 mirrored, const FaBreakLists *breaks);
/* Gives the record its own surface back. */
void fa_mirror_end(FaSurface *record);

/* The parameters uv of the surface in the record's (and back: the map is
 * its own inverse). */
inline void fa_mirror_uv(const FaSurface *record, CtDouble uv[2]) {
  for (int k = 0; record->mirrored && k < 2; k++)
    if (record->mirrored >> k & 1) uv[k] = record->uv[2 * k] + record->uv[2 * k + 1] - uv[k];
}
/* The record's parameter range as the facets' parameters are mapped from:
 * a mirrored direction's ends swapped. */
void fa_mirror_range(const FaSurface *record, CtDouble out[4]);
/* Whether the mirrored directions turn the parameter plane over. */
inline bool fa_mirror_turns(const FaSurface *record) {
  return ((record->mirrored & 1) != 0) != ((record->mirrored & 2) != 0);
}

#endif
