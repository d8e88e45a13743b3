/* q3_material.cpp - finishing the kernel primitive made from a geometry:
 * its material (a material attribute's copy, else the kernel's default
 * material whose default shaders are replaced by the geometry's colours,
 * transparency and illumination), its transform, texture, sidedness and
 * shadow flags; then it joins the primitives of the pass.
 *
 * Only shaders that are still those of a fresh default material are
 * replaced: a material attribute's own shaders stay as they are. */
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

bool q3_vertex_colours_read(Q3RendererPrivate *record, CtNat32 vertex_count, const CtFloat *colours,
                            TQ3AttributeSet set) {
  if (record->style_state->texture_shader || !q3_one_colour(vertex_count, colours)) return true;
  CtMaterial own = nullptr;
  if (set) Q3Corvane_BR_GetMaterial(set, &own);
  if (!own) return false;
  CtMaterial fresh = CvMaterialCreate();
  bool read = !fresh || !q3_is_default_shader(own, fresh, CV_SHADER_CLASS_COLOUR);
  if (fresh) CvMaterialDestroy(fresh);
  return read;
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

TQ3Status q3_finish_primitive(Q3RendererPrivate *record, CtPrim prim, CtNat32 vertex_count,
                              const CtFloat *colours, TQ3AttributeSet set) {
  if (!prim) return kQ3Success;
  Q3StyleState *style = record->style_state;
  CtMaterial own = nullptr;
  if (set) Q3Corvane_BR_GetMaterial(set, &own);
  CtMaterial material = own ? CvMaterialCopy(own) : CvMaterialCreate();
  CtMaterial fresh = CvMaterialCreate();
  if (!material || !fresh) {
    if (material) CvMaterialDestroy(material);
    if (fresh) CvMaterialDestroy(fresh);
    CvPrimitiveDestroy(prim);
    return kQ3Failure;
  }
  if (q3_is_default_shader(material, fresh, CV_SHADER_CLASS_COLOUR))
    q3_colour_shader(material, vertex_count, colours);
  q3_transparency_shader(record, material, fresh, set);
  if (q3_is_default_shader(material, fresh, CV_SHADER_CLASS_REFLECTANCE))
    q3_reflectance_shader(style, material);
  CvMaterialDestroy(fresh);
  if (style->texture_shader)
    q3_apply_texture(record->material_state, style->texture_shader, material);
  CvPrimitiveSetMaterial(prim, material);
  if (style->transform) CvPrimitiveSetTransform(prim, style->transform);
  /* Two-sided unless the back faces are to be removed. */
  CvPrimitiveSetSidedness(prim, style->backfacing != kQ3BackfacingStyleRemove);
  CvPrimitiveSetShadowReceive(prim, style->receive_shadows == kQ3True);
  CvPrimitiveSetShadowCast(prim, style->cast_shadows == kQ3True);
  CtPref node = CvPrimitiveReferenceCreate(prim);
  if (!node) {
    CvPrimitiveDestroy(prim);
    CvMaterialDestroy(material);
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
  /* Each primitive goes before its material, the pass's own, so that
   * nothing holds the material when it is destroyed; a primitive lets its
   * transform go itself. */
  while (list) {
    CtPref node = nullptr;
    list = CvPrimitiveReferenceRemove(list, &node);
    if (!node) break;
    CtPrim prim = CvPrimitiveReferenceGetPrim(node);
    CtMaterial material = prim ? CvPrimitiveGetMaterial(prim) : nullptr;
    CvPrimitiveReferenceDestroy(node, CV_TRUE);
    if (material) CvMaterialDestroy(material);
  }
  q3_texture_cache_release(materials);
}
