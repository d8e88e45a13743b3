/* cv_implicit.h - the implicit-surface module "cvimp" (id 19): the sphere,
 * cylinder, cone, torus, disk, paraboloid and helix surface classes. */
#ifndef CV_IMPLICIT_H
#define CV_IMPLICIT_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

CV_API CtStatus im_module_query(CtNat32 code, CtData *answer);

#endif
