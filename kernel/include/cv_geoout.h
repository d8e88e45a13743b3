/* cv_geoout.h - geometry output, the module "cvgeoout" (module 56).
 *
 * Writes polygon and mesh primitives as command-language statements that
 * re-create them (CvPrimitiveCreatePolygon, CvPrimitiveCreateMesh), set
 * their sidedness and gather the scene into a primitive list. The text goes
 * to the FILE of CV_CONTROL_GEOMETRY_FILE or, without one, to the current
 * driver's text output. Primitives are named "P" and the sixteen lower-case
 * hexadecimal digits of their address. */
#ifndef CV_GEOOUT_H
#define CV_GEOOUT_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"

CV_API CtStatus ge_module_query(CtNat32 code, CtData *answer);

#define CV_CONTROL_GEOMETRY_FILE 0x380001u   /* CV_TYPE_POINTER, a FILE; null: the driver */
#define CV_EXECUTE_GEOMETRY_OUTPUT 0x380001u /* writes the whole scene */

/* Writes one polygon or mesh primitive (other types write nothing, 0). A
 * primitive whose vertices carry none of positions, normals and colours
 * writes nothing and answers 0x40000002. Null: 0. */
CV_API CtStatus CvPrimitiveOutput(CtPrim prim);
/* Writes poly of prim as a polygon statement named after the polygon; a
 * null poly writes every polygon of prim so. The primitive's contents must
 * carry CV_PROP_VERT_SCREEN (else 2). Null prim: 0. */
CV_API CtStatus CvPolygonOutput(CtPrim prim, CtPoly poly);

#endif
