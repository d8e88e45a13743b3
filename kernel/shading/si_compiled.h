/* si_compiled.h - the compiled shader protocol, table driven.
 *
 * A compiled shader is an instance record, a constant description and its
 * evaluate function(s). The record starts with SiInstanceHead (the
 * up-to-date flag first, as every instance must), then the parameters,
 * derived values and the addresses of the shading globals it uses. The
 * description lists the parameters (name, kind, offset, default) and the
 * globals (name, offset of the address field); the generic create, free,
 * get_arg and set_arg below work from it. Adding a shader is:
 *
 *   struct PlainColour { SiInstanceHead head; CtColour colour;
 *                        CtColour *Co; ... };
 *   static const SiParam plain_params[] = {
 *       SI_PARAM_COLOUR_OF(PlainColour, colour, "colour", 1, 1, 1)};
 *   static const SiGlobalUse plain_globals[] = {
 *       SI_GLOBAL_OF(PlainColour, Co, "Co"), ...};
 *   static void plain_evaluate(void *data) { ... }
 *   static const SiCompiledShader plain = {
 *       "cvh_plain_colour", "plain", CV_SHADER_CLASS_COLOUR, sizeof(PlainColour),
 *       SI_TABLE(plain_params), SI_TABLE(plain_globals), CV_FALSE,
 *       plain_evaluate, plain_evaluate, nullptr, nullptr, nullptr};
 *   SI_COMPILED_SHADER(cvh_plain_colour, plain)
 *
 * and one line in a library's registration list. */
#ifndef SI_COMPILED_H
#define SI_COMPILED_H

#include <cstddef>

#include "cv.h"
#include "cv_shader.h"

typedef enum SiParamKind {
  SI_PARAM_FLOAT,   /* CtFloat, CV_TYPE_FLOAT */
  SI_PARAM_INT,     /* CtInt32, CV_TYPE_INT32 */
  SI_PARAM_BOOLEAN, /* CtInt32, CV_TYPE_BOOLEAN */
  SI_PARAM_ENUM,    /* CtNat32, CV_TYPE_ENUM */
  SI_PARAM_COLOUR,  /* CtColour, CV_TYPE_COLOUR */
  SI_PARAM_POINT,   /* CtPoint, CV_TYPE_POINT */
  SI_PARAM_VECTOR,  /* CtVector, CV_TYPE_VECTOR */
  SI_PARAM_STRING,  /* char *, a heap copy owned by the instance, CV_TYPE_STRING */
  SI_PARAM_HANDLE   /* a pointer-sized handle (image, texture, primitive), CV_TYPE_POINTER */
} SiParamKind;

typedef struct SiParam {
  const char *name;
  SiParamKind kind;
  CtNat32 offset;
  CtFloat value[3]; /* default: the number, or the three components */
  CtNat32 handle;   /* a handle's kind (SsKind): what a value must be */
} SiParam;

typedef struct SiGlobalUse {
  const char *name;
  CtNat32 offset; /* of the pointer field that receives the global's address */
} SiGlobalUse;

typedef struct SiCompiledShader {
  const char *registration_name; /* "cvh_" name, cut at 31 characters when registered */
  const char *user_name;
  CtShaderClass cls;
  CtNat32 record_size;
  const SiParam *params;
  CtNat32 param_count;
  const SiGlobalUse *globals;
  CtNat32 global_count;
  CtBoolean raytrace; /* declares the pseudo-global "raytrace" */
  CtShaderDataFunc evaluate;
  CtShaderDataFunc evaluate_full;
  CtShaderDataFunc parameters_changed; /* optional */
  CtShaderDataFunc init_instance;      /* optional */
  CtShaderDataFunc release;            /* optional */
} SiCompiledShader;

/* The start of every compiled shader's instance record. */
typedef struct SiInstanceHead {
  CtInt32 up_to_date;
  const SiCompiledShader *shader;
} SiInstanceHead;

#define SI_TABLE(a) a, (CtNat32)(sizeof(a) / sizeof((a)[0]))
#define SI_NO_TABLE nullptr, 0
#define SI_PARAM_OF(T, field, name, kind, a, b, c) \
  { name, kind, (CtNat32)offsetof(T, field), {a, b, c}, 0 }
#define SI_PARAM_FLOAT_OF(T, field, name, v) SI_PARAM_OF(T, field, name, SI_PARAM_FLOAT, v, 0, 0)
#define SI_PARAM_INT_OF(T, field, name, v) SI_PARAM_OF(T, field, name, SI_PARAM_INT, v, 0, 0)
#define SI_PARAM_BOOLEAN_OF(T, field, name, v) SI_PARAM_OF(T, field, name, SI_PARAM_BOOLEAN, v, 0, 0)
#define SI_PARAM_ENUM_OF(T, field, name, v) SI_PARAM_OF(T, field, name, SI_PARAM_ENUM, v, 0, 0)
#define SI_PARAM_COLOUR_OF(T, field, name, r, g, b) SI_PARAM_OF(T, field, name, SI_PARAM_COLOUR, r, g, b)
#define SI_PARAM_POINT_OF(T, field, name, x, y, z) SI_PARAM_OF(T, field, name, SI_PARAM_POINT, x, y, z)
#define SI_PARAM_VECTOR_OF(T, field, name, x, y, z) SI_PARAM_OF(T, field, name, SI_PARAM_VECTOR, x, y, z)
#define SI_PARAM_STRING_OF(T, field, name) SI_PARAM_OF(T, field, name, SI_PARAM_STRING, 0, 0, 0)
#define SI_PARAM_HANDLE_OF(T, field, name, handle) \
  { name, SI_PARAM_HANDLE, (CtNat32)offsetof(T, field), {0, 0, 0}, handle }
#define SI_GLOBAL_OF(T, field, name) {name, (CtNat32)offsetof(T, field)}

/* The generic callbacks. */
void *si_compiled_create(const SiCompiledShader *shader);
void si_compiled_free(void *data);
void si_compiled_get_arg(void *data, CtNat32 index, CtData *out);
void si_compiled_set_arg(void *data, CtNat32 index, CtData *value);
/* Registers names, prototype, globals and callbacks, ignoring statuses. */
void si_compiled_register(const SiCompiledShader *shader, CtShaderCreateFunc create);

template <const SiCompiledShader *S>
static void *si_compiled_create_for(void) {
  return si_compiled_create(S);
}

/* Defines the registration function of one compiled shader. */
#define SI_COMPILED_SHADER(function, description)                           \
  void function(void) { si_compiled_register(&description, si_compiled_create_for<&description>); }

#endif
