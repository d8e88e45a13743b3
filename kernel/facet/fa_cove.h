/* fa_cove.h - covering one crossed cell of a trim cover with closed regions
 * made of the trim pieces that cross it and the cell's own boundary, and
 * emitting them.
 *
 * The cell's boundary is a ring of 4 to 8 segments counter-clockwise from
 * corner 0 (u min, v min), with the midpoint of a halved side between its
 * corners. Ring edge i runs from ring[i] to ring[i + 1]; its side type is
 * 0 bottom (towards larger u), 1 right (larger v), 2 top (smaller u) or 3
 * left (smaller v). A piece enters the cell at its first segment and
 * leaves at its last; the regions walk from an entry along its piece, then
 * counter-clockwise along the ring to the next entry. */
#ifndef FA_COVE_H
#define FA_COVE_H

#include "fa_qutls.h"
#include "fa_quad.h"
#include "fa_s2dmo.h"

/* Receives a polygon of n vertex user data; flag 0 for a whole inside
 * cell, 1 for a region. */
typedef void (*FaCoverOut)(CtInt32 n, CtPointer *data, CtInt32 flag);

CtStatus fa_cove_init(void);
CtStatus fa_cove_reset(void);
CtStatus fa_cove_term(void);

/* A point where a piece meets the ring. */
struct FaBoundaryEntry {
  CtSegment point;
  CtSegmentLoop chain;
  CtBoolean used;
  CtNat8 index, type; /* ring edge and its side type */
};

/* Regions covering the part of box inside the trimmed material: the
 * closed pieces, and the loops walked from the open and point pieces along
 * the ring, prepended to them. The regions own their segments (new ones
 * carrying the pieces' and ring's data). Null with the failure noted
 * (fa_2d_note_failure) when memory runs out. */
CtSegmentLoop fa_cover_cell(CtInt32 n, const CtDouble box[4], CtSegment *ring,
                            CtSegmentLoop pieces);

CtBoolean fa_boundary_locate(CtSegment point, CtSegmentLoop chain, CtDouble tol,
                             FaBoundaryEntry *entry);
CtBoolean fa_boundary_entries_build(CtSegmentLoop chains);
/* The entry after point on ring edge index (or the first on a later edge,
 * wrapping); answers whether any entry is still unused. */
CtBoolean fa_boundary_next(CtInt32 index, CtSegment point, FaBoundaryEntry **entry);
CtBoolean fa_boundary_not_ahead(const FaBoundaryEntry *entry, CtSegment point);

/* Joins every point loop of the list by a double edge to the nearest
 * vertex of the other loops; true when any was joined. */
CtBoolean fa_loops_attach_points(CtSegmentLoop *list);
/* Shrinks the first pole side of sides (bit k: side k) to its corner. */
void fa_regions_collapse_pole(CtSegmentLoop list, const CtDouble box[4], CtNat8 sides);

/* The emission context of fa_emit_regions: polygons of vertex user data go
 * to output with the flag 1 (triangles clipped from each loop when mode is
 * above 2); make_data serves the decomposition. */
void fa_cove_set_output(FaCoverOut output, FaMakeData make_data, CtNat32 mode);
/* With decompose, splits the list into loops monotone in v first; answers
 * the (possibly new) list head. */
CtSegmentLoop fa_emit_regions(CtSegmentLoop list, CtBoolean decompose);
/* False when the polygon array cannot grow (the failure is noted). */
CtBoolean fa_emit_loops_as_polygons(CtSegmentLoop list);

/* Covers a crossed leaf whose vertex data are segments and emits it. */
void fa_cover_emit_partial_cell(FaQuadCell *cell, CtSegmentLoop pieces, CtNat32 mode,
                                FaMakeData make_data, FaCoverOut output);

#endif
