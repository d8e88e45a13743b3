/* cv_select.h: picking, the selection module "cvselect" (module 16). It
 * casts the ray of a pixel centre of the current view through the scene
 * with the ray tracer ("cvrenray" must be started) and collects every
 * primitive the ray passes through. */
#ifndef CV_SELECT_H
#define CV_SELECT_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"

CV_API CtStatus gs_module_query(CtNat32 code, CtData *answer);

/* The primitives under pixel (x, y), as the first node of a reference
 * ring: walking along next from it visits the hits nearest first. A hit
 * on the expansion of a primitive reports that primitive. Null when
 * nothing is hit or picking is not possible (no ray tracer, a view that
 * does not evaluate, an empty scene, an interrupt). The caller destroys
 * the ring (CvPrimitiveReferenceDestroy, not its items). The scene list
 * and the faceting controls are as they were afterwards. */
CV_API CtPref CvPrimitivePick(CtNat32 x, CtNat32 y);

#endif /* CV_SELECT_H */
