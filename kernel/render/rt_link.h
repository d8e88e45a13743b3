/* rt_link.h - what the ray tracer needs of the shading module, gathered
 * behind a few calls so that the tracing files name no other module's
 * internals. Every call is harmless when the shading module is not
 * initialised (a kernel started without it traces black surfaces). */
#ifndef RT_LINK_H
#define RT_LINK_H

#include "rt_vars.h"

bool rt_link_shading(void);
CtStatus rt_link_push(void);
CtStatus rt_link_pop(void);
/* Shades the hit of the current ray (hit_index): the globals' Pw points
 * at the hit point; the result is in Co, alpha and To. */
void rt_link_shade_hit(const CtPoint *origin, const CtVector *direction, CtPoly hit);
/* The polygon lookups that rt_link_shade_hit keeps, released with the
 * polygon table. */
void rt_link_release_hit_lookups(void);
/* The frame's ambient light colour. */
void rt_link_ambient(CtColour *out);
/* Evaluates the background shader (its colour is then in Cb). */
void rt_link_evaluate(CtShader shader);
/* Whether the shader has an evaluate function. */
bool rt_link_has_evaluate(CtShader shader);
CtStatus rt_link_lights_begin_frame(CtInt32 mode);
CtStatus rt_link_lights_end_frame(void);
/* The primitive's material and texture-space shader made ready. */
void rt_link_reset_shaders(CtPrim prim);
/* Whether the primitive's texture-space shader is the "uv" shader. */
bool rt_link_texspace_is_uv(CtPrim prim);

#endif
