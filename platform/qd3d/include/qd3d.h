/* 3D platform stand-in: everything, for callers that want one include. */
#ifndef QD3D_QD3D_H
#define QD3D_QD3D_H

#include "qd3d/q3_types.h"
#include "qd3d/q3_objects.h"
#include "qd3d/q3_sets.h"
#include "qd3d/q3_geometry.h"
#include "qd3d/q3_groups.h"
#include "qd3d/q3_transforms.h"
#include "qd3d/q3_styles.h"
#include "qd3d/q3_lights.h"
#include "qd3d/q3_cameras.h"
#include "qd3d/q3_drawcontexts.h"
#include "qd3d/q3_extension.h"
#include "qd3d/q3_views.h"
#include "qd3d/q3_pick.h"
#include "qd3d/q3_renderers.h"

#endif
