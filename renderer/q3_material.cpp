/* q3_material.cpp - finishing the kernel primitive made from a geometry:
 * its material (a material attribute's copy, else the kernel's default
 * material whose default shaders are replaced by the geometry's colours,
 * transparency and illumination), its transform, texture, sidedness and
 * shadow flags; then it joins the primitives of the pass.
 *
 * Only shaders that are still those of a fresh default material are
 * replaced: a material attribute's own shaders stay as they are.
 *
 * The pieces the view delivers for one decomposed geometry share the
 * material made for the first of them with equal inputs (and one default
 * material for the comparisons): between them nothing runs that could
 * change the material attribute's material or the kernel's default, so
 * the shared material is the one each piece would have had made for it.
 * The next geometry starts afresh. */
#include <cstdlib>
#include <cstring>

#include "q3_front.h"

/* Whether the material's shader of a class is the default material's:
 * the same shader, or one of the same class and name. */
static bool q3_is_default_shader(CtMaterial material, CtMaterial fresh, CtShaderClass cls) {
  CtShader a = CvMaterialGetShader(material, cls), b = CvMaterialGetShader(fresh, cls);
  if (a == b) return true;
  if (!a || !b) return false;
  CtShaderClass class_a = 0, class_b = 0;
  CtString name_a = nullptr, name_b = nullptr;
  if (CvShaderEnquire(a, &class_a, &name_a, nullptr, nullptr) != CV_STATUS_OK ||
      CvShaderEnquire(b, &class_b, &name_b, nullptr, nullptr) != CV_STATUS_OK)
    return false;
  return class_a == class_b && name_a && name_b && strcmp(name_a, name_b) == 0;
}

/* A shader of a class and name with its arguments, set on the material;
 * a shader that cannot be made leaves the material as it was. */
struct Q3Arg {
  const char *name;
  CtData value;
};

static void q3_set_shader(CtMaterial material, CtShaderClass cls, const char *name,
                          Q3Arg *args = nullptr, int count = 0) {
  CtShader shader = CvShaderCreate(cls, (CtString)name);
  if (!shader) return;
  for (int k = 0; k < count; k++) CvShaderSetArg(shader, (CtString)args[k].name, &args[k].value);
  CvMaterialSetShader(material, shader);
  /* The material holds its own reference. */
  CvShaderDestroy(shader);
}

static CtColour q3_colour(const TQ3ColorRGB &c) { return CtColour{c.r, c.g, c.b}; }

static bool q3_one_colour(CtNat32 count, const CtFloat *colours) {
  for (CtNat32 k = 1; k < count; k++)
    if (memcmp(colours + 3 * k, colours, 3 * sizeof(CtFloat)) != 0) return false;
  return count > 0;
}

/* Ends the sharing of the geometry before: its default material goes,
 * and its shared materials stay with the pass's list only. */
static void q3_scope_close(Q3MaterialState *materials) {
  if (materials->fresh) CvMaterialDestroy(materials->fresh);
  materials->fresh = nullptr;
  materials->shared_count = materials->shared_next = 0;
  materials->scope_open = CV_FALSE;
  materials->scope_view = nullptr;
}

/* Opens the sharing of the geometry the view is delivering, closing that
 * of another; a view that cannot tell its geometry shares nothing. */
static void q3_scope(Q3MaterialState *materials, TQ3ViewObject view) {
  TQ3Uns32 serial = 0;
  const bool known = view && Q3XView_GetGeometrySerial(view, &serial) == kQ3Success;
  if (known && materials->scope_open && materials->scope_view == view &&
      materials->scope_serial == serial)
    return;
  q3_scope_close(materials);
  if (!known) return;
  materials->scope_open = CV_TRUE;
  materials->scope_view = view;
  materials->scope_serial = serial;
}

/* The default material of the geometry, made on first use; null without
 * memory. */
static CtMaterial q3_fresh(Q3MaterialState *materials) {
  if (!materials->fresh) materials->fresh = CvMaterialCreate();
  return materials->fresh;
}

bool q3_vertex_colours_read(Q3RendererPrivate *record, TQ3ViewObject view, CtNat32 vertex_count,
                            const CtFloat *colours, TQ3AttributeSet set) {
  if (record->style_state->texture_shader || !q3_one_colour(vertex_count, colours)) return true;
  CtMaterial own = nullptr;
  if (set) Q3Corvane_BR_GetMaterial(set, &own);
  if (!own) return false;
  Q3MaterialState *materials = record->material_state;
  q3_scope(materials, view);
  CtMaterial fresh = q3_fresh(materials);
  return !fresh || !q3_is_default_shader(own, fresh, CV_SHADER_CLASS_COLOUR);
}

static void q3_colour_shader(CtMaterial material, CtNat32 count, const CtFloat *colours) {
  if (!q3_one_colour(count, colours)) {
    q3_set_shader(material, CV_SHADER_CLASS_COLOUR, "base");
    return;
  }
  Q3Arg colour = {"colour", {}};
  CtColour c = {colours[0], colours[1], colours[2]};
  CvDataSetColour(&colour.value, &c);
  q3_set_shader(material, CV_SHADER_CLASS_COLOUR, "plain", &colour, 1);
}

static void q3_transparency_shader(Q3RendererPrivate *record, CtMaterial material, CtMaterial fresh,
                                   TQ3AttributeSet set) {
  Q3MaterialState *materials = record->material_state;
  if (!(record->configure_flags & Q3_CONFIGURE_TRANSPARENCY)) {
    CtShader opaque = CvMaterialGetShader(fresh, CV_SHADER_CLASS_TRANSPARENCY);
    if (opaque) CvMaterialSetShader(material, opaque);
    materials->transparent = CV_TRUE;
    return;
  }
  if (!q3_is_default_shader(material, fresh, CV_SHADER_CLASS_TRANSPARENCY)) {
    materials->transparent = CV_TRUE;
    return;
  }
  const void *p =
      set ? Q3XAttributeSet_GetPointer(set, kQ3AttributeTypeTransparencyColor) : nullptr;
  if (!p) return;
  Q3Arg colour = {"colour", {}};
  CtColour c = q3_colour(*(const TQ3ColorRGB *)p);
  CvDataSetColour(&colour.value, &c);
  q3_set_shader(material, CV_SHADER_CLASS_TRANSPARENCY,
                record->transparency_affects_alpha ? "alpha_plain" : "plain", &colour, 1);
  materials->transparent = CV_TRUE;
}

static void q3_reflectance_shader(const Q3StyleState *style, CtMaterial material) {
  const Q3SurfaceValues &v = style->current;
  switch (style->illumination) {
  case Q3_ILLUMINATION_PHONG: {
    Q3Arg args[3] = {{"specular colour", {}}, {"exponent", {}}, {"ambient factor", {}}};
    CtColour specular = q3_colour(v.specular_colour);
    CvDataSetColour(&args[0].value, &specular);
    CvDataSetFloat(&args[1].value, v.specular_control);
    CvDataSetFloat(&args[2].value, v.ambient_coefficient);
    q3_set_shader(material, CV_SHADER_CLASS_REFLECTANCE, "phong", args, 3);
    break;
  }
  case Q3_ILLUMINATION_LAMBERT: {
    Q3Arg ambient = {"ambient factor", {}};
    CvDataSetFloat(&ambient.value, v.ambient_coefficient);
    q3_set_shader(material, CV_SHADER_CLASS_REFLECTANCE, "matte", &ambient, 1);
    break;
  }
  default: q3_set_shader(material, CV_SHADER_CLASS_REFLECTANCE, "constant"); break;
  }
}

/* The inputs of the primitive's material. */
static void q3_material_key(Q3RendererPrivate *record, CtNat32 vertex_count, const CtFloat *colours,
                            TQ3AttributeSet set, Q3MaterialKey *key) {
  const Q3StyleState *style = record->style_state;
  memset(key, 0, sizeof *key);
  if (set) Q3Corvane_BR_GetMaterial(set, &key->own);
  key->texture = style->texture_shader;
  key->transparency = (record->configure_flags & Q3_CONFIGURE_TRANSPARENCY ? 1u : 0u) |
                      (record->transparency_affects_alpha ? 2u : 0u);
  if (q3_one_colour(vertex_count, colours)) {
    key->one_colour = 1;
    memcpy(key->colour, colours, sizeof key->colour);
  }
  const void *p =
      set ? Q3XAttributeSet_GetPointer(set, kQ3AttributeTypeTransparencyColor) : nullptr;
  if (p) {
    const TQ3ColorRGB *c = (const TQ3ColorRGB *)p;
    key->has_transparency = 1;
    key->transparency_colour[0] = c->r;
    key->transparency_colour[1] = c->g;
    key->transparency_colour[2] = c->b;
  }
  const Q3SurfaceValues &v = style->current;
  key->illumination = style->illumination;
  key->specular_colour[0] = v.specular_colour.r;
  key->specular_colour[1] = v.specular_colour.g;
  key->specular_colour[2] = v.specular_colour.b;
  key->specular_control = v.specular_control;
  key->ambient_coefficient = v.ambient_coefficient;
}

/* Adds a material to the pass's list; false without memory. */
static bool q3_material_made(Q3MaterialState *materials, CtMaterial material) {
  if (materials->made_count == materials->made_capacity) {
    CtNat32 capacity = materials->made_capacity ? 2 * materials->made_capacity : 64;
    CtMaterial *grown = (CtMaterial *)realloc(materials->made, capacity * sizeof *grown);
    if (!grown) return false;
    materials->made = grown;
    materials->made_capacity = capacity;
  }
  materials->made[materials->made_count++] = material;
  return true;
}

/* A new material for the inputs, on the pass's list; null when it cannot
 * be made. */
static CtMaterial q3_make_material(Q3RendererPrivate *record, CtNat32 vertex_count,
                                   const CtFloat *colours, TQ3AttributeSet set, CtMaterial own) {
  Q3MaterialState *materials = record->material_state;
  CtMaterial fresh = q3_fresh(materials);
  if (!fresh) return nullptr;
  CtMaterial material = own ? CvMaterialCopy(own) : CvMaterialCreate();
  if (!material) return nullptr;
  if (!q3_material_made(materials, material)) {
    CvMaterialDestroy(material);
    return nullptr;
  }
  Q3StyleState *style = record->style_state;
  if (q3_is_default_shader(material, fresh, CV_SHADER_CLASS_COLOUR))
    q3_colour_shader(material, vertex_count, colours);
  q3_transparency_shader(record, material, fresh, set);
  if (q3_is_default_shader(material, fresh, CV_SHADER_CLASS_REFLECTANCE))
    q3_reflectance_shader(style, material);
  if (style->texture_shader) q3_apply_texture(materials, style->texture_shader, material);
  return material;
}

/* The material of a primitive of the geometry being delivered: one made
 * for equal inputs before within the geometry, else a new one. */
static CtMaterial q3_material_for(Q3RendererPrivate *record, TQ3ViewObject view,
                                  CtNat32 vertex_count, const CtFloat *colours,
                                  TQ3AttributeSet set) {
  Q3MaterialState *materials = record->material_state;
  q3_scope(materials, view);
  Q3MaterialKey key;
  q3_material_key(record, vertex_count, colours, set, &key);
  if (materials->scope_open)
    for (CtNat32 k = 0; k < materials->shared_count; k++) {
      const Q3SharedMaterial &entry = materials->shared[k];
      if (memcmp(&entry.key, &key, sizeof key) != 0) continue;
      if (entry.transparent) materials->transparent = CV_TRUE;
      return entry.material;
    }
  const CtBoolean was_transparent = materials->transparent;
  materials->transparent = CV_FALSE;
  CtMaterial material = q3_make_material(record, vertex_count, colours, set, key.own);
  const CtBoolean transparent = materials->transparent;
  materials->transparent = was_transparent || transparent;
  if (!material) return nullptr;
  if (materials->scope_open) {
    Q3SharedMaterial &entry = materials->shared[materials->shared_next];
    memcpy(&entry.key, &key, sizeof key);
    entry.material = material;
    entry.transparent = transparent;
    materials->shared_next = (materials->shared_next + 1) % Q3_SHARED_MATERIALS;
    if (materials->shared_count < Q3_SHARED_MATERIALS) materials->shared_count++;
  } else {
    /* Nothing shares it: its default material goes now. */
    q3_scope_close(materials);
  }
  return material;
}

TQ3Status q3_finish_primitive(Q3RendererPrivate *record, TQ3ViewObject view, CtPrim prim,
                              CtNat32 vertex_count, const CtFloat *colours, TQ3AttributeSet set) {
  if (!prim) return kQ3Success;
  Q3StyleState *style = record->style_state;
  CtMaterial material = q3_material_for(record, view, vertex_count, colours, set);
  if (!material) {
    CvPrimitiveDestroy(prim);
    return kQ3Failure;
  }
  CvPrimitiveSetMaterial(prim, material);
  if (style->transform) CvPrimitiveSetTransform(prim, style->transform);
  /* Two-sided unless the back faces are to be removed. A flag the new
   * primitive already has as wanted is not set again. */
  const CtPrimFlag flags = CvPrimitiveGetFlags(prim);
  const bool sided = style->backfacing != kQ3BackfacingStyleRemove;
  const bool receives = style->receive_shadows == kQ3True;
  const bool casts = style->cast_shadows == kQ3True;
  if (((flags & CV_PRIM_FLAG_SIDED) != 0) != sided) CvPrimitiveSetSidedness(prim, sided);
  if (((flags & CV_PRIM_FLAG_NO_SHADOW_RECEIVE) == 0) != receives)
    CvPrimitiveSetShadowReceive(prim, receives);
  if (((flags & CV_PRIM_FLAG_NO_SHADOW_CAST) == 0) != casts) CvPrimitiveSetShadowCast(prim, casts);
  CtPref node = CvPrimitiveReferenceCreate(prim);
  if (!node) {
    /* The material stays on the pass's list. */
    CvPrimitiveDestroy(prim);
    return kQ3Failure;
  }
  Q3MaterialState *materials = record->material_state;
  materials->primitives = CvPrimitiveReferenceAppend(materials->primitives, node);
  return kQ3Success;
}

void q3_material_release(Q3MaterialState *materials) {
  CtPref list = materials->primitives;
  materials->primitives = nullptr;
  materials->transparent = CV_FALSE;
  CvPrimitiveListSet(nullptr);
  q3_scope_close(materials);
  /* Every primitive goes before the materials, the pass's own, so that
   * nothing holds a material when it is destroyed; a primitive lets its
   * transform go itself. The list goes whole, with its primitives, in one
   * call. */
  CvPrimitiveReferenceDestroy(list, CV_TRUE);
  for (CtNat32 k = 0; k < materials->made_count; k++) CvMaterialDestroy(materials->made[k]);
  free(materials->made);
  materials->made = nullptr;
  materials->made_count = materials->made_capacity = 0;
  q3_texture_cache_release(materials);
}
