/* si_pipe.cpp - the shading pipeline: bind a polygon (and through it its
 * primitive's material and texture space), load a point into the shading
 * globals, run the material's shaders in their fixed order, clamp.
 *
 * Everything per point works through what the bind prepared: vertex
 * property offsets, evaluate functions and instance data. The order is
 * texture space, displacement, transparency, then colour, reflectance
 * and foreground; the alpha after transparency decides whether the last
 * three run at all. */
#include <cmath>

#include "si_bind.h"
#include "si_internal.h"

static const CtProp si_vertex_props[8] = {
    CV_PROP_VERT_WORLD,    CV_PROP_VERT_COLOUR,           CV_PROP_VERT_TRANSPARENCY,
    CV_PROP_VERT_NORMAL,   CV_PROP_VERT_TEXCOORDS,        CV_PROP_VERT_PARAMETRICCOORDS,
    CV_PROP_VERT_PARAMETRICCHANGE, CV_PROP_VERT_PARAMETRICDERIVS};

void si_shade_set_view(const SiViewInfo *view) {
  if (!si_state || !view) return;
  si_state->view = *view;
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
  if (CvPrimitiveGetProperty(prim, prop, &d) != 0 || !d.value.ptr) return nullptr;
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
  if (m) CvMaterialReset(m);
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
  CtShader texspace = nullptr;
  CtInt32 known = 0;
  return si_bind_material_of(prim, CvPrimitiveGetMaterial(prim), &texspace, &known);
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
  if (poly && CvPolygonGetProperty(prim, poly, CV_PROP_POLY_PLANE, &d) == 0 && d.value.ptr)
    for (int k = 0; k < 4; k++) out->plane[k] = ((const CtFloat *)d.value.ptr)[k];
  out->material = CvPrimitiveGetMaterial(prim);
}

CtStatus si_shade_bind_lookup(SiPolyLookup *l) {
  if (!l->prim || !si_state) return 0;
  SiState *s = si_state;
  CtShaderGlobals g = s->globals;
  for (int k = 0; k < 8; k++) g->vertex_offset[k] = l->vertex_offset[k];
  g->transform = l->transform;
  g->double_sided = (l->flags & CV_PRIM_FLAG_SIDED) ? 1 : 0;
  g->receives_shadows = (l->flags & CV_PRIM_FLAG_NO_SHADOW_RECEIVE) ? 0 : 1;
  g->prim = l->prim;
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
  return si_bind_material_of(l->prim, l->material, &l->texture_space, &l->texture_space_known);
}

CtStatus si_shade_bind_polygon(CtPrim prim, CtPoly poly) {
  if (!prim || !si_state) return 0;
  SiPolyLookup lookup;
  si_shade_lookup_polygon(prim, poly, &lookup);
  return si_shade_bind_lookup(&lookup);
}

CtStatus si_shade_load_point(CtPrim, void *vertex, const CtPoint *eye, CtBoolean perspective) {
  SiState *s = si_state;
  CtShaderGlobals g = s->globals;
  const CtInt32 *off = g->vertex_offset;
  unsigned char *v = (unsigned char *)vertex;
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
  if (off[CV_VOFF_NORMAL] < 0) {
    g->N_storage = g->Ng;
  } else {
    const CtVector *n = (const CtVector *)(v + off[CV_VOFF_NORMAL]);
    g->N_storage = g->reverse ? CtVector{-n->x, -n->y, -n->z} : *n;
  }
  g->N = &g->N_storage;
  if (off[CV_VOFF_TEXCOORDS] >= 0) {
    const CtFloat *st = (const CtFloat *)(v + off[CV_VOFF_TEXCOORDS]);
    g->s = st[0];
    g->t = st[1];
    g->ds = g->dt = 0;
  } else {
    g->s = g->P->x;
    g->t = -g->P->y;
    g->ds = g->dt = 1;
  }
  /* Copies, not the module's vectors: a texture space writes through these
   * slots and the object transform maps them in place. */
  g->dPds_storage = s->axis_x;
  g->dPdt_storage = s->axis_minus_y;
  g->dPds = &g->dPds_storage;
  g->dPdt = &g->dPdt_storage;
  if (off[CV_VOFF_PARAMCOORDS] >= 0) {
    const CtFloat *uv = (const CtFloat *)(v + off[CV_VOFF_PARAMCOORDS]);
    g->u = uv[0];
    g->v = uv[1];
  } else {
    g->u = g->v = 0;
  }
  if (off[CV_VOFF_PARAMCHANGE] >= 0) {
    const CtFloat *d = (const CtFloat *)(v + off[CV_VOFF_PARAMCHANGE]);
    g->du = d[0];
    g->dv = d[1];
  } else {
    g->du = g->dv = 1;
  }
  if (off[CV_VOFF_PARAMDERIVS] >= 0) {
    CtVector *d = (CtVector *)(v + off[CV_VOFF_PARAMDERIVS]);
    g->dPdu = &d[0];
    g->dPdv = &d[1];
  } else {
    g->dPdu = &s->axis_x;
    g->dPdv = &s->axis_y;
  }
  return 0;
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
