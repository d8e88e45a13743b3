/* ar_link.h - what the A-buffer renderer needs of the shading module:
 * global addresses, the background shader, opacity of materials, binding
 * and shading of vertices. Without the shading module every call is
 * harmless (globals point at stand-ins, shading gives black). */
#ifndef AR_LINK_H
#define AR_LINK_H

#include "ar_vars.h"

void ar_link_fetch_globals(void);
/* The transparency "none"'s full evaluate function, to recognise opaque
 * materials. */
void ar_link_fetch_none_transparency(void);
/* The background shader, or null when there is none or its prototype has
 * no function in slot. */
void *ar_link_background(CtInt32 slot);
bool ar_link_uses_unit_i(void *shader);
void ar_link_evaluate(void *shader);
/* Whether the primitive's material lets nothing through. */
CtNat32 ar_link_opaque(CtPrim prim);
/* Binds the polygon for shading; b keeps what the first bind of the frame
 * looked up (b->ready clear at polygon set-up). */
void ar_link_bind_polygon(ArBind *b, CtPrim prim, CtPoly poly);
/* Shades the bound polygon b at screen parameter t between vertices v0 and
 * v1 (w values w0, w1), perspective-correct, forming the point in scratch. */
void ar_link_shade_between(ArBind *b, CtVert v0, CtVert v1, CtFloat w0, CtFloat w1, CtFloat t,
                           CtVert scratch);

#endif
