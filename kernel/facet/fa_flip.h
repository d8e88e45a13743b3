/* fa_flip.h - the triangles clipped from one region of a crossed cell,
 * collected and improved before they are emitted: where two of them make a
 * quadrilateral whose other diagonal a test prefers, the diagonal is
 * flipped. The parameter plane alone cannot tell a thin triangle that lies
 * along the surface from one that stands across it (a vertex on a trim
 * chord sits below a curved surface); the test can. */
#ifndef FA_FLIP_H
#define FA_FLIP_H

#include "fa_vars.h"

/* Whether the quadrilateral a, b, c, d (vertex user data, counter-clockwise
 * in the parameter plane), now cut along a-c, is better cut along b-d. */
typedef CtBoolean (*FaDiagonalTest)(CtPointer a, CtPointer b, CtPointer c, CtPointer d);

/* Starts a region's triangles; the collection is kept between regions and
 * makes no allocation once it has grown. */
void fa_flip_begin(void);
/* Adds a triangle, counter-clockwise in the parameter plane (the form of a
 * segment loop triangulation's callback). */
CtStatus fa_flip_add(CtPointer a, CtPointer b, CtPointer c);
/* Flips every diagonal between two collected triangles that test prefers,
 * until none is preferred (at most a few passes). */
void fa_flip_improve(FaDiagonalTest test);
/* Hands every collected triangle to emit. */
void fa_flip_emit(CtStatus (*emit)(CtPointer a, CtPointer b, CtPointer c));

#endif
