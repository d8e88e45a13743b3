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
#include "fa_flip.h"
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

/* What the region walk learnt of one region (pool 0xd0031). Kinds: 1 the
 * chain leaves on the side after its entry side (counter-clockwise), 2 on
 * the opposite side, 3 on the side before; 4 on its entry side behind the
 * entry, 5 on it ahead of the entry; 6 only point pieces; 8 several chains
 * or used entries skipped. Side types 0 to 3 (4: no chain, 5: several). */
typedef struct FaRegionRecord {
  CtNat8 kind, first_side, last_side;
  CtInt32 first_count;  /* chain-interior points added */
  CtInt32 second_count; /* all points added */
  CtSegment segment;    /* the last chain-interior point added */
  CtSegmentLoop loop;
  struct FaRegionRecord *next; /* the record made before */
} FaRegionRecord;

/* Regions covering the part of box inside the trimmed material: the
 * closed pieces, and the loops walked from the open and point pieces along
 * the ring, prepended to them. The regions own their segments (new ones
 * carrying the pieces' and ring's data). Null with the failure noted
 * (fa_2d_note_failure) when memory runs out. With records, a cell without
 * closed pieces also gets one record per region walked (newest first). */
CtSegmentLoop fa_cover_cell(CtInt32 n, const CtDouble box[4], CtSegment *ring, CtSegmentLoop pieces,
                            FaRegionRecord **records = nullptr);
void fa_region_records_free(FaRegionRecord *records);
/* Emits one region as the record says: a fan about its apex, a single
 * triangle, or the region itself. */
void fa_emit_region_record(const FaRegionRecord *record);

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
/* A test the triangles clipped from each region are improved by (none:
 * they go out as clipped); kept until set again. */
void fa_cove_set_diagonal_test(FaDiagonalTest test);
/* The plane a region's triangles are clipped in, when the cover's own
 * parameters are not the surface's: fills out with a point for each of
 * the n vertex data of a region's ring (any turn), or answers false to
 * leave the region in the cover's parameters. */
typedef CtBoolean (*FaRegionPlane)(CtInt32 n, const CtPointer *data, CtDouble (*out)[2]);
/* Kept until set again (null: the cover's parameters). A region is
 * clipped in the plane only where the triangles clipped in the cover's
 * parameters turn against its ring there, and its ring there is simple. */
void fa_cove_set_region_plane(FaRegionPlane plane);
/* With decompose, splits the list into loops monotone in v first; answers
 * the (possibly new) list head. */
CtSegmentLoop fa_emit_regions(CtSegmentLoop list, CtBoolean decompose);
/* False when the polygon array cannot grow (the failure is noted). */
CtBoolean fa_emit_loops_as_polygons(CtSegmentLoop list);

/* Covers a crossed leaf whose vertex data are segments and emits it. */
void fa_cover_emit_partial_cell(FaQuadCell *cell, CtSegmentLoop pieces, CtNat32 mode,
                                FaMakeData make_data, FaCoverOut output);

#endif
