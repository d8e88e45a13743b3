/* cv_wireframe.h: the wireframe renderer "cvrenwir" (module 10). It draws
 * the current scene as lines through the current image driver: outlines
 * of polygons and polylines, or the edge lists of primitives that carry
 * them, expanding what cannot be drawn directly. Segments go to the
 * driver's VIEW_DATA slot as pairs of homogeneous screen points; a
 * primitive whose box reaches outside the view goes through the clipped
 * path (CvPathBegin ...). */
#ifndef CV_WIREFRAME_H
#define CV_WIREFRAME_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"

#define CV_CONTROL_WIREFRAME_BOUNDS \
  0xa0001u /* boolean: boxes instead of geometry below max level */
#define CV_CONTROL_WIREFRAME_MAX_LEVEL 0xa0002u /* int32: expansion depth; -1 unlimited */
#define CV_CONTROL_WIREFRAME_DEBUG 0xa0003u     /* boolean: draw bridging edges too */

#define CV_EXECUTE_REN_WIREFRAME 0xa0001u

CV_API CtStatus wf_module_query(CtNat32 code, CtData *answer);

#endif /* CV_WIREFRAME_H */
