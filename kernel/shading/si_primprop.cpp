/* si_primprop.cpp - the two primitive properties of the shading module:
 * the material and the texture-space shader of a primitive, and the baking
 * of shading into vertex colours.
 *
 * A primitive holds both in the handle records (ss_handle.h): every
 * primitive naming a material or shader counts as one holder of it, from
 * its create, copy or set to its destroy or next set, so that destroying
 * the material or shader empties the primitive's link (it reads the
 * default from then on) and is refused while a frame is drawn. A
 * primitive that never got one reads the default material (created on
 * first use). Setting on a group sets every member, recursively. */
#include <cstdio>

#include "si_internal.h"
#include "core/pg_services.h"
#include "core/ss_data.h"
#include "core/ss_handle.h"
#include "interp/ss_journ.h"

static CtProp si_prop_material = 0;
static CtProp si_prop_texspace = 0;

/* The primitive's own slot of a property, or null when its layout lacks
 * it. */
static void **si_link(CtPrim prim, CtProp prop) { return (void **)pg_prim_slot(prim, prop); }

static CtStatus si_material_create(CtPrim prim) {
  if (void **slot = si_link(prim, CV_PROP_PRIM_MATERIAL)) {
    *slot = si_default_material();
    ss_handle_hold_by(prim, *slot);
  }
  return 0;
}

static CtStatus si_link_destroy(CtPrim prim, CtProp prop) {
  if (void **slot = si_link(prim, prop)) {
    ss_handle_release_by(prim, *slot);
    *slot = nullptr;
  }
  return 0;
}

static CtStatus si_link_copy(CtPrim source, CtPrim destination, CtProp prop) {
  void **from = si_link(source, prop), **to = si_link(destination, prop);
  if (!to) return 0;
  *to = from ? *from : nullptr;
  ss_handle_hold_by(destination, *to);
  return 0;
}

static CtStatus si_material_destroy(CtPrim prim) {
  return si_link_destroy(prim, CV_PROP_PRIM_MATERIAL);
}
static CtStatus si_material_copy(CtPrim source, CtPrim destination) {
  return si_link_copy(source, destination, CV_PROP_PRIM_MATERIAL);
}
static CtStatus si_texspace_destroy(CtPrim prim) {
  return si_link_destroy(prim, CV_PROP_PRIM_TEXSPACE);
}
static CtStatus si_texspace_copy(CtPrim source, CtPrim destination) {
  return si_link_copy(source, destination, CV_PROP_PRIM_TEXSPACE);
}

/* A material or shader destroyed while primitives name it: each link to it
 * reads the default from then on (nothing, when the default itself dies). */
static CtNat32 si_prim_drop(void *holder, const void *dying) {
  CtPrim prim = (CtPrim)holder;
  CtNat32 dropped = 0;
  const struct {
    CtProp prop;
    void *deflt;
  } links[] = {{CV_PROP_PRIM_MATERIAL, si_state ? si_state->default_material : nullptr},
               {CV_PROP_PRIM_TEXSPACE, si_state ? si_state->default_texture_space : nullptr}};
  for (const auto &link : links) {
    void **slot = si_link(prim, link.prop);
    if (!slot || *slot != dying) continue;
    *slot = link.deflt != dying ? link.deflt : nullptr;
    ss_handle_hold_by(prim, *slot);
    dropped++;
  }
  return dropped;
}

static CtStatus si_material_default(CtPrim, CtData *out) {
  si_default_material();
  CvDataSetGenericPtr(out, &si_state->default_material);
  return 0;
}

static CtStatus si_texspace_create(CtPrim prim) {
  if (void **slot = si_link(prim, CV_PROP_PRIM_TEXSPACE)) {
    *slot = si_state->default_texture_space;
    ss_handle_hold_by(prim, *slot);
  }
  return 0;
}

static CtStatus si_texspace_default(CtPrim, CtData *out) {
  CvDataSetGenericPtr(out, &si_state->default_texture_space);
  return 0;
}

static CtProp si_declare(const char *word, CtProp id, CtFunction create, CtFunction deflt,
                         CtFunction destroy, CtFunction copy) {
  CtString name = nullptr;
  if (CvPropertyEnquire(id, &name, nullptr, nullptr, nullptr) != 0 || !name) {
    char text[64];
    snprintf(text, sizeof text, "cvshader:%s:%u", word, (unsigned)id);
    if (CvPrimitiveDeclareProperty(text, CV_TYPE_POINTER, 1) != id) return 0;
  }
  CvPropertySetCallBack(id, CV_PROP_CALL_PRIM_CREATE, create);
  CvPropertySetCallBack(id, CV_PROP_CALL_PRIM_DEFAULT, deflt);
  CvPropertySetCallBack(id, CV_PROP_CALL_PRIM_DESTROY, destroy);
  CvPropertySetCallBack(id, CV_PROP_CALL_PRIM_COPY, copy);
  return id;
}

/* Without the geometry module there is nothing to declare; the properties
 * are declared once the geometry module runs before this one. */
CtStatus si_material_props_init(void) {
  if (CvModuleIsInitialised(CV_MODULE_GEOMETRY, CV_FALSE) != 0) return 0;
  ss_handle_holder(SS_KIND_PRIM, si_prim_drop);
  si_prop_material = si_declare("material", CV_PROP_PRIM_MATERIAL, (CtFunction)si_material_create,
                                (CtFunction)si_material_default, (CtFunction)si_material_destroy,
                                (CtFunction)si_material_copy);
  si_prop_texspace = si_declare("texspace", CV_PROP_PRIM_TEXSPACE, (CtFunction)si_texspace_create,
                                (CtFunction)si_texspace_default, (CtFunction)si_texspace_destroy,
                                (CtFunction)si_texspace_copy);
  return 0;
}

static CtStatus si_prim_set(CtPrim prim, CtProp prop, void *value) {
  if (!prim) return 0;
  if ((CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK) == CV_PRIM_TYPE_GROUP) {
    CtData d;
    CvDataSetNull(&d);
    if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_PREFS, &d) != 0 || !d.value.ptr) return 0;
    CtPref list = *(CtPref *)d.value.ptr;
    if (!list) return 0;
    CtPref r = list;
    do {
      r = r->next;
      CtStatus s = si_prim_set((CtPrim)r->item, prop, value);
      if (s) return s;
    } while (r != list);
    return 0;
  }
  CtData d;
  CvDataSetGenericPtr(&d, &value);
  return pg_prim_set_property(prim, prop, &d);
}

static void *si_prim_get(CtPrim prim, CtProp prop) {
  if (!prim) return nullptr;
  CtData d;
  CvDataSetNull(&d);
  if (pg_prim_get_property(prim, prop, &d) != 0 || !d.value.ptr) return nullptr;
  return *(void **)d.value.ptr;
}

SS_JOURNALLED(CtStatus, CvPrimitiveSetMaterial, (CtPrim prim, CtMaterial m), prim, m) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetMaterial") ||
      ss_handle_check(m, SS_KIND_MATERIAL, "CvPrimitiveSetMaterial"))
    return CV_STATUS_WARNING_ARGUMENT;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveSetMaterial")) return s;
  return si_prim_set_material(prim, m);
}

CtStatus si_prim_set_material(CtPrim prim, CtMaterial m) {
  return si_prim_set(prim, CV_PROP_PRIM_MATERIAL, m);
}

CtMaterial CvPrimitiveGetMaterial(CtPrim prim) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveGetMaterial")) return nullptr;
  return si_prim_material(prim);
}

/* Unchecked: the renderers ask for every span. */
CtMaterial si_prim_material(CtPrim prim) {
  return (CtMaterial)si_prim_get(prim, CV_PROP_PRIM_MATERIAL);
}

SS_JOURNALLED(CtStatus, CvPrimitiveSetTextureSpace, (CtPrim prim, CtShader shader), prim, shader) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetTextureSpace") ||
      ss_handle_check(shader, SS_KIND_SHADER, "CvPrimitiveSetTextureSpace"))
    return CV_STATUS_WARNING_ARGUMENT;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveSetTextureSpace")) return s;
  return si_prim_set_texture_space(prim, shader);
}

CtStatus si_prim_set_texture_space(CtPrim prim, CtShader shader) {
  return si_prim_set(prim, CV_PROP_PRIM_TEXSPACE, shader);
}

CtShader CvPrimitiveGetTextureSpace(CtPrim prim) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveGetTextureSpace")) return nullptr;
  return si_prim_texture_space(prim);
}

CtShader si_prim_texture_space(CtPrim prim) {
  return (CtShader)si_prim_get(prim, CV_PROP_PRIM_TEXSPACE);
}

/* Shades every vertex of the scene, stores Co x scale as the vertex colour
 * and gives every primitive the new "base" / "constant" material. Each
 * primitive first gets a colour in its vertex layout (so that its vertex
 * blocks do not move while they are visited) and its first polygon is
 * bound, so that a vertex is shaded with its own primitive's material and
 * vertex offsets; the light bindings are the current ones. Inside a frame
 * it changes nothing when a ring holds any of the scene's primitives (485).
 * Journalled as
 * one call: its vertices and contents have no names in a replay, which
 * shades them again. */
SS_JOURNALLED(CtMaterial, CvApplyVertexShading, (CtDouble scale), scale) {
  if (!si_state || ss_finite("CvApplyVertexShading", {scale})) return nullptr;
  CtPref scene = CvPrimitiveListGet();
  if (!scene) return nullptr;
  CtPref r = scene;
  do {
    r = r->next;
    if (pg_frame_guard((CtPrim)r->item, "CvApplyVertexShading")) return nullptr;
  } while (r != scene);
  CtMaterial m = CvMaterialCreate();
  if (!m) return nullptr;
  CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_COLOUR, "base");
  CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "constant");
  CtShaderGlobals g = si_state->globals;
  do {
    r = r->next;
    CtPrim prim = (CtPrim)r->item;
    CtProp colour = CV_PROP_VERT_COLOUR;
    CtContents contents = CvContentsUnion(CvPrimitiveGetContents(prim), 1, &colour);
    if (contents && contents != CvPrimitiveGetContents(prim)) pg_set_contents(prim, contents);
    CtData d;
    CvDataSetNull(&d);
    if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d) == 0 && d.value.ptr &&
        *(CtPoly *)d.value.ptr)
      si_shade_bind_polygon(prim, *(CtPoly *)d.value.ptr);
    CvDataSetNull(&d);
    CtVert first = nullptr;
    if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_VERTS, &d) == 0 && d.value.ptr)
      first = *(CtVert *)d.value.ptr;
    for (CtVert v = first; v;) {
      si_shade_vertex(prim, v);
      CtColour c = {(CtFloat)(g->Co.red * scale), (CtFloat)(g->Co.green * scale),
                    (CtFloat)(g->Co.blue * scale)};
      CtData value;
      CvDataSetGenericPtr(&value, &c);
      pg_vertex_set_property(prim, v, CV_PROP_VERT_COLOUR, &value);
      CvDataSetNull(&d);
      if (CvVertexGetProperty(prim, v, CV_PROP_VERT_NEXT, &d) != 0 || !d.value.ptr) break;
      v = *(CtVert *)d.value.ptr;
      if (v == first) break;
    }
    si_prim_set_material(prim, m);
  } while (r != scene);
  return m;
}
