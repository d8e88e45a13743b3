/* fa_tcove.h - the trim cover of a trimmed face: a subdivision tree over
 * the face's parameter rectangle whose cells know whether they lie inside
 * the trimmed material (emitted like untrimmed cells), outside it
 * (discarded), or are crossed by trim pieces (covered with regions).
 *
 * The tree's vertex data are segments whose own user data is the caller's
 * vertex data; every segment a cover makes gets its data from the caller's
 * make-data function. */
#ifndef FA_TCOVE_H
#define FA_TCOVE_H

#include "fa_tcppl.h"

CtStatus fa_tcove_init(void);
CtStatus fa_tcove_reset(void);
CtStatus fa_tcove_term(void);
void fa_tcove_set_share(CtBoolean share);

enum FaTrimClass : CtNat8 { FA_TRIM_INSIDE = 0, FA_TRIM_CROSSED = 1, FA_TRIM_OUTSIDE = 2 };

/* Null when there are no trims, when the rectangle lies wholly outside the
 * material, or when memory runs out (then fa_2d_failed() is set). The trim
 * loops stay the caller's; after the emission they hold every point
 * cutting added. */
FaQuadCell *fa_cover_create(const CtDouble box[4], CtPointer corner_data[4],
                            CtSegmentLoop *trim_loops, CtBoolean strict, FaMakeData make_data);
/* Refines the cover: a pass over the tree, then passes over the leaves
 * that splits made to balance their neighbours left undecided. */
void fa_cover_subdivide(FaQuadCell *root, FaQuadDecide decide, FaMakeData make_data,
                        FaQuadAfterSplit after_split);
void fa_cover_emit(FaQuadCell *root, CtNat32 mode, FaMakeData make_data, FaCoverOut output);
void fa_cover_destroy(FaQuadCell *root, FaReleaseData release);

/* Where the cover splits the cell side from a to b: its middle unless a
 * place is set (null sets the middle again). */
typedef void (*FaCoverPlace)(CtSegment a, CtSegment b, CtDouble uv[2]);
void fa_cover_set_place(FaCoverPlace place);

/* p lies on a -> b: at a or inside, not at b. */
CtBoolean fa_point_between(CtSegment p, CtSegment a, CtSegment b);

/* The class of a cover's cell. */
FaTrimClass fa_cover_cell_class(const FaQuadCell *cell);
/* The trim pieces crossing a cover's cell (null unless it is crossed). */
CtSegmentLoop fa_cover_cell_pieces(const FaQuadCell *cell);

#endif
