/* si_bind.h - binding a polygon for shading in two halves: looking up what
 * the bind reads from the primitive and the polygon, and binding from what
 * was looked up.
 *
 * si_shade_bind_polygon is exactly these two calls in a row. A renderer
 * that binds one polygon again and again within a frame (once per pixel
 * where polygons share pixels) keeps the looked-up record with its polygon
 * and binds from it each time: the globals come out as a full bind leaves
 * them, because the binding half is the same code.
 *
 * The record holds the primitive's vertex offsets, object transform,
 * flags, material and texture-space shader and the polygon's plane as
 * they were at the lookup, so it stays right only while neither the
 * primitive nor the polygon is changed; that holds for a renderer's
 * polygon within one frame. Everything else a bind reads (the view, the
 * render mode, the foreground, the material's shaders, flags and reset
 * state) is read afresh at every bind. */
#ifndef SI_BIND_H
#define SI_BIND_H

#include "cv.h"
#include "cv_shader.h"

typedef struct SiPolyLookup {
  CtPrim prim;
  CtPoly poly;
  CtInt32 vertex_offset[8]; /* in the order of the globals' vertex_offset */
  CtPointer transform;      /* null: none, or an identity */
  CtPrimFlag flags;
  CtFloat plane[4];
  CtMaterial material;
  CtShader texture_space;      /* the primitive's, once a bind needed it */
  CtInt32 texture_space_known; /* texture_space has been looked up */
} SiPolyLookup;

/* Fills *out for (prim, poly). */
void si_shade_lookup_polygon(CtPrim prim, CtPoly poly, SiPolyLookup *out);
/* Binds as si_shade_bind_polygon(lookup->prim, lookup->poly) does at the
 * time of the lookup; nothing for a null primitive. It may complete the
 * record (the texture-space shader is looked up the first time a bind
 * needs it). */
CtStatus si_shade_bind_lookup(SiPolyLookup *lookup);

#endif
