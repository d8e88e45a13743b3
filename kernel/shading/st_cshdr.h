/* st_cshdr.h - table-driven pieces of a compiled shader: its parameter
 * table, the shading globals it uses, its default block, and the generic
 * create, free, get-argument and set-argument callbacks built on them.
 *
 * A compiled shader's instance record starts with the up-to-date flag,
 * then its parameters, derived values and the addresses of the globals it
 * uses (stored once at creation, so evaluation does no look-ups). The
 * callbacks only receive the record, so each shader gets four one-line
 * wrappers from ST_COMPILED_CALLBACKS that pass its descriptor along. */
#ifndef ST_CSHDR_H
#define ST_CSHDR_H

#include "cv.h"
#include "cv_shader.h"

typedef struct StParam {
  CtString name;
  CtDataType tag; /* CV_TYPE_FLOAT, _INT32, _BOOLEAN, _ENUM, _COLOUR, _POINT, _VECTOR */
  size_t offset;
} StParam;

typedef struct StGlobalUse {
  CtString name;  /* a shading global, or "raytrace" (offset ignored) */
  size_t offset;  /* where the record keeps its address; 0: none kept */
} StGlobalUse;

typedef struct StCompiled {
  CtString compiled_name;
  CtString user_name;
  CtShaderClass cls;
  const StParam *params;
  CtNat32 param_count;
  const StGlobalUse *globals;
  CtNat32 global_count;
  const void *defaults; /* the default block */
  size_t record_size;
  CtShaderDataFunc evaluate;           /* slots 2 and 3 */
  CtShaderDataFunc parameters_changed; /* slot 4, may be null */
  CtShaderDataFunc init_instance;      /* slot 5, may be null */
  CtShaderDataFunc release;            /* slot 6, may be null */
} StCompiled;

void *st_compiled_create(const StCompiled *shader);
void st_compiled_free(void *data);
void st_compiled_get_arg(const StCompiled *shader, void *data, CtNat32 index, CtData *out);
void st_compiled_set_arg(const StCompiled *shader, void *data, CtNat32 index, CtData *value);
void st_compiled_register(const StCompiled *shader, CtShaderCreateFunc create,
                          CtShaderArgFunc get_arg, CtShaderArgFunc set_arg);

/* The callbacks of one shader and its registration function. */
#define ST_COMPILED_SHADER(desc, registration)                                        \
  static void *desc##_create(void) { return st_compiled_create(&desc); }             \
  static void desc##_get(void *d, CtNat32 i, CtData *o) {                             \
    st_compiled_get_arg(&desc, d, i, o);                                             \
  }                                                                                  \
  static void desc##_set(void *d, CtNat32 i, CtData *v) {                             \
    st_compiled_set_arg(&desc, d, i, v);                                             \
  }                                                                                  \
  void registration(void) {                                                          \
    st_compiled_register(&desc, desc##_create, desc##_get, desc##_set);              \
  }

/* The integer exponent used by the highlight built-ins: e itself when it
 * lies within 0.01 of an integer, else 0 (no integer exponent). */
CtInt32 st_integer_exponent(CtDouble e);
/* 1 / roughness, or the cap when |roughness| is below the limit. */
CtDouble st_roughness_exponent(CtFloat roughness, CtFloat limit, CtDouble cap);

/* Colour helpers. */
static inline CtFloat st_max3(const CtColour *c) {
  CtFloat m = c->red > c->green ? c->red : c->green;
  return m > c->blue ? m : c->blue;
}

/* Registration functions of the reflectance shaders. */
void cvh_constant_reflectance(void);
void cvh_base_reflectance(void);
void cvh_matte_reflectance(void);
void cvh_metal_reflectance(void);
void cvh_phong_reflectance(void);
void cvh_plastic_reflectance(void);
void cvh_chrome_2D_reflectance(void);
void cvh_conductor_reflectance(void);
void cvh_dielectric_reflectance(void);
void cvh_glass_reflectance(void);
void cvh_mirror_reflectance(void);

#endif
