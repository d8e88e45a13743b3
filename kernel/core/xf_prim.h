/* xf_prim.h - the transform module's side of primitive transforms: the
 * CV_PROP_PRIM_TRANSFORM property and the setting of a primitive's transform. */
#ifndef XF_PRIM_H
#define XF_PRIM_H

#include "cv.h"

/* Declares CV_PROP_PRIM_TRANSFORM with its callbacks (module start). */
CtStatus xf_prim_declare(void);
/* CvPrimitiveSetTransform for the kernel's own primitives (the copies it
 * makes and draws inside a frame): no handle check, no frame guard. */
CtStatus xf_prim_set_transform(CtPrim prim, CtTransform t);
/* CvPrimitiveGetTransform for the kernel's own calls on a primitive it
 * holds or draws: no handle check. */
CtTransform xf_prim_transform(CtPrim prim);
/* CvPrimitiveSetTransform as a callback function. */
CtFunction xf_prim_set_function(void);

#endif
