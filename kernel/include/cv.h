/* cv.h - the umbrella of the kernel's public API. */
#ifndef CV_H
#define CV_H

#include "cv_abuffer.h"
#include "cv_control.h"
#include "cv_data.h"
#include "cv_driver.h"
#include "cv_expand.h"
#include "cv_export.h"
#include "cv_facet.h"
#include "cv_file.h"
#include "cv_file_drivers.h"
#include "cv_geom.h"
#include "cv_geops.h"
#include "cv_image.h"
#include "cv_interp.h"
#include "cv_implicit.h"
#include "cv_light.h"
#include "cv_maths.h"
#include "cv_memory.h"
#include "cv_module.h"
#include "cv_poly.h"
#include "cv_raytrace.h"
#include "cv_render.h"
#include "cv_shader.h"
#include "cv_start.h"
#include "cv_surface.h"
#include "cv_status.h"
#include "cv_types.h"
#include "cv_view.h"
#include "cv_xform.h"

#endif
