/* xf_prim.h - the transform module's side of primitive transforms: the
 * CV_PROP_PRIM_TRANSFORM property and CvPrimitiveSetTransform. */
#ifndef XF_PRIM_H
#define XF_PRIM_H

#include "cv.h"

/* Declares CV_PROP_PRIM_TRANSFORM with its callbacks (module start). */
CtStatus xf_prim_declare(void);
/* CvPrimitiveSetTransform as a callback function. */
CtFunction xf_prim_set_function(void);

#endif
