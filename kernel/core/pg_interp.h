/* pg_interp.h - how vertex interpolation forms a vertex property, for
 * modules that interpolate a few properties of a vertex themselves (the
 * shading pipeline along a span) and must form them exactly as
 * CvVertexInterpolate does. */
#ifndef PG_INTERP_H
#define PG_INTERP_H

#include "cv.h"

typedef enum PgInterpKind {
  PG_INTERP_KIND_OTHER = 0,     /* copied, custom or not interpolated */
  PG_INTERP_KIND_LINEAR = 1,    /* each float weighted and summed */
  PG_INTERP_KIND_NORMALISED = 2 /* linear, then scaled to unit length */
} PgInterpKind;

/* How CvVertexInterpolate forms the nfloats floats at byte offset offset
 * of prim's vertex blocks. */
PgInterpKind pg_vertex_interp_kind(CtPrim prim, CtInt32 offset, CtNat32 nfloats);

#endif
