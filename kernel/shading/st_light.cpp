/* st_light.cpp - what the seven light shaders share: the instance record's
 * defaults, argument access through each shader's parameter table,
 * registration, and the derived-value steps of parameters_changed.
 *
 * A light's argument callbacks receive only the instance record, so the
 * shared get_arg and set_arg find the shader's parameter table through
 * the record's kind, which is unique per light shader. Only
 * create_instance needs a function of each shader's own. */
#include <math.h>
#include <string.h>

#include "core/mm_alloc.h"
#include "si_internal.h"
#include "st_light.h"

// Creates, edits and frees StLightData records and computes their derived fields. Registration
// files each shader under its kind, and the generic argument callbacks use the record's kind to
// find the parameter table again. Storing a parameter only clears the up-to-date flag and, where
// shadow maps depend on it, maps_valid; the step functions later recompute colour, axis, cone, map
// axes and sampling. The steps have an order: the map axes need the axis, and scaling needs fresh
// map axes.
#define ST_DEGREES 0.017453292519943295

static const StLightShader *st_by_kind[8];

// Returns null for a kind out of range or not registered; the get callback then does nothing, and
// the set callback only clears the up-to-date flag.
static const StLightShader *st_shader_of(const void *data) {
  CtInt32 kind = static_cast<const StLightData *>(data)->kind;
  return kind >= 0 && kind < 8 ? st_by_kind[kind] : nullptr;
}

// Zeroing first gives null pointers, invalid maps and a cleared up-to-date flag, so only non-zero
// defaults are written below. Returns null when allocation fails.
StLightData *st_light_create(const StLightShader *shader) {
  StLightData *light = static_cast<StLightData *>(mm_alloc(sizeof(StLightData)));
  if (!light) return nullptr;
  memset(light, 0, sizeof *light);
  light->intensity = 1.0f;
  light->colour.red = light->colour.green = light->colour.blue = 1.0f;
  light->radiant = light->colour;
  light->fall_off = CV_FALL_OFF_CONSTANT;
  light->shadows = CV_FALSE;
  light->shadow_resolution = 256;
  light->map_resolution = 256;
  light->shadow_quality = 4;
  light->shadow_softness = 1.0f;
  light->bias = ST_SHADOW_BIAS;
  // The kind must be set before any argument access, because the parameter table is found through
  // it.
  light->kind = shader->kind;
  light->self = light;
  light->own_shadow = light->active_shadow = shader->own_shadow;
  if (shader->defaults) shader->defaults(light);
  // Computed after the shader's own defaults so that they count: the ambient light's 0.1 intensity
  // with white gives a Cl of 0.1 in each channel, even before parameters_changed has run.
  light->Cl.red = light->intensity * light->colour.red;
  light->Cl.green = light->intensity * light->colour.green;
  light->Cl.blue = light->intensity * light->colour.blue;
  light->colour_at_point = light->Cl;
  return light;
}

// Of the map faces only face 0's data is released, so no other face may own a block of its own.
void st_light_free(void *data) {
  StLightData *light = static_cast<StLightData *>(data);
  if (!light) return;
  mm_free(light->file_name);
  if (light->texture) CvTextureDestroy(light->texture);
  mm_free(light->face[0].data);
  mm_free(light);
}

static void *st_field(void *data, const StLightParam *p) {
  return static_cast<char *>(data) + p->offset;
}

void st_light_get_arg(const StLightShader *shader, void *data, CtNat32 index, CtData *out) {
  if (!shader || index >= shader->param_count) return;
  const StLightParam *p = &shader->params[index];
  void *field = st_field(data, p);
  out->type = p->tag;
  switch (p->tag) {
  case CV_TYPE_COLOUR:
  case CV_TYPE_POINT:
  case CV_TYPE_VECTOR: memcpy(out->value.floats, field, 3 * sizeof(CtFloat)); break;
  // Hands out the record's own pointer, not a copy; storing a different file name frees that
  // string.
  case CV_TYPE_STRING: out->value.str = *static_cast<char **>(field); break;
  case CV_TYPE_POINTER: out->value.ptr = *static_cast<CtPointer *>(field); break;
  default: memcpy(&out->value.n32, field, sizeof(CtNat32)); break;
  }
}

static void st_set_file_name(StLightData *light, CtString name) {
  // An equal name keeps the loaded texture. This return also covers a caller passing back the
  // pointer it got from get_arg, which would otherwise be freed before being copied.
  if (light->file_name && name && strcmp(light->file_name, name) == 0) return;
  light->texture_loaded = 0;
  mm_free(light->file_name);
  light->file_name = nullptr;
  if (name) {
    size_t n = strlen(name) + 1;
    light->file_name = static_cast<char *>(mm_alloc(n));
    if (light->file_name) memcpy(light->file_name, name, n);
  }
}

// The flag is cleared before the checks, so a rejected value or index still causes the derived
// values to be recomputed. Effects that touch the maps or the file name store the value themselves
// and return; plain parameters go on to the switch on the tag.
void st_light_set_arg(const StLightShader *shader, void *data, CtNat32 index, CtData *value) {
  StLightData *light = static_cast<StLightData *>(data);
  light->up_to_date = 0;
  if (!shader || index >= shader->param_count) return;
  const StLightParam *p = &shader->params[index];
  void *field = st_field(data, p);
  switch (p->effect) {
  case ST_PARAM_UP_VECTOR: {
    const CtFloat *v = value->value.floats;
    // An up vector this short has no usable direction, so the previous one stays.
    if (sqrt(static_cast<CtDouble>(v[0]) * v[0] + static_cast<CtDouble>(v[1]) * v[1] +
             static_cast<CtDouble>(v[2]) * v[2]) < 0.001)
      return;
  }
    /* fall through */
  case ST_PARAM_MOVES_MAPS:
    // The comparison is by bits, so writing the same value again keeps the maps, while 0.0 and
    // -0.0 count as different.
    if (memcmp(field, value->value.floats, 3 * sizeof(CtFloat)) != 0) {
      memcpy(field, value->value.floats, 3 * sizeof(CtFloat));
      light->maps_valid = 0;
    }
    return;
  case ST_PARAM_RESIZES_MAPS:
    if (memcmp(field, &value->value.n32, sizeof(CtNat32)) != 0) {
      memcpy(field, &value->value.n32, sizeof(CtNat32));
      light->maps_valid = 0;
    }
    return;
  case ST_PARAM_FILE_NAME: st_set_file_name(light, value->value.str); return;
  default: break;
  }
  // There is no string case here: a string row must carry ST_PARAM_FILE_NAME, or only four bytes
  // of its pointer field would be written.
  switch (p->tag) {
  case CV_TYPE_COLOUR:
  case CV_TYPE_POINT:
  case CV_TYPE_VECTOR: memcpy(field, value->value.floats, 3 * sizeof(CtFloat)); break;
  case CV_TYPE_POINTER: *static_cast<CtPointer *>(field) = value->value.ptr; break;
  default: memcpy(field, &value->value.n32, sizeof(CtNat32)); break;
  }
}

static void st_get_arg_any(void *data, CtNat32 index, CtData *out) {
  st_light_get_arg(st_shader_of(data), data, index, out);
}

static void st_set_arg_any(void *data, CtNat32 index, CtData *value) {
  st_light_set_arg(st_shader_of(data), data, index, value);
}

static void st_set_callback(CtInt32 slot, CtFunction fn) {
  CtData d;
  CvDataSetFunc(&d, fn);
  si_prototype_set_callback(slot, &d);
}

// Tables may hold at most 16 rows. For the ambient light the strings are "ambient", "intensity",
// "colour" and the indices 1, 2. The callback slots are filled after the prototype is created,
// since setting one names no prototype. A null get_arg or set_arg selects the generic version that
// looks up the table by kind.
void st_light_register(const StLightShader *shader, CtShaderCreateFunc create,
                       CtShaderArgFunc get_arg, CtShaderArgFunc set_arg) {
  enum { MAX_ARGS = 16 };
  CtString strings[MAX_ARGS + 1];
  CtNat32 indices[MAX_ARGS];
  CtNat32 n = shader->param_count;
  strings[0] = shader->user_name;
  for (CtNat32 i = 0; i < n; i++) {
    strings[i + 1] = shader->params[i].name;
    indices[i] = i + 1;
  }
  // The kind must lie in 0 to 7 and be used by one shader only, as a later entry replaces an
  // earlier one.
  st_by_kind[shader->kind] = shader;
  si_shader_strings_register(shader->compiled_name, n + 1, strings);
  CvShaderPrototypeCreate(CV_SHADER_CLASS_LIGHT, shader->compiled_name, 0, n, indices);
  if (shader->parameters_changed)
    st_set_callback(CV_SHADER_SLOT_PARAMETERS_CHANGED,
                    reinterpret_cast<CtFunction>(shader->parameters_changed));
  st_set_callback(CV_SHADER_SLOT_GET_ARG,
                  reinterpret_cast<CtFunction>(get_arg ? get_arg : st_get_arg_any));
  st_set_callback(CV_SHADER_SLOT_SET_ARG,
                  reinterpret_cast<CtFunction>(set_arg ? set_arg : st_set_arg_any));
  st_set_callback(CV_SHADER_SLOT_CREATE_INSTANCE, reinterpret_cast<CtFunction>(create));
  st_set_callback(CV_SHADER_SLOT_FREE_INSTANCE,
                  reinterpret_cast<CtFunction>(shader->free_instance ? shader->free_instance
                                                                     : st_light_free));
}

void st_light_colour_step(StLightData *light) {
  light->Cl.red = light->intensity * light->colour.red;
  light->Cl.green = light->intensity * light->colour.green;
  light->Cl.blue = light->intensity * light->colour.blue;
  light->colour_at_point = light->Cl;
}

// The axis is a unit vector pointing from "to" back towards the light: a location of (0, 0, 5)
// with "to" at the origin gives (0, 0, 1). Points closer than 0.001 fall back to +z, which avoids
// dividing by a tiny length.
void st_light_axis_step(StLightData *light) {
  const CtPoint *from = light->kind == ST_LIGHT_DISTANT ? &light->distant_location : &light->location;
  CtVector a = {from->x - light->to.x, from->y - light->to.y, from->z - light->to.z};
  CtFloat len = sqrtf(a.x * a.x + a.y * a.y + a.z * a.z);
  if (len >= 0.001f) {
    light->axis.x = a.x / len;
    light->axis.y = a.y / len;
    light->axis.z = a.z / len;
  } else {
    light->axis.x = light->axis.y = 0.0f;
    light->axis.z = 1.0f;
  }
}

/* Cone cosines of a spot or projector. The soft edge is at most the half
 * angle wide, so a delta wider than the cone makes the whole cone soft. */
void st_light_cone_step(StLightData *light, CtFloat half_limit) {
  CtDouble angle = light->cone_angle;
  // Written as a negated test so that NaN also becomes 0. The cap at 179 keeps the half angle at
  // 89.5 or less, where the tangent is still finite.
  if (!(angle >= 0.0)) angle = 0.0;
  if (angle > 179.0) angle = 179.0;
  CtDouble half = angle * 0.5;
  if (half > half_limit) half = half_limit;
  CtDouble delta = light->cone_delta;
  if (delta > half) delta = half;
  if (!(delta >= 0.0)) delta = 0.0;
  light->cos_outer = static_cast<CtFloat>(cos(half * ST_DEGREES));
  // With a 60-degree cone and a delta of 5, cos_outer is cos 30 = 0.866 and cos_inner is cos 25 =
  // 0.906. The inner cosine is never the smaller one, because delta was limited to 0..half.
  light->cos_inner = static_cast<CtFloat>(cos((half - delta) * ST_DEGREES));
  light->tan_half = static_cast<CtFloat>(tan(half * ST_DEGREES));
}

// A zero vector is left as it is, so parallel inputs to the cross product give a zero axis, not
// NaN.
static void st_normalise(CtVector *v) {
  CtFloat len = sqrtf(v->x * v->x + v->y * v->y + v->z * v->z);
  if (len > 0.0f) {
    v->x /= len;
    v->y /= len;
    v->z /= len;
  }
}

// The result is built in a local, so out may be the same vector as a or b.
static void st_cross(CtVector *out, const CtVector *a, const CtVector *b) {
  CtVector c = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = c;
}

/* Map axes from an up vector; the up vector the light keeps is the one
 * given, or the default rule when it is null. */
void st_light_map_axes_step(StLightData *light, const CtVector *up) {
  const CtVector *axis = &light->axis;
  if (up) {
    light->up = *up;
  } else if (fabsf(axis->x) < 0.001f && fabsf(axis->y) < 0.001f) {
    // An axis nearly along z cannot use z as its up vector, since their cross product would
    // vanish; x is used instead.
    light->up.x = 1.0f;
    light->up.y = light->up.z = 0.0f;
  } else {
    light->up.x = light->up.y = 0.0f;
    light->up.z = 1.0f;
  }
  // The cross products make both map axes perpendicular to the light axis, so up need not be. For
  // axis (0, 0, 1) and up (1, 0, 0), map_x is (0, -1, 0) and map_y is (-1, 0, 0).
  st_cross(&light->map_x, &light->up, axis);
  st_normalise(&light->map_x);
  st_cross(&light->map_y, &light->map_x, axis);
  st_normalise(&light->map_y);
}

/* Scales the map axes so that the cone's edge maps to the map's border. */
void st_light_scale_map_axes(StLightData *light, CtFloat half_limit) {
  // The angle limits match those of st_light_cone_step. The axes are scaled in place, so
  // st_light_map_axes_step must rebuild them before each call.
  CtDouble angle = light->cone_angle;
  if (!(angle >= 0.0)) angle = 0.0;
  if (angle > 179.0) angle = 179.0;
  CtDouble half = angle * 0.5 * ST_DEGREES;
  CtDouble limit = half_limit * ST_DEGREES;
  if (half > limit) half = limit;
  // A 60-degree cone gives 0.5 / tan 30 = 0.866; at the cone's edge the tangent 0.577 times 0.866
  // is 0.5. A half angle under 0.001 radians gives 0 to avoid a huge scale.
  CtFloat scale = half < 0.001 ? 0.0f : static_cast<CtFloat>(0.5 / tan(half));
  light->map_x.x *= scale;
  light->map_x.y *= scale;
  light->map_x.z *= scale;
  light->map_y.x *= scale;
  light->map_y.y *= scale;
  light->map_y.z *= scale;
}

static CtInt32 st_clamp_samples(CtDouble v, const StLightData *light) {
  CtInt32 n = static_cast<CtInt32>(v);
  if (n < light->min_samples) return light->min_samples;
  if (n >= light->max_samples) return light->max_samples;
  return n;
}

// Derives the filter width and sample grid from map_resolution, softness and quality. With
// resolution 256, softness 1 and quality 4, the width is 1, the 2 samples wanted per axis are
// raised to the minimum of 4, the step is 0.5 and the jitter 0.25.
void st_light_sampling_step(StLightData *light) {
  CtFloat softness = light->shadow_softness > 1.0f ? light->shadow_softness : 1.0f;
  light->softness_clamped = softness;
  if (light->shadow_quality > 1) {
    light->min_samples = light->shadow_quality < 16 ? light->shadow_quality : 16;
    light->max_samples = 16;
  } else {
    light->min_samples = light->max_samples = 1;
  }
  CtFloat f = static_cast<CtFloat>(light->map_resolution) * softness / 256.0f;
  light->filter_x = light->filter_y = f;
  CtFloat fx = f, fy = f;
  // A small filter takes about two samples per unit of width. A larger one shares max_samples
  // between the axes: width 2 gives 4 by 4. There fx cannot be zero, because 4 * fx * fy has
  // reached at least 1.
  if (static_cast<CtInt32>(4.0f * fx * fy) < light->max_samples) {
    light->samples_x = st_clamp_samples(2.0f * fx + 0.5f, light);
    light->samples_y = st_clamp_samples(2.0f * fy + 0.5f, light);
  } else {
    light->samples_y = st_clamp_samples(sqrt(light->max_samples * fy / fx) + 0.5, light);
    light->samples_x =
        st_clamp_samples(static_cast<CtDouble>(light->max_samples) / light->samples_y + 0.5, light);
  }
  light->step_x = 2.0f * fx / static_cast<CtFloat>(light->samples_x);
  light->step_y = 2.0f * fy / static_cast<CtFloat>(light->samples_y);
  light->jitter_x = light->step_x * 0.5f;
  light->jitter_y = light->step_y * 0.5f;
}

// Returns a blocked fraction of 0, so the light arrives in full.
CtFloat st_light_no_shadow(const CtPoint *, const CtVector *, const CtVector *, StLightData *) {
  return 0.0f;
}

// Relies on the record being zeroed: "to" stays at the origin, so the axis step then yields (0, 0,
// 1).
void st_light_cone_defaults(StLightData *light) {
  light->location.z = 1.0f;
  light->cone_angle = 60.0f;
  light->cone_delta = 5.0f;
  light->beam_distribution = 2.0f;
}
