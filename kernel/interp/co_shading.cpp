/* co_shading.cpp - the old API's shader objects (texture spaces, lights,
 * backgrounds, foregrounds), states and their components, environments
 * and refinements.
 *
 * Argument listings come from one cache record per shader prototype: the
 * names as the shader module answers them, a type code, a value address
 * and a value per argument. A light's "radiance" is read under "unshot"
 * and its "radiant intensity" under "power". */
#include <string.h>

#include "co_vars.h"
#include "core/mm_alloc.h"
#include "core/ss_handle.h"
#include "image/id_image.h"
#include "shading/si_internal.h"

namespace {

// These codes are what callers receive in the types array, so the numbers are part of the old
// interface and must stay. Vectors and points share 8, and types without a case of their own, such
// as the integers and doubles, are reported as 1.
CtInt32 arg_type(CtDataType tag) {
  switch (tag) {
  case CV_TYPE_FLOAT: return 3;
  case CV_TYPE_ENUM: return 5;
  case CV_TYPE_BOOLEAN: return 6;
  case CV_TYPE_COLOUR: return 7;
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT: return 8;
  case CV_TYPE_STRING: return 10;
  case CV_TYPE_POINTER: return 11;
  default: return 1;
  }
}

// Finds a record by the text of its prototype name. co_state->caches is the last node of a ring,
// so the search starts at its next and gives up after the last. co_state must not be null;
// cache_of tests it.
CoArgCache *cache_find(CtString prototype) {
  CoArgCache *last = co_state->caches;
  if (!last) return nullptr;
  for (CoArgCache *c = last->next;; c = c->next) {
    if (c->prototype && !strcmp(c->prototype, prototype)) return c;
    if (c == last) return nullptr;
  }
}

// Frees the three arrays made in cache_of and the record. The prototype and name pointers were
// taken over from the shader module and are left alone. A half-built record can be passed too,
// since it was allocated zeroed.
void cache_free(CoArgCache *c) {
  mm_free(c->types);
  mm_free(c->addresses);
  mm_free(c->values);
  mm_free(c);
}

// Returns the record of the shader's prototype, making it at first use. It is kept until
// co_caches_free, and shaders of the same prototype share it.
CoArgCache *cache_of(CtShader shader) {
  CtShaderClass cls = 0;
  CtString prototype = nullptr;
  CtNat32 count = 0;
  CtString *names = nullptr;
  if (!co_state || CvShaderEnquire(shader, &cls, &prototype, &count, &names) || !prototype)
    return nullptr;
  if (CoArgCache *c = cache_find(prototype)) return c;
  CoArgCache *c = (CoArgCache *)mm_alloc_zeroed(sizeof *c);
  if (!c) return nullptr;
  c->cls = cls;
  c->prototype = prototype;
  c->count = (CtInt32)count;
  c->names = names;
  // A shader without arguments still gets arrays of one element, so that a null pointer below can
  // only mean a failed allocation.
  const size_t n = count ? count : 1;
  c->types = (CtInt32 *)mm_alloc_zeroed(n * sizeof(CtInt32));
  c->addresses = (void **)mm_alloc_zeroed(n * sizeof(void *));
  c->values = (CtData *)mm_alloc_zeroed(n * sizeof(CtData));
  if (!c->types || !c->addresses || !c->values) {
    cache_free(c);
    return nullptr;
  }
  // A reference to the field in co_state, so the assignment further down moves the ring's end
  // there and not just a local copy.
  CoArgCache *&last = co_state->caches;
  // The new record goes in after the last and becomes the last. With A and B in the ring, C takes
  // over B's link to A and B then links to C. The first record links to itself.
  if (last) {
    c->next = last->next;
    last->next = c;
  } else {
    c->next = c;
  }
  last = c;
  return c;
}

// Applies to the lookup alone: get_args still lists "radiance" to the caller, and set_arg uses the
// name as given.
CtString read_name(const CoArgCache *c, CtString name) {
  if (c->cls != CV_SHADER_CLASS_LIGHT) return name;
  if (!strcmp(name, "radiance")) return "unshot";
  if (!strcmp(name, "radiant intensity")) return "power";
  return name;
}

// Reads the shader's current arguments into its prototype's record and hands out that record's
// arrays. They belong to the cache, and the next listing of a shader with the same prototype
// overwrites them, so callers must copy what they want to keep.
CtStatus get_args(CtShader shader, CtString *prototype, CtInt32 *count, CtString **names,
                  CtInt32 **types, void ***values) {
  if (prototype) *prototype = nullptr;
  if (count) *count = 0;
  if (names) *names = nullptr;
  if (types) *types = nullptr;
  if (values) *values = nullptr;
  CoArgCache *c = shader ? cache_of(shader) : nullptr;
  if (!c) return CV_STATUS_ERROR_ARGUMENT;
  for (CtInt32 k = 0; k < c->count; k++) {
    CtData &v = c->values[k];
    // The record may still hold a value from another shader, and the status of the read is not
    // tested, so the old value is wiped first.
    CvDataSetNull(&v);
    CvShaderGetArg(shader, read_name(c, c->names[k]), &v);
    c->types[k] = arg_type(v.type);
    // The address points at the value inside the record, so it stays the same from call to call
    // while the contents change.
    c->addresses[k] = &v.value;
  }
  if (prototype) *prototype = c->prototype;
  if (count) *count = c->count;
  if (names) *names = c->names;
  if (types) *types = c->types;
  if (values) *values = c->addresses;
  return 0;
}

// The caller's value carries no type, so the argument is first read to learn its type, then
// overwritten in d and written back. The value must point to data of exactly that type; nothing is
// converted.
CtStatus set_arg(CtShader shader, CtString name, const void *value) {
  if (!shader || !name || !value) return CV_STATUS_ERROR_ARGUMENT;
  CtData d;
  CvDataSetNull(&d);
  CtStatus status = CvShaderGetArg(shader, name, &d);
  // A status without the failure bits does not stop the change.
  if (status & CV_STATUS_FAILED) return status;
  switch (d.type) {
  case CV_TYPE_INT32:
  case CV_TYPE_NAT32:
  case CV_TYPE_FLOAT:
  case CV_TYPE_ENUM:
  // These types are all four bytes wide, so one bitwise copy serves them, floats included.
  case CV_TYPE_BOOLEAN: memcpy(&d.value.n32, value, 4); break;
  case CV_TYPE_DOUBLE: memcpy(&d.value.f64, value, 8); break;
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT: memcpy(d.value.floats, value, 3 * sizeof(CtFloat)); break;
  case CV_TYPE_STRING:
  // Here value is itself the string or pointer and not the address of one. get_args differs: its
  // addresses lead to the place where the pointer is held.
  case CV_TYPE_POINTER: d.value.ptr = (CtPointer)value; break;
  // With a type not handled above, d still holds what was read, so the argument is set to the
  // value it already had.
  default: break;
  }
  return CvShaderSetArg(shader, name, &d);
}

// n and list start empty, so the outputs are defined even when the query fails.
CtStatus type_list(CtShaderClass cls, CtInt32 *count, CtString **names) {
  CtNat32 n = 0;
  CtString *list = nullptr;
  CtStatus status = CvShaderGetPrototypes(cls, &n, &list);
  if (count) *count = (CtInt32)n;
  if (names) *names = list;
  return status;
}

void copy_colour(CtFloat out[3], const CtColour &c) {
  out[0] = c.red, out[1] = c.green, out[2] = c.blue;
}

} // namespace

void co_caches_free(CoState *s) {
  CoArgCache *last = s->caches;
  if (!last) return;
  CoArgCache *c = last->next;
  // Cuts the ring open after the last record. Without this the walk would never meet null and
  // would come round to records already freed.
  last->next = nullptr;
  while (c) {
    CoArgCache *next = c->next;
    cache_free(c);
    c = next;
  }
  s->caches = nullptr;
}

/* ---- Shader objects ---- */

#define CO_SHADER_KIND(Kind, cls)                                                        \
  CtStatus CvGet##Kind##TypeList(CtInt32 *count, CtString **names) {                     \
    return type_list(cls, count, names);                                                 \
  }                                                                                      \
  CtShader CvCreate##Kind(CtString prototype) { return CvShaderCreate(cls, prototype); } \
  CtShader CvCopy##Kind(CtShader shader) { return CvShaderCopy(shader); }                \
  CtStatus CvGet##Kind##Args(CtShader shader, CtString *prototype, CtInt32 *count,       \
                             CtString **names, CtInt32 **types, void ***values) {        \
    return get_args(shader, prototype, count, names, types, values);                     \
  }                                                                                      \
  CtStatus CvSet##Kind##Arg(CtShader shader, CtString name, const void *value) {         \
    return set_arg(shader, name, value);                                                 \
  }
// Each use defines one kind's type list, create, copy, listing and set functions. The delete
// functions are written out below because each kind has its own slot or list to leave first.
CO_SHADER_KIND(TextureSpace, CV_SHADER_CLASS_TEXTURE_SPACE)
CO_SHADER_KIND(Light, CV_SHADER_CLASS_LIGHT)
CO_SHADER_KIND(Background, CV_SHADER_CLASS_BACKGROUND)
CO_SHADER_KIND(Foreground, CV_SHADER_CLASS_FOREGROUND)
#undef CO_SHADER_KIND

CtStatus CvDeleteTextureSpace(CtShader shader) { return CvShaderDestroy(shader); }

/* The background and foreground slots hold their shader without a
 * reference: a shader whose last reference goes leaves its slot first. */
CtStatus CvDeleteBackground(CtShader shader) {
  if (CtStatus s = ss_handle_check(shader, SS_KIND_SHADER, "CvDeleteBackground")) return s;
  // With more than one reference the shader outlives this call, so it stays in the slot. The
  // handle check above has to come first because the count is read from the shader itself.
  if (shader && shader->references <= 1 && CvBackgroundGet() == shader) CvBackgroundSet(nullptr);
  return CvShaderDestroy(shader);
}

CtStatus CvDeleteForeground(CtShader shader) {
  if (CtStatus s = ss_handle_check(shader, SS_KIND_SHADER, "CvDeleteForeground")) return s;
  if (shader && shader->references <= 1 && CvForegroundGet() == shader) CvForegroundSet(nullptr);
  return CvShaderDestroy(shader);
}

/* Likewise a light leaves the light list. */
CtStatus CvDeleteLight(CtShader light) {
  CoState *s = co_state;
  if (s && light && s->light_list && light->references <= 1) {
    // As in CvDeletePrimitive, the comparison precedes the drop, which may change s->light_list,
    // and the kernel's list is touched only if it was this layer's. A light with further
    // references stays listed.
    const bool current = CvLightListGet() == s->light_list;
    s->light_list = co_ring_drop(s->light_list, light);
    if (current) CvLightListSet(s->light_list);
  }
  return CvShaderDestroy(light);
}

// Resets the light and reports its colour multiplied by its intensity: colour (1, 0.5, 0) at
// intensity 2 gives (2, 1, 0). An argument that is absent or of another type makes the result
// black.
CtStatus CvResetLight(CtShader light, CtFloat colour[3]) {
  if (!light) return CV_STATUS_ERROR_ARGUMENT;
  // The reset runs on a pushed set of shader globals, so the caller's set is back in place after
  // the pop. c and i are locals and can be read after it.
  si_globals_push();
  CtStatus status = CvShaderReset(light);
  CtData c, i;
  CvDataSetNull(&c);
  CvDataSetNull(&i);
  CvShaderGetArg(light, "colour", &c);
  CvShaderGetArg(light, "intensity", &i);
  si_globals_pop();
  if (colour) {
    const CtFloat k = i.type == CV_TYPE_FLOAT ? i.value.f32 : 0;
    for (int j = 0; j < 3; j++) colour[j] = c.type == CV_TYPE_COLOUR ? k * c.value.floats[j] : 0;
  }
  return status;
}

// Turns a status, where 0 is success, into the old yes or no answer, where 1 is success.
// CvDeleteLightShadow returns a plain status.
CtInt32 CvCreateLightShadow(CtShader light) { return CvLightCreateShadow(light) == 0 ? 1 : 0; }
CtStatus CvDeleteLightShadow(CtShader light) { return CvLightDestroyShadow(light); }

// Replaces the layer's list and then the kernel's. The kernel is told last and even when the list
// is null, because it may still hold the ring destroyed here. A count of zero or less, or a null
// array, empties the list.
CtStatus CvSetLightList(CtInt32 count, CtShader lights[]) {
  CoState *s = co_state;
  if (!s) return CV_STATUS_KERNEL_NOT_STARTED;
  if (s->light_list) CvShaderReferenceDestroy(s->light_list, CV_FALSE);
  s->light_list = count > 0 && lights ? CvShaderListCreate((CtNat32)count, lights) : nullptr;
  s->light_count = count > 0 ? count : 0;
  return CvLightListSet(s->light_list);
}

CtStatus CvGetLightList(CtInt32 *count, CtShader **lights) {
  CoState *s = co_state;
  if (count) *count = 0;
  if (lights) *lights = nullptr;
  if (!s) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!s->light_list) return 0;
  // Counts the ring itself, so lights deleted since the list was set are not included. The array
  // is the layer's and is reused by the next call.
  const CtInt32 n = co_ring_items(s->light_list, &s->lights, &s->lights_capacity);
  if (n < 0) return CV_STATUS_ERROR_MEMORY;
  if (count) *count = n;
  if (lights) *lights = s->lights;
  return 0;
}

CtStatus CvResetBackground(CtShader background, CtFloat colour[3]) {
  if (!background) return CV_STATUS_ERROR_ARGUMENT;
  /* Only a live shader is evaluated. */
  if (CtStatus s = ss_handle_check(background, SS_KIND_SHADER, "CvResetBackground")) return s;
  si_globals_push();
  CtShaderGlobals g = CvShaderGetGlobals();
  // The background is sampled at position zero, inside the pushed globals, so the caller's own
  // position is not disturbed.
  g->xp = g->yp = 0;
  g->xi = g->yi = 0;
  CtStatus status = CvShaderReset(background);
  // The two statuses are merged, so trouble in either step shows in the result. The evaluation
  // runs even when the reset reports something.
  status |= si_shader_evaluate(background);
  // Copied out before the pop, which puts the earlier globals back.
  const CtColour cb = g->Cb;
  si_globals_pop();
  if (colour) copy_colour(colour, cb);
  return status;
}

CtStatus CvSetBackground(CtShader b) { return CvBackgroundSet(b); }
CtStatus CvGetBackground(CtShader *b) {
  if (b) *b = CvBackgroundGet();
  return 0;
}
CtStatus CvSetForeground(CtShader f) { return CvForegroundSet(f); }
CtStatus CvGetForeground(CtShader *f) {
  if (f) *f = CvForegroundGet();
  return 0;
}

/* ---- States and components ---- */

CtMaterial CvCreateState(void) { return CvMaterialCreate(); }
CtMaterial CvCopyState(CtMaterial m) { return CvMaterialCopy(m); }
CtStatus CvDeleteState(CtMaterial m) { return CvMaterialDestroy(m); }

// The average colour is taken before the reset, and c starts black in case the query writes
// nothing. The status returned is that of the reset.
CtStatus CvResetState(CtMaterial m, CtFloat colour[3]) {
  CtColour c{0, 0, 0};
  CvMaterialGetAverageColour(m, &c);
  if (colour) copy_colour(colour, c);
  return CvMaterialReset(m);
}

// Defines the functions of one component class of a state. The Default form sets a kernel control
// and touches no existing state. A null state, or one without a shader of the class, reaches
// get_args or set_arg as a null shader and gives CV_STATUS_ERROR_ARGUMENT. When the handle check
// fails, the listing returns before its outputs are cleared.
#define CO_COMPONENT(Kind, cls, control)                                                        \
  CtStatus CvGet##Kind##ComponentList(CtInt32 *count, CtString **names) {                       \
    return type_list(cls, count, names);                                                        \
  }                                                                                             \
  CtStatus CvSet##Kind##Component(CtMaterial m, CtString prototype) {                           \
    return CvMaterialSetShaderByPrototype(m, cls, prototype);                                   \
  }                                                                                             \
  CtStatus CvDefault##Kind##Component(CtString prototype) {                                     \
    CtData d;                                                                                   \
    CvDataSetString(&d, prototype);                                                             \
    return CvControlSet(control, &d);                                                           \
  }                                                                                             \
  CtStatus CvGet##Kind##Component(CtMaterial m, CtString *prototype, CtInt32 *count,            \
                                  CtString **names, CtInt32 **types, void ***values) {          \
    if (CtStatus s = ss_handle_check(m, SS_KIND_MATERIAL, "CvGet" #Kind "Component")) return s; \
    return get_args(m ? CvMaterialGetShader(m, cls) : nullptr, prototype, count, names, types,  \
                    values);                                                                    \
  }                                                                                             \
  CtStatus CvSet##Kind##Arg(CtMaterial m, CtString name, const void *value) {                   \
    if (CtStatus s = ss_handle_check(m, SS_KIND_MATERIAL, "CvSet" #Kind "Arg")) return s;       \
    return set_arg(m ? CvMaterialGetShader(m, cls) : nullptr, name, value);                     \
  }
CO_COMPONENT(Colour, CV_SHADER_CLASS_COLOUR, CV_CONTROL_DEFAULT_COLOUR)
CO_COMPONENT(Transparency, CV_SHADER_CLASS_TRANSPARENCY, CV_CONTROL_DEFAULT_TRANSPARENCY)
CO_COMPONENT(Reflectance, CV_SHADER_CLASS_REFLECTANCE, CV_CONTROL_DEFAULT_REFLECTANCE)
CO_COMPONENT(Displacement, CV_SHADER_CLASS_DISPLACEMENT, CV_CONTROL_DEFAULT_DISPLACEMENT)
#undef CO_COMPONENT

CtStatus CvSetPrimitiveState(CtPrim prim, CtMaterial m) { return CvPrimitiveSetMaterial(prim, m); }
CtStatus CvGetPrimitiveState(CtPrim prim, CtMaterial *m) {
  // Cleared before the handle check so that a refused primitive leaves null in the output.
  if (m) *m = nullptr;
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvGetPrimitiveState")) return s;
  if (m) *m = CvPrimitiveGetMaterial(prim);
  return 0;
}
CtStatus CvSetPrimitiveTextureSpace(CtPrim prim, CtShader space) {
  return CvPrimitiveSetTextureSpace(prim, space);
}
CtStatus CvGetPrimitiveTextureSpace(CtPrim prim, CtShader *space) {
  if (space) *space = CvPrimitiveGetTextureSpace(prim);
  return 0;
}

/* ---- Environments ---- */

CtEnvironment CvCreateEnvironment(void *faces[6], CtInt32, const CtInt32 widths[6],
                                  const CtInt32 heights[6], CoPixelSource source) {
  if (!faces || !widths || !heights) return nullptr;
  // Starts all null, so that the clean-up loop can tell which faces got an image before a failure.
  CtImage images[6] = {};
  bool failed = false;
  for (int f = 0; f < 6 && !failed; f++) {
    if (widths[f] <= 0 || heights[f] <= 0 || !(images[f] = CvImageCreate())) {
      failed = true;
      break;
    }
    CtImage im = images[f];
    im->width = (CtNat32)widths[f];
    im->height = (CtNat32)heights[f];
    // Rows are packed at 3 bytes a pixel: a width of 256 gives a stride of 768. The x1 and y1
    // limits set next are inclusive.
    im->stride = widths[f] * 3;
    im->x0 = 0, im->x1 = widths[f] - 1, im->y0 = 0, im->y1 = heights[f] - 1;
    // Without a source callback faces[f] is itself the pixel block, in the packed layout above. It
    // is borrowed, not copied.
    if (!source) {
      im->pixels = (CtNat8 *)faces[f];
      continue;
    }
    // With a callback faces[f] is merely passed through to it, so the image needs pixels of its
    // own.
    if (id_image_alloc_pixels(im) || !im->pixels) {
      failed = true;
      break;
    }
    // The callback writes one pixel at the address it is given. At width 4 the stride is 12, so x
    // = 1, y = 2 lands at byte 27.
    for (CtInt32 y = 0; y < heights[f]; y++)
      for (CtInt32 x = 0; x < widths[f]; x++)
        source(im->pixels + (size_t)y * (size_t)im->stride + 3 * (size_t)x, faces[f], x, y);
  }
  CtEnvironment environment = failed ? nullptr : CvEnvironmentCreateCube(images);
  // Runs after success and failure alike. Borrowed pixels are detached first, so that destroying
  // the image cannot release the caller's memory.
  for (CtImage im : images) {
    if (!im) continue;
    if (!source) im->pixels = nullptr; /* the caller's */
    CvImageDestroy(im);
  }
  return environment;
}

CtEnvironment CvRenderCubeEnvironment(CtInt32 resolution, const CtFloat position[3]) {
  if (resolution <= 0 || !position) return nullptr;
  const CtPoint p = {position[0], position[1], position[2]};
  return CvEnvironmentRenderCube((CtNat32)resolution, &p);
}

CtStatus CvSetEnvironment(CtEnvironment e) { return CvEnvironmentSet(e); }
CtStatus CvGetEnvironment(CtEnvironment *e) {
  if (e) *e = CvEnvironmentGet();
  return 0;
}
CtStatus CvDeleteEnvironment(CtEnvironment e) { return CvEnvironmentDestroy(e); }

/* ---- Refinements ---- */

CtFacetRefinement CvCreateRefinement(void) { return CvFacetRefinementCreate(); }
CtFacetRefinement CvCopyRefinement(CtFacetRefinement r) { return CvFacetRefinementCopy(r); }
CtStatus CvDeleteRefinement(CtFacetRefinement r) { return CvFacetRefinementDestroy(r); }

CtStatus CvSetDefaultRefinement(CtFacetRefinement r) {
  CtData d;
  CvDataSetGenericPtr(&d, r);
  return CvControlSet(CV_CONTROL_FACET_REFINEMENT, &d);
}

CtStatus CvGetDefaultRefinement(CtFacetRefinement *r) {
  CtData d;
  CvDataSetNull(&d);
  CtStatus status = CvControlGet(CV_CONTROL_FACET_REFINEMENT, &d);
  // Any non-zero status gives a null refinement, since d may then not have been filled.
  if (r) *r = status ? nullptr : (CtFacetRefinement)d.value.ptr;
  return status;
}

CtStatus CvSetPrimitiveRefinement(CtPrim prim, CtFacetRefinement r) {
  return CvPrimitiveSetFacetRefinement(prim, r);
}

CtStatus CvGetPrimitiveRefinement(CtPrim prim, CtFacetRefinement *r) {
  if (r) *r = CvPrimitiveGetFacetRefinement(prim);
  return 0;
}

namespace {

/* The facet criterion of an old code: its slot among the layer's float
 * (0..4) or integer (0..1) values; false for a code without one. */
bool criterion_of(CtInt32 code, CtFacetCriterion *c, bool *integer, int *slot) {
  // The slot gives each criterion its own place in co_state, floats and integers counted
  // separately, so reading one does not overwrite another. Codes outside the list, such as 2, 5
  // and 6, leave the outputs unset.
  switch (code) {
  case 0: *c = CV_FACET_CRIT_IMAGE_FLATNESS, *integer = false, *slot = 0; return true;
  case 1: *c = CV_FACET_CRIT_SILHO_FLATNESS, *integer = false, *slot = 1; return true;
  case 3: *c = CV_FACET_CRIT_WORLD_FLATNESS, *integer = false, *slot = 2; return true;
  case 4: *c = CV_FACET_CRIT_MAX_ANGLE, *integer = false, *slot = 3; return true;
  case 5000: *c = CV_FACET_CRIT_MIN_PIXEL_AREA, *integer = false, *slot = 4; return true;
  case 7: *c = CV_FACET_CRIT_MIN_LEVEL, *integer = true, *slot = 0; return true;
  case 8: *c = CV_FACET_CRIT_MAX_LEVEL, *integer = true, *slot = 1; return true;
  default: return false;
  }
}

} // namespace

// The code decides how value is read: as a CtInt32 for the two level criteria, 7 and 8, and as a
// CtFloat for the others. An unknown code is reported but returns 0, and this is settled before
// value is tested.
CtStatus CvSetRefinementCriterion(CtFacetRefinement r, CtInt32 code, const void *value) {
  CtFacetCriterion c;
  bool integer;
  int slot;
  if (!criterion_of(code, &c, &integer, &slot)) {
    co_unsupported("CvSetRefinementCriterion: Unsupported criterion");
    return 0;
  }
  if (!value) return CV_STATUS_ERROR_ARGUMENT;
  CtData d;
  if (integer) {
    CtInt32 i;
    // Copied by bytes, so the caller's pointer need not be aligned for the type.
    memcpy(&i, value, sizeof i);
    CvDataSetNat32(&d, (CtNat32)i);
  } else {
    CtFloat f;
    memcpy(&f, value, sizeof f);
    // The float is widened because the criterion is set as a double; CvGetRefinementCriterion
    // narrows it again.
    CvDataSetDouble(&d, f);
  }
  return CvFacetRefinementSetCriterion(r, c, &d);
}

CtStatus CvGetRefinementCriterion(CtFacetRefinement r, CtInt32 code, void **value) {
  CtFacetCriterion c;
  bool integer;
  int slot;
  if (!criterion_of(code, &c, &integer, &slot)) {
    co_unsupported("CvGetRefinementCriterion: Unsupported criterion");
    return 0;
  }
  // The answer is stored in co_state, so the call cannot work without it. An unsupported code has
  // already returned above with *value untouched.
  if (!co_state) return CV_STATUS_KERNEL_NOT_STARTED;
  CtData d;
  CvDataSetNull(&d);
  CtStatus status = CvFacetRefinementGetCriterion(r, c, &d);
  if (status & CV_STATUS_FAILED) return status;
  void *slot_address;
  if (integer) {
    co_state->criterion_int[slot] = (CtInt32)d.value.n32;
    slot_address = &co_state->criterion_int[slot];
  } else {
    // The value may come back as a double or a float, and the type tag decides which member of the
    // union is read.
    co_state->criterion_float[slot] = d.type == CV_TYPE_DOUBLE ? (CtFloat)d.value.f64 : d.value.f32;
    slot_address = &co_state->criterion_float[slot];
  }
  // The caller gets an address inside co_state and not a copy. It must not be freed, and it
  // changes when the same criterion is next read, from whichever refinement.
  if (value) *value = slot_address;
  return status;
}
