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
 * state) is read afresh at every bind.
 *
 * Along a span a renderer shades point after point of one bound polygon:
 * si_shade_between forms only what shading reads of each point and keeps
 * what depends only on the polygon from one point to the next. */
#ifndef SI_BIND_H
#define SI_BIND_H

#include "cv.h"
#include "cv_shader.h"

typedef struct SiPolyLookup {
  /* Holder rule: the kernel's own (one frame). */
  CtPrim prim;
  CtPoly poly;
  CtInt32 vertex_offset[8]; /* in the order of the globals' vertex_offset */
  CtPointer transform;      /* null: none, or an identity */
  CtPrimFlag flags;
  CtFloat plane[4];
  /* Holder rule: the kernel's own (one frame). */
  CtMaterial material;
  /* Holder rule: the kernel's own (one frame). */
  CtShader texture_space;      /* the primitive's, once a bind needed it */
  CtInt32 texture_space_known; /* texture_space has been looked up */
  /* For si_shade_between: the properties that shading reads and how
   * interpolation forms them, whether they can all be formed here, and
   * whether the globals that depend only on the polygon survive shading a
   * point (no shader that runs can change them). */
  struct {
    CtInt32 offset, nfloats, normalise;
  } own[8]; /* the properties present, in block order */
  CtInt32 own_count;
  CtInt32 interp_own;
  CtInt32 polygon_part_kept;
  CtNat32 polygon_part_key; /* which vertex properties the polygon part stands in for */
  CtNat32 bind;             /* its last bind (binds are counted) */
  /* The material's binding as its first bind made it, reused by the
   * later binds while the render mode, the foreground and every shader
   * argument stay as they were (the change counter). */
  struct {
    CtInt32 made, counter, mode;
    /* Holder rule: the kernel's own (one frame). */
    CtShader foreground, texture_space;
    /* Holder rule: the kernel's own (one frame). */
    CtShaderDataFunc bound[6];
    void *bound_data[6];
  } binding;
} SiPolyLookup;

/* Fills *out for (prim, poly). */
void si_shade_lookup_polygon(CtPrim prim, CtPoly poly, SiPolyLookup *out);
/* Binds as si_shade_bind_polygon(lookup->prim, lookup->poly) does at the
 * time of the lookup; nothing for a null primitive. It may complete the
 * record (the texture-space shader is looked up the first time a bind
 * needs it). */
CtStatus si_shade_bind_lookup(SiPolyLookup *lookup);
/* Whether the last bind of all was that of lookup, so that the globals
 * still hold its binding (no other polygon has been bound since, not even
 * inside nested shading) and binding it again would change nothing that
 * shading a point reads. */
bool si_shade_lookup_bound(const SiPolyLookup *lookup);

/* Shades the point at screen parameter t of the segment from vertex a to
 * vertex b of the polygon bound from lookup (w of a and b: wa, wb), with
 * the result in the globals exactly as si_shade_vertex leaves them for the
 * vertex that CvVertexInterpolate forms with weights (1 - s, s), s = t wa /
 * (wb - (wb - wa) t) the perspective-correct parameter. The vertex is
 * formed in scratch, but only the properties that shading reads, and the
 * globals that depend only on the polygon are loaded once after the bind
 * rather than at every point. */
CtStatus si_shade_between(SiPolyLookup *lookup, CtVert a, CtVert b, CtFloat wa, CtFloat wb,
                          CtFloat t, CtVert scratch);

#endif
