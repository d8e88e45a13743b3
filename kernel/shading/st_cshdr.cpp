/* st_cshdr.cpp - the generic callbacks of table-driven compiled shaders
 * (see st_cshdr.h) and the exponent helpers of the reflectance shaders. */
#include <math.h>
#include <string.h>

#include "core/mm_alloc.h"
#include "si_internal.h"
#include "st_cshdr.h"

// Builds, reads, writes and registers shader instance records from the tables in an StCompiled
// descriptor. Registration creates the prototype and then fills its callback slots; a record
// created later starts as a copy of the default block, with the addresses of its globals patched
// in. The get and set callbacks reach a parameter through its table offset. Two exponent functions
// stand apart from the tables.
void *st_compiled_create(const StCompiled *shader) {
  void *data = mm_alloc(shader->record_size);
  if (!data) return nullptr;
  memcpy(data, shader->defaults, shader->record_size);
  for (CtNat32 i = 0; i < shader->global_count; i++) {
    const StGlobalUse *use = &shader->globals[i];
    // The record's first field is the up-to-date flag, so offset 0 can serve as the mark for "no
    // address kept".
    if (use->offset == 0) continue;
    *reinterpret_cast<CtPointer *>(static_cast<char *>(data) + use->offset) =
        CvShaderFindGlobalAddress(use->name);
  }
  return data;
}

void st_compiled_free(void *data) { mm_free(data); }

void st_compiled_get_arg(const StCompiled *shader, void *data, CtNat32 index, CtData *out) {
  if (index >= shader->param_count) return;
  const StParam *p = &shader->params[index];
  const char *field = static_cast<const char *>(data) + p->offset;
  out->type = p->tag;
  switch (p->tag) {
  case CV_TYPE_COLOUR:
  case CV_TYPE_POINT:
  case CV_TYPE_VECTOR: memcpy(out->value.floats, field, 3 * sizeof(CtFloat)); break;
  default: memcpy(&out->value.n32, field, sizeof(CtNat32)); break;
  }
}

// The flag is cleared before the index check, so even an index out of range leaves the record
// marked stale.
void st_compiled_set_arg(const StCompiled *shader, void *data, CtNat32 index, CtData *value) {
  *static_cast<CtInt32 *>(data) = 0;
  if (index >= shader->param_count) return;
  const StParam *p = &shader->params[index];
  char *field = static_cast<char *>(data) + p->offset;
  switch (p->tag) {
  case CV_TYPE_COLOUR:
  case CV_TYPE_POINT:
  case CV_TYPE_VECTOR: memcpy(field, value->value.floats, 3 * sizeof(CtFloat)); break;
  default: memcpy(field, &value->value.n32, sizeof(CtNat32)); break;
  }
}

// A null function leaves its slot untouched, which is how the optional callbacks are skipped.
static void st_set_callback(CtInt32 slot, CtShaderDataFunc fn) {
  if (!fn) return;
  CtData d;
  CvDataSetFunc(&d, reinterpret_cast<CtFunction>(fn));
  si_prototype_set_callback(slot, &d);
}

void st_compiled_register(const StCompiled *shader, CtShaderCreateFunc create,
                          CtShaderArgFunc get_arg, CtShaderArgFunc set_arg) {
  // The arrays are fixed, so a parameter table may hold at most 16 rows.
  enum { MAX_ARGS = 16 };
  CtString strings[MAX_ARGS + 1];
  CtNat32 indices[MAX_ARGS];
  CtNat32 n = shader->param_count;
  strings[0] = shader->user_name;
  for (CtNat32 i = 0; i < n; i++) {
    strings[i + 1] = shader->params[i].name;
    // String 0 is the shader's own name, so parameter i uses string i + 1.
    indices[i] = i + 1;
  }
  si_shader_strings_register(shader->compiled_name, n + 1, strings);
  CvShaderPrototypeCreate(shader->cls, shader->compiled_name, 0, n, indices);
  for (CtNat32 i = 0; i < shader->global_count; i++) si_prototype_use_global(shader->globals[i].name);
  st_set_callback(CV_SHADER_SLOT_EVALUATE, shader->evaluate);
  st_set_callback(CV_SHADER_SLOT_EVALUATE_FULL, shader->evaluate);
  st_set_callback(CV_SHADER_SLOT_PARAMETERS_CHANGED, shader->parameters_changed);
  st_set_callback(CV_SHADER_SLOT_INIT_INSTANCE, shader->init_instance);
  st_set_callback(CV_SHADER_SLOT_RELEASE, shader->release);
  CtData d;
  CvDataSetFunc(&d, reinterpret_cast<CtFunction>(get_arg));
  si_prototype_set_callback(CV_SHADER_SLOT_GET_ARG, &d);
  CvDataSetFunc(&d, reinterpret_cast<CtFunction>(set_arg));
  si_prototype_set_callback(CV_SHADER_SLOT_SET_ARG, &d);
  CvDataSetFunc(&d, reinterpret_cast<CtFunction>(create));
  si_prototype_set_callback(CV_SHADER_SLOT_CREATE_INSTANCE, &d);
  st_set_callback(CV_SHADER_SLOT_FREE_INSTANCE, st_compiled_free);
}

// For example, 10.005 truncates to 10 and returns 10, 9.995 leaves a fraction of 0.995 and returns
// 10, and 10.5 returns 0.
CtInt32 st_integer_exponent(CtDouble e) {
  CtInt32 n = static_cast<CtInt32>(e);
  CtDouble f = e - n;
  if (f < 0.01) return n;
  if (1.0 - f < 0.01) return n + 1;
  return 0;
}

// A roughness of 0.1 gives about 10. A positive limit also keeps zero roughness out of the
// division.
CtDouble st_roughness_exponent(CtFloat roughness, CtFloat limit, CtDouble cap) {
  return fabsf(roughness) >= limit ? 1.0 / static_cast<CtDouble>(roughness) : cap;
}
