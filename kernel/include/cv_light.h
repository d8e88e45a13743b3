/* cv_light.h - lights: the active light list and the fall-off kinds of
 * positional lights.
 *
 * Lights are shader instances of class CV_SHADER_CLASS_LIGHT ("ambient",
 * "distant", "point", "spot", "area", "eye", "projector"). The application
 * gives the shading module one light list; until it does, a built-in
 * "eye" light is the list. */
#ifndef CV_LIGHT_H
#define CV_LIGHT_H

#include "cv_export.h"
#include "cv_shader.h"
#include "cv_status.h"
#include "cv_types.h"

/* Values of a light's "fall off" argument (CV_TYPE_ENUM). */
#define CV_FALL_OFF_CONSTANT 1u         /* no fall-off */
#define CV_FALL_OFF_INVERSE 2u          /* 1 / (1 + d) */
#define CV_FALL_OFF_ISL 3u              /* 1 / (1 + d^2) */
#define CV_FALL_OFF_INVERSE_NO_CLAMP 4u /* 1 / d */
#define CV_FALL_OFF_ISL_NO_CLAMP 5u     /* 1 / d^2 */

/* Makes the list the active light list (null: no lights). */
CV_API CtStatus CvLightListSet(CtSref list);
/* The list last set. */
CV_API CtSref CvLightListGet(void);

/* Renders the shadow maps of a distant, point, spot or projector light
 * whose shadow resolution is above 0 (one map, or six cube faces for a
 * point light), from the current scene's shadow casters; nothing when its
 * maps are valid. A resolution of 0 makes none: such a light is shadowed
 * by rays when the ray tracer runs. */
CV_API CtStatus CvLightCreateShadow(CtShader light);
/* Frees a light's shadow maps; 0 for any other shader or null. */
CV_API CtStatus CvLightDestroyShadow(CtShader light);

#endif
