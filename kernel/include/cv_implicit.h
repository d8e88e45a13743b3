/* cv_implicit.h - the implicit-surface module "cvimp" (id 19): the sphere,
 * cylinder, cone, torus, disk, paraboloid and helix surface classes. */
#ifndef CV_IMPLICIT_H
#define CV_IMPLICIT_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"
#include "cv_types.h"

CV_API CtStatus im_module_query(CtNat32 code, CtData *answer);

/* Constructors: points and vectors are 3 doubles in world units; null when
 * an argument is out of range (a radius below 1e-10 or negative, two
 * points or an axis shorter than 1e-10, a value that is NaN or infinite, a
 * shape whose box or height reaches beyond float range). */
CV_API CtPrim CvPrimitiveCreateSphere(const CtDouble centre[3], CtDouble r);
CV_API CtPrim CvPrimitiveCreateCylinder(const CtDouble p0[3], const CtDouble p1[3], CtDouble r);
/* Radius r0 at p0 and r1 at p1; equal radii make a cylinder of cone kind. */
CV_API CtPrim CvPrimitiveCreateCone(const CtDouble p0[3], const CtDouble p1[3], CtDouble r0,
                                    CtDouble r1);
/* Tube radius a about a circle of radius b. */
CV_API CtPrim CvPrimitiveCreateTorus(const CtDouble centre[3], const CtDouble axis[3], CtDouble a,
                                     CtDouble b);
/* Inner radius ri (0: a full disk) to outer radius ro. */
CV_API CtPrim CvPrimitiveCreateDisk(const CtDouble centre[3], const CtDouble normal[3], CtDouble ri,
                                    CtDouble ro);
CV_API CtPrim CvPrimitiveCreateParaboloid(const CtDouble p0[3], const CtDouble p1[3], CtDouble r0,
                                          CtDouble r1);
/* The axis's length is the rise per turn; tube radius a, helix radius b. */
CV_API CtPrim CvPrimitiveCreateHelix(const CtDouble centre[3], const CtDouble axis[3], CtDouble a,
                                     CtDouble b, CtDouble turns);

/* Sections: u = 0 turns to face the start point and u covers the sweep (in
 * degrees, negative ending at u = 1). CV_STATUS_ERROR_ARGUMENT, with the
 * primitive unchanged, for a primitive of another kind, a bad argument (an
 * angle, height or point that is NaN or infinite among them) or a start
 * point on the axis. */
CV_API CtStatus CvPrimitiveSectionSphere(CtPrim prim, const CtDouble axis[3], CtDouble hmin,
                                         CtDouble hmax, const CtDouble start[3], CtDouble sweep);
CV_API CtStatus CvPrimitiveSectionCylinder(CtPrim prim, const CtDouble start[3], CtDouble sweep);
CV_API CtStatus CvPrimitiveSectionCone(CtPrim prim, const CtDouble start[3], CtDouble sweep);
/* The tube runs from tube_start to tube_end degrees. */
CV_API CtStatus CvPrimitiveSectionTorus(CtPrim prim, const CtDouble start[3], CtDouble sweep,
                                        CtDouble tube_start, CtDouble tube_end);
CV_API CtStatus CvPrimitiveSectionDisk(CtPrim prim, const CtDouble start[3], CtDouble sweep);
CV_API CtStatus CvPrimitiveSectionParaboloid(CtPrim prim, const CtDouble start[3], CtDouble sweep);

#endif
