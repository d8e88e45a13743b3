/* st_tspace.h - what the texture-space shaders of both libraries share:
 * the globals they write and the plane mappings. */
#ifndef ST_TSPACE_H
#define ST_TSPACE_H

#include "cv.h"

/* The globals every texture space writes, in their declared order after
 * the point (or points) it reads. */
typedef struct StTextureOut {
  CtFloat *s, *t;
  CtVector **dPds, **dPdt;
  CtFloat *ds, *dt;
} StTextureOut;

typedef enum StPlane { ST_PLANE_Z, ST_PLANE_Y, ST_PLANE_X } StPlane;

/* A scale of zero (either sign) taken as 1. */
CtFloat st_plane_scale(CtFloat scale);
/* s, t and their directions of the plane mapping of p, k = 1/sc; ds = dt = sc. */
void st_plane_map(const StTextureOut *out, StPlane plane, const CtPoint *p, CtFloat k, CtFloat sc);
/* A unit vector perpendicular to n: (-n.y, n.x, 0), or (-n.z, 0, n.x) when
 * n is close to the z axis; normalised. */
CtVector st_perpendicular(const CtVector &n);

#endif
