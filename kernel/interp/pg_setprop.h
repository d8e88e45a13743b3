/* pg_setprop.h - the wrappers of the four property setters (primitive,
 * polygon, edge, vertex), registered in pg_regapi.cpp. */
#ifndef PG_SETPROP_H
#define PG_SETPROP_H

#include "cv.h"

void CvPrimitiveSetProperty_wrapper(CtData *a, CtData *r);
void CvPolygonSetProperty_wrapper(CtData *a, CtData *r);
void CvEdgeSetProperty_wrapper(CtData *a, CtData *r);
void CvVertexSetProperty_wrapper(CtData *a, CtData *r);

#endif
