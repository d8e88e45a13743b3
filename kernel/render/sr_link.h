/* sr_link.h - what the scanline renderer needs of the shading module, the
 * lights, the expansion of primitives and view clipping, gathered behind
 * one small set of calls so that the frame loop and the stages name no
 * other module's internals. */
#ifndef SR_LINK_H
#define SR_LINK_H

#include "sr_vars.h"

/* Fetches the shading-global addresses (stand-ins when a global is not
 * found) into the state. */
void sr_link_fetch_globals(void);
/* Material and texture-space shader of a primitive made ready for a frame. */
void sr_link_reset_shaders(CtPrim prim);
/* Whether the primitive's texture-space shader is the "uv" shader. */
bool sr_link_texspace_is_uv(CtPrim prim);
/* Expansion into simpler primitives; null when prim needs none. */
CtPref sr_link_expand(CtPrim prim, CtContents contents, CtNat32 flags);
CtStatus sr_link_destroy_if_temporary(CtPrim prim);
/* Projects, culls and clips every polygon; nonzero when something shows. */
CtInt32 sr_link_cull_and_clip(CtPrim prim);
CtStatus sr_link_lights_begin_frame(CtInt32 mode);
CtStatus sr_link_lights_end_frame(void);
/* Evaluates the background shader once, when there is one with an
 * evaluate function; answers whether it ran. */
bool sr_link_background(void);
void sr_link_bind_polygon(CtPrim prim, CtPoly poly);
void sr_link_shade_vertex(CtPrim prim, CtVert vert);
/* Phong pixels: the polygon's material colour and reflectance shader. */
void sr_link_material_colour(CtPrim prim, CtColour *out);
void *sr_link_reflectance(CtPrim prim);
void sr_link_evaluate(void *shader);
/* Saves the ray tracer's enable control and the shadows control, turning
 * both off for a scanline render; restore puts them back. */
void sr_link_controls_save(void);
void sr_link_controls_restore(void);

#endif
