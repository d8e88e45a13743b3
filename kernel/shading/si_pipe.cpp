/* si_pipe.cpp - the shading pipeline: bind a polygon (and through it its
 * primitive's material and texture space), load a point into the shading
 * globals, run the material's shaders in their fixed order, clamp.
 *
 * Everything per point works through what the bind prepared: vertex
 * property offsets, evaluate functions and instance data. The order is
 * texture space, displacement, transparency, then colour, reflectance
 * and foreground; the alpha after transparency decides whether the last
 * three run at all. */
#include <algorithm>
#include <cmath>

#include "core/pg_interp.h"
#include "core/pg_services.h"
#include "si_bind.h"
#include "si_internal.h"

static const CtProp si_vertex_props[8] = {
    CV_PROP_VERT_WORLD,    CV_PROP_VERT_COLOUR,           CV_PROP_VERT_TRANSPARENCY,
    CV_PROP_VERT_NORMAL,   CV_PROP_VERT_TEXCOORDS,        CV_PROP_VERT_PARAMETRICCOORDS,
    CV_PROP_VERT_PARAMETRICCHANGE, CV_PROP_VERT_PARAMETRICDERIVS};

void si_shade_set_view(const SiViewInfo *view) {
  if (!si_state || !view) return;
  si_state->view = *view;
  si_state->polygon_part_ok = 0; /* a new frame loads it afresh */
  CtShaderGlobals g = si_state->globals;
  g->E = view->eye;
  g->unitI = view->direction;
}

void si_shade_set_render_mode(CtInt32 mode) {
  if (si_state && mode >= 1 && mode <= 3) si_state->render_mode = mode;
}

static void *si_prim_pointer(CtPrim prim, CtProp prop) {
  CtData d;
  CvDataSetNull(&d);
  if (pg_prim_get_property(prim, prop, &d) != 0 || !d.value.ptr) return nullptr;
  return *(void **)d.value.ptr;
}

static CtShaderDataFunc si_mode_function(CtShader shader, CtInt32 mode) {
  if (!shader) return nullptr;
  return (CtShaderDataFunc)shader->prototype->slot[mode == 3 ? CV_SHADER_SLOT_EVALUATE_FULL
                                                             : CV_SHADER_SLOT_EVALUATE];
}

static void si_bind(int which, CtShader shader, CtInt32 mode) {
  CtShaderGlobals g = si_state->globals;
  g->bound[which] = si_mode_function(shader, mode);
  g->bound_data[which] = g->bound[which] ? shader->data : nullptr;
}

/* Binds material m of prim; *texspace caches the primitive's texture-space
 * shader, looked up only when the material uses parameterisation. */
static CtStatus si_bind_material_of(CtPrim prim, CtMaterial m, CtShader *texspace,
                                    CtInt32 *texspace_known) {
  SiState *s = si_state;
  CtShaderGlobals g = s->globals;
  g->material = m;
  g->phong_power = 0;
  g->specular_power = 0;
  CtShader ts = nullptr;
  if (m && m->uses_parameterisation) {
    if (!*texspace_known) {
      *texspace = CvPrimitiveGetTextureSpace(prim);
      *texspace_known = 1;
    }
    ts = *texspace;
  }
  g->texture_space = ts;
  const CtInt32 mode = s->render_mode;
  if (m) si_material_reset(m);
  if (mode == 1) {
    g->bound[CV_BOUND_COLOUR] = nullptr;
    g->bound_data[CV_BOUND_COLOUR] = nullptr;
    si_bind(CV_BOUND_REFLECTANCE, m ? m->slot[SI_MAT_REFLECTANCE_USE] : nullptr, 2);
    si_bind(CV_BOUND_TRANSPARENCY, nullptr, mode);
    si_bind(CV_BOUND_DISPLACEMENT, nullptr, mode);
    si_bind(CV_BOUND_TEXTURE_SPACE, nullptr, mode);
    si_bind(CV_BOUND_FOREGROUND, nullptr, mode);
    return 0;
  }
  si_bind(CV_BOUND_COLOUR, m ? m->slot[SI_MAT_COLOUR] : nullptr, mode);
  si_bind(CV_BOUND_REFLECTANCE, m ? m->slot[SI_MAT_REFLECTANCE_USE] : nullptr, mode);
  si_bind(CV_BOUND_TRANSPARENCY, m && m->transparency_on ? m->slot[SI_MAT_TRANSPARENCY] : nullptr,
          mode);
  si_bind(CV_BOUND_DISPLACEMENT, m && m->displacement_on ? m->slot[SI_MAT_DISPLACEMENT] : nullptr,
          mode);
  si_bind(CV_BOUND_TEXTURE_SPACE, ts, mode);
  g->foreground = s->foreground;
  si_bind(CV_BOUND_FOREGROUND, s->foreground, mode);
  return 0;
}

CtStatus si_shade_bind_material(CtPrim prim) {
  if (si_state) { /* the bound material changes */
    si_state->bind_serial++;
    si_state->polygon_part_ok = 0;
  }
  CtShader texspace = nullptr;
  CtInt32 known = 0;
  return si_bind_material_of(prim, si_prim_material(prim), &texspace, &known);
}

static const CtNat32 si_vertex_floats[8] = {3, 3, 3, 3, 2, 2, 2, 6};

/* The globals that only the polygon decides (si_load_polygon_part) and
 * that a shader could change by declaring them; the normal, which colour
 * shaders turn to face forward, is loaded at every point anyway. */
static const char *const si_polygon_globals[] = {"ds", "dt", "dPds", "dPdt", "u",
                                                 "v",  "du", "dv",   "dPdu", "dPdv"};

static bool si_shader_may_change_polygon_part(CtShader shader) {
  if (!shader || !shader->prototype) return false;
  SiState *s = si_state;
  if (!s->polygon_global_indices_known) {
    for (int k = 0; k < 10; k++) {
      const SiGlobalDesc *d = si_global_find(si_polygon_globals[k]);
      s->polygon_global_index[k] = d ? d->index : -1;
    }
    s->polygon_global_indices_known = 1;
  }
  const SiPrototype *p = shader->prototype;
  for (CtInt32 index : s->polygon_global_index)
    if (index >= 0 && index < p->global_count && p->used_globals[index]) return true;
  return false;
}

/* Whether shading a point with material m leaves the polygon's part of the
 * globals as the bind set it: no texture space runs (it rewrites dPds and
 * dPdt), and no shader that runs at a point declares one of them. */
static bool si_polygon_part_survives_uncached(CtMaterial m) {
  SiState *s = si_state;
  if (!m || m->uses_parameterisation) return false;
  for (int k = 0; k < SI_MAT_SLOTS; k++)
    if (si_shader_may_change_polygon_part(m->slot[k])) return false;
  if (si_shader_may_change_polygon_part(s->foreground) ||
      si_shader_may_change_polygon_part(s->background))
    return false;
  for (CtShader l = s->first_light; l; l = l->next)
    if (si_shader_may_change_polygon_part(l)) return false;
  return true;
}

/* The polygons of a frame share a few materials: the answer for the last
 * one is kept. */
static bool si_polygon_part_survives(CtMaterial m) {
  SiState *s = si_state;
  if (!m || m != s->survives_material || s->change_counter != s->survives_counter) {
    s->survives = si_polygon_part_survives_uncached(m);
    s->survives_material = m;
    s->survives_counter = s->change_counter;
  }
  return s->survives;
}

/* What the part of a point's globals that depends only on the bound
 * polygon depends on: which of the properties it stands in for are
 * missing from the vertices (offsets in the globals' order). */
static CtNat32 si_polygon_part_key(const CtInt32 *off) {
  return (off[CV_VOFF_TEXCOORDS] < 0 ? 1u : 0u) | (off[CV_VOFF_PARAMCOORDS] < 0 ? 2u : 0u) |
         (off[CV_VOFF_PARAMCHANGE] < 0 ? 4u : 0u) | (off[CV_VOFF_PARAMDERIVS] < 0 ? 8u : 0u);
}

void si_shade_lookup_polygon(CtPrim prim, CtPoly poly, SiPolyLookup *out) {
  *out = SiPolyLookup{};
  out->prim = prim;
  out->poly = poly;
  if (!prim || !si_state) return;
  CtContents contents = CvPrimitiveGetContents(prim);
  for (int k = 0; k < 8; k++) out->vertex_offset[k] = CvContentsFindOffset(contents, si_vertex_props[k]);
  CtPointer xf = si_prim_pointer(prim, SI_PROP_PRIM_TRANSFORM);
  out->transform =
      xf && !(si_state->xf_type((CtTransform)xf) & SI_TRANSFORM_TYPE_IDENTITY) ? xf : nullptr;
  out->flags = CvPrimitiveGetFlags(prim);
  CtData d;
  CvDataSetNull(&d);
  if (poly && pg_polygon_get_own(prim, poly, CV_PROP_POLY_PLANE, &d) == 0 && d.value.ptr)
    for (int k = 0; k < 4; k++) out->plane[k] = ((const CtFloat *)d.value.ptr)[k];
  out->material = si_prim_material(prim);
  out->interp_own = 1;
  for (int k = 0; k < 8; k++) {
    if (out->vertex_offset[k] < 0) continue;
    PgInterpKind kind = pg_vertex_interp_kind(prim, out->vertex_offset[k], si_vertex_floats[k]);
    if (kind == PG_INTERP_KIND_OTHER) out->interp_own = 0;
    out->own[out->own_count++] = {out->vertex_offset[k], (CtInt32)si_vertex_floats[k],
                                  kind == PG_INTERP_KIND_NORMALISED};
  }
  out->polygon_part_kept = si_polygon_part_survives(out->material);
  out->polygon_part_key = si_polygon_part_key(out->vertex_offset);
}

bool si_shade_lookup_bound(const SiPolyLookup *l) {
  return si_state && l->prim && l->bind == si_state->bind_serial;
}

/* The part of a bind that the polygon decides: its plane (turned towards
 * the eye for a double-sided primitive seen from behind) and what reads
 * it, and the values a shader may have left from the last point. */
static void si_bind_polygon_part(SiState *s, CtShaderGlobals g, const SiPolyLookup *l) {
  g->poly = l->poly;
  const CtFloat *plane = l->plane;
  g->Ng = {plane[0], plane[1], plane[2]};
  g->xs = g->ys = -1;
  g->reverse = 0;
  if (g->double_sided) {
    const CtDouble *c = s->view.centre;
    CtDouble side = plane[0] * c[0] + plane[1] * c[1] + plane[2] * c[2] + plane[3] * c[3];
    if (side >= 0) {
      g->reverse = 1;
      g->Ng = {-g->Ng.x, -g->Ng.y, -g->Ng.z};
    }
  }
  if (g->vertex_offset[CV_VOFF_NORMAL] < 0) g->N = &g->Ng;
  if (g->vertex_offset[CV_VOFF_TRANSPARENCY] < 0) g->Ti = (CtColour *)&s->zero;
  if (g->vertex_offset[CV_VOFF_COLOUR] < 0) g->Ci = (CtColour *)&s->zero;
  g->phong_power = 0;
  g->specular_power = 0;
}

CtStatus si_shade_bind_lookup(SiPolyLookup *l) {
  if (!l->prim || !si_state) return 0;
  SiState *s = si_state;
  CtShaderGlobals g = s->globals;
  auto &b = l->binding;
  const bool made = b.made && b.counter == s->change_counter && b.mode == s->render_mode &&
                    b.foreground == s->foreground;
  if (!l->polygon_part_kept || l->polygon_part_key != s->polygon_part_key) s->polygon_part_ok = 0;
  if (made && s->prim_bind == s->bind_serial && s->prim_bind_counter == s->change_counter &&
      s->prim_bind_mode == s->render_mode && s->prim_bind_foreground == s->foreground &&
      g->prim == l->prim && g->material == l->material) {
    /* Another polygon of the primitive bound last: its material binding,
     * offsets and flags are the globals' already. */
    l->bind = s->prim_bind = ++s->bind_serial;
    si_bind_polygon_part(s, g, l);
    return CV_STATUS_OK;
  }
  l->bind = s->prim_bind = ++s->bind_serial;
  s->prim_bind_counter = s->change_counter;
  s->prim_bind_mode = s->render_mode;
  s->prim_bind_foreground = s->foreground;
  for (int k = 0; k < 8; k++) g->vertex_offset[k] = l->vertex_offset[k];
  g->transform = l->transform;
  g->double_sided = (l->flags & CV_PRIM_FLAG_SIDED) ? 1 : 0;
  g->receives_shadows = (l->flags & CV_PRIM_FLAG_NO_SHADOW_RECEIVE) ? 0 : 1;
  g->prim = l->prim;
  si_bind_polygon_part(s, g, l);
  if (made) {
    /* As si_bind_material_of binds it; the material is not stale, since
     * nothing has changed since that bind reset it. */
    g->material = l->material;
    g->texture_space = b.texture_space;
    if (s->render_mode != 1) g->foreground = s->foreground;
    std::copy(b.bound, b.bound + 6, g->bound);
    std::copy(b.bound_data, b.bound_data + 6, g->bound_data);
    return CV_STATUS_OK;
  }
  CtStatus status =
      si_bind_material_of(l->prim, l->material, &l->texture_space, &l->texture_space_known);
  b.made = 1;
  b.counter = s->change_counter;
  b.mode = s->render_mode;
  b.foreground = s->foreground;
  b.texture_space = g->texture_space;
  std::copy(g->bound, g->bound + 6, b.bound);
  std::copy(g->bound_data, g->bound_data + 6, b.bound_data);
  return status;
}

CtStatus si_shade_bind_polygon(CtPrim prim, CtPoly poly) {
  if (!prim || !si_state) return 0;
  SiPolyLookup lookup;
  si_shade_lookup_polygon(prim, poly, &lookup);
  return si_shade_bind_lookup(&lookup);
}

/* The normal of a polygon without vertex normals: its geometric one. */
static void si_load_normal(CtShaderGlobals g) {
  if (g->vertex_offset[CV_VOFF_NORMAL] < 0) g->N_storage = g->Ng;
  g->N = &g->N_storage;
}

/* The part of a point's globals that depends only on the bound polygon.
 * Every full load of a point sets it (a shader may change it after);
 * si_shade_between sets it only when it may have changed since it last
 * did (s->polygon_part_ok). */
static void si_load_polygon_part(SiState *s, CtShaderGlobals g) {
  const CtInt32 *off = g->vertex_offset;
  s->polygon_part_ok = 0;
  si_load_normal(g);
  g->ds = g->dt = off[CV_VOFF_TEXCOORDS] >= 0 ? 0.0f : 1.0f;
  /* Copies, not the module's vectors: a texture space writes through these
   * slots and the object transform maps them in place. */
  g->dPds_storage = s->axis_x;
  g->dPdt_storage = s->axis_minus_y;
  g->dPds = &g->dPds_storage;
  g->dPdt = &g->dPdt_storage;
  if (off[CV_VOFF_PARAMCOORDS] < 0) g->u = g->v = 0;
  if (off[CV_VOFF_PARAMCHANGE] < 0) g->du = g->dv = 1;
  if (off[CV_VOFF_PARAMDERIVS] < 0) {
    g->dPdu = &s->axis_x;
    g->dPdv = &s->axis_y;
  }
}

/* The part of a point's globals that the vertex gives. */
static void si_load_vertex_part(SiState *s, CtShaderGlobals g, unsigned char *v, const CtPoint *eye,
                                CtBoolean perspective) {
  const CtInt32 *off = g->vertex_offset;
  if (off[CV_VOFF_WORLD] >= 0) g->Pw = (CtPoint *)(v + off[CV_VOFF_WORLD]);
  if (g->transform && s->xf_inverse_point) {
    s->xf_inverse_point(&g->P_storage, g->Pw, (CtTransform)g->transform);
    g->P = &g->P_storage;
  } else {
    g->P = g->Pw;
  }
  const CtPoint pw = *g->Pw;
  if (perspective) {
    g->I = {pw.x - eye->x, pw.y - eye->y, pw.z - eye->z};
    CtDouble length = std::sqrt((CtDouble)g->I.x * g->I.x + (CtDouble)g->I.y * g->I.y +
                                (CtDouble)g->I.z * g->I.z);
    g->modI = (CtFloat)length;
    CtDouble inv = length > 0 ? 1.0 / length : 0.0;
    g->unitI = {(CtFloat)(g->I.x * inv), (CtFloat)(g->I.y * inv), (CtFloat)(g->I.z * inv)};
  } else {
    g->modI = (pw.x - eye->x) * g->unitI.x + (pw.y - eye->y) * g->unitI.y +
              (pw.z - eye->z) * g->unitI.z;
  }
  if (off[CV_VOFF_COLOUR] >= 0) g->Ci = (CtColour *)(v + off[CV_VOFF_COLOUR]);
  if (off[CV_VOFF_TRANSPARENCY] >= 0) g->Ti = (CtColour *)(v + off[CV_VOFF_TRANSPARENCY]);
  if (off[CV_VOFF_NORMAL] >= 0) {
    /* A normal with a NaN or infinite part (given so, or formed from one
     * that is) is replaced by the polygon's own normal. */
    const CtVector *n = (const CtVector *)(v + off[CV_VOFF_NORMAL]);
    if (std::isfinite(n->x) && std::isfinite(n->y) && std::isfinite(n->z))
      g->N_storage = g->reverse ? CtVector{-n->x, -n->y, -n->z} : *n;
    else
      g->N_storage = g->Ng;
  }
  if (off[CV_VOFF_TEXCOORDS] >= 0) {
    const CtFloat *st = (const CtFloat *)(v + off[CV_VOFF_TEXCOORDS]);
    g->s = st[0];
    g->t = st[1];
  } else {
    g->s = g->P->x;
    g->t = -g->P->y;
  }
  if (off[CV_VOFF_PARAMCOORDS] >= 0) {
    const CtFloat *uv = (const CtFloat *)(v + off[CV_VOFF_PARAMCOORDS]);
    g->u = uv[0];
    g->v = uv[1];
  }
  if (off[CV_VOFF_PARAMCHANGE] >= 0) {
    const CtFloat *d = (const CtFloat *)(v + off[CV_VOFF_PARAMCHANGE]);
    g->du = d[0];
    g->dv = d[1];
  }
  if (off[CV_VOFF_PARAMDERIVS] >= 0) {
    CtVector *d = (CtVector *)(v + off[CV_VOFF_PARAMDERIVS]);
    g->dPdu = &d[0];
    g->dPdv = &d[1];
  }
}

CtStatus si_shade_load_point(CtPrim, void *vertex, const CtPoint *eye, CtBoolean perspective) {
  SiState *s = si_state;
  CtShaderGlobals g = s->globals;
  si_load_polygon_part(s, g);
  si_load_vertex_part(s, g, (unsigned char *)vertex, eye, perspective);
  return CV_STATUS_OK;
}

static inline void si_run(CtShaderGlobals g, int which) {
  if (g->bound[which]) g->bound[which](g->bound_data[which]);
}

CtStatus si_shade_run_material(void) {
  SiState *s = si_state;
  CtShaderGlobals g = s->globals;
  if (g->bound[CV_BOUND_TEXTURE_SPACE]) {
    si_run(g, CV_BOUND_TEXTURE_SPACE);
    if (g->transform && s->xf_vector) {
      CtVector a = *g->dPds, b = *g->dPdt;
      s->xf_vector(g->dPds, &a, (CtTransform)g->transform);
      s->xf_vector(g->dPdt, &b, (CtTransform)g->transform);
    }
  }
  si_run(g, CV_BOUND_DISPLACEMENT);
  g->alpha = 1;
  g->To = {0, 0, 0};
  if (s->render_mode == 1 && g->material) g->Co = g->material->average;
  if (g->bound[CV_BOUND_TRANSPARENCY]) {
    si_run(g, CV_BOUND_TRANSPARENCY);
    if (g->alpha <= 0) {
      g->Co = {0, 0, 0};
      g->To = {0, 0, 0};
      return 0;
    }
    si_run(g, CV_BOUND_COLOUR);
    si_run(g, CV_BOUND_REFLECTANCE);
    si_run(g, CV_BOUND_FOREGROUND);
    if (g->alpha < 1) {
      const CtFloat a = g->alpha;
      g->Co = {g->Co.red * a, g->Co.green * a, g->Co.blue * a};
      g->To = {g->To.red * a, g->To.green * a, g->To.blue * a};
    }
    return 0;
  }
  /* No transparency: the input transmission reads as zero. The slot is
   * pointed at the module's zero rather than zeroing what it points at,
   * which may be the vertex's own transparency. */
  g->Ti = (CtColour *)&s->zero;
  g->To = {0, 0, 0};
  si_run(g, CV_BOUND_COLOUR);
  si_run(g, CV_BOUND_REFLECTANCE);
  si_run(g, CV_BOUND_FOREGROUND);
  return 0;
}

static CtFloat si_clamp_unit(CtFloat c) {
  if (c > 1) return 1;
  if (!(c >= 0)) return 0;
  return c;
}

CtStatus si_shade_point(CtPrim prim, void *vertex, const CtPoint *eye, CtBoolean perspective) {
  si_shade_load_point(prim, vertex, eye, perspective);
  si_shade_run_material();
  CtShaderGlobals g = si_state->globals;
  g->Co = {si_clamp_unit(g->Co.red), si_clamp_unit(g->Co.green), si_clamp_unit(g->Co.blue)};
  return 0;
}

CtStatus si_shade_vertex(CtPrim prim, void *vertex) {
  if (!si_state) return 0;
  CtShaderGlobals g = si_state->globals;
  CtPoint eye = g->E;
  return si_shade_point(prim, vertex, &eye, si_state->view.perspective);
}

/* The floats of one property at parameter weights (wa, wb), formed as the
 * geometry module's two-vertex interpolation forms them. */
static void si_interp_floats(const unsigned char *a, const unsigned char *b, double wa, double wb,
                             unsigned char *out, CtInt32 offset, CtNat32 n, bool normalise) {
  const CtFloat *xa = (const CtFloat *)(a + offset), *xb = (const CtFloat *)(b + offset);
  CtFloat *o = (CtFloat *)(out + offset);
  for (CtNat32 f = 0; f < n; f++) {
    CtFloat acc = (CtFloat)((double)xa[f] * wa);
    o[f] = (CtFloat)((double)acc + (double)xb[f] * wb);
  }
  if (normalise) {
    double len = std::sqrt((double)o[0] * o[0] + (double)o[1] * o[1] + (double)o[2] * o[2]);
    if (len != 0)
      for (int k = 0; k < 3; k++) o[k] = (CtFloat)(o[k] / len);
  }
}

CtStatus si_shade_between(SiPolyLookup *l, CtVert a, CtVert b, CtFloat wa, CtFloat wb, CtFloat t,
                          CtVert scratch) {
  SiState *s = si_state;
  if (!s || !l->prim) return CV_STATUS_OK;
  CtShaderGlobals g = s->globals;
  const CtFloat den = wb - (wb - wa) * t;
  const CtFloat at = den != 0.0f ? t * wa / den : t;
  CtFloat w[2] = {1.0f - at, at};
  if (l->interp_own) {
    for (CtInt32 k = 0; k < l->own_count; k++)
      si_interp_floats((const unsigned char *)a, (const unsigned char *)b, w[0], w[1],
                       (unsigned char *)scratch, l->own[k].offset, (CtNat32)l->own[k].nfloats,
                       l->own[k].normalise);
  } else {
    CtVert v[2] = {a, b};
    pg_vertex_interpolate(l->prim, nullptr, 2, v, w, scratch);
  }
  if (!s->polygon_part_ok) {
    si_load_polygon_part(s, g);
    s->polygon_part_ok = l->polygon_part_kept;
    s->polygon_part_key = l->polygon_part_key;
  } else {
    si_load_normal(g); /* colour shaders turn it to face forward */
  }
  const CtPoint eye = g->E;
  si_load_vertex_part(s, g, (unsigned char *)scratch, &eye, s->view.perspective);
  si_shade_run_material();
  g->Co = {si_clamp_unit(g->Co.red), si_clamp_unit(g->Co.green), si_clamp_unit(g->Co.blue)};
  return CV_STATUS_OK;
}
