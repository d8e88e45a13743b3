/* fa_tessel.h - adaptive subdivision of one untrimmed surface and the walk
 * that turns its leaves into polygons: the cell decision from the run's
 * criteria, the sample-point convergence test of the first levels, the
 * vertex makers and twin linkers the trees call, and the emitters. */
#ifndef FA_TESSEL_H
#define FA_TESSEL_H

#include "fa_quad.h"
#include "fa_surface.h"

/* Builds record->root (null when it cannot be built): a plain tree, or
 * the trim cover of record->trim_loops. */
void fa_build_subdivision(FaSurface *record);
/* Emits the leaves through record->sink and answers its finish status. */
CtStatus fa_tessellate_leaves(FaSurface *record);
/* Gives the subdivision back (each vertex datum released). */
void fa_release_subdivision(FaSurface *record);

/* The polygon emitter of the current tessellation: vertices of its record,
 * repeated points dropped, reversed when the surface is mirrored once. */
void fa_emit_surface_polygon(CtInt32 n, CtPointer *data);
void fa_emit_surface_triangle(CtPointer a, CtPointer b, CtPointer c);

/* The trimmed face's cover (fa_trimsub.cpp). */
void fa_build_trimmed_subdivision(FaSurface *record);
void fa_emit_trimmed_leaves(FaSurface *record, CtNat32 mode);
void fa_release_trimmed_subdivision(FaSurface *record);

/* The open directions (bit 0 u, bit 1 v) of record's surface, over the
 * range [0, 1], that crowd towards the far end so far on both sides of
 * the rectangle that the doubles there would not tell the crowded cells
 * apart, and that the surface can evaluate from that end: the run facets
 * them from it (fa_mirror_begin). */
CtNat8 fa_far_crowded(FaSurface *record);
/* Where the cell side from a to b is split: at its middle, or as
 * FaSurface::spacing says, whichever way the side is given. */
void fa_split_point(FaSurface *record, const CtDouble a[2], const CtDouble b[2], CtDouble out[2]);
/* A trimmed face's cover works in the log-odds of the parameter of each
 * direction FaSurface::odds marks (ends at -/+ FA_COVER_ODDS_END), in the
 * parameter itself otherwise: the parameter u in direction k as the
 * cover's, and back. */
constexpr CtDouble FA_COVER_ODDS_END = 1000;
CtDouble fa_cover_parameter(const FaSurface *record, int k, CtDouble u);
CtDouble fa_surface_parameter(const FaSurface *record, int k, CtDouble x);
CtNat8 fa_cell_decision(FaQuadCell *cell, FaSurface *record, FaSurfaceVertex *corners[4]);
CtNat8 fa_aspect_adjust(FaSurface *record, FaSurfaceVertex *const c[4], CtNat8 code);
CtBoolean fa_cell_converged(FaSurface *record, FaSurfaceVertex *const c[4], CtNat16 criteria);
/* Unit form |a . b - 1| >= limit, or general form with the lengths. */
CtBoolean fa_normal_deviates(const CtDouble a[3], const CtDouble b[3], CtDouble limit,
                             CtBoolean general);

#endif
