/* fa_qutls.h - operations on a finished subdivision tree: visiting cells,
 * emitting leaves as triangles or polygons that include the midpoints of
 * halved sides (no crack next to a finer neighbour), sharing vertex data
 * across periodic seams and along pole sides, and joining two trees. */
#ifndef FA_QUTLS_H
#define FA_QUTLS_H

#include "fa_quad.h"

typedef void (*FaTriangleOut)(CtPointer a, CtPointer b, CtPointer c);
typedef void (*FaPolygonOut)(CtInt32 n, CtPointer *data);
/* The data two coincident vertices are to use, or null to keep them apart. */
typedef CtPointer (*FaShare)(CtPointer a, CtPointer b);
typedef CtPointer (*FaSideMap)(CtPointer data, CtNat8 side_bit);

void fa_tree_visit(FaQuadCell *cell, void (*fn)(FaQuadCell *cell));
void fa_tree_emit_triangles(FaQuadCell *root, FaTriangleOut tri);
/* Mode 1 or 2: one polygon per leaf; 3: triangles; 4: quadrilaterals where
 * the pattern allows, else triangles. */
void fa_tree_emit_polygons(FaQuadCell *root, CtNat32 mode, FaPolygonOut poly);
FaQuadCell *fa_emit_current_cell(void);
void fa_cell_emit(FaQuadCell *cell, CtNat32 mode);
void fa_tree_map_side_vertices(FaQuadCell *root, CtNat8 sides, FaSideMap fn);
CtBoolean fa_edges_share(FaQuadEdge *a, FaQuadEdge *b, FaShare share);
void fa_tree_share_seams(FaQuadCell *root, FaShare share);
void fa_tree_share_poles(FaQuadCell *root, CtNat8 sides, FaShare share);
CtBoolean fa_cells_join(FaQuadCell *a, FaQuadCell *b, CtInt32 direction, FaShare share);
CtBoolean fa_cell_join_self(FaQuadCell *a, CtInt32 direction, FaShare share);

#endif
