/* si_compiled.cpp - the generic half of the compiled shader protocol:
 * instance records built from a shader's description, arguments by index
 * with one fixed tag each, and the registration sequence (names,
 * prototype, globals, callbacks). */
#include <cstring>

#include "core/mm_alloc.h"
#include "si_compiled.h"
#include "core/ss_handle.h"
#include "si_internal.h"

// The tag depends on the parameter's kind alone, so an argument reads back with the same type
// whatever was stored. A value outside the enumeration falls through to CV_TYPE_NULL.
static CtDataType si_param_tag(SiParamKind kind) {
  switch (kind) {
    case SI_PARAM_FLOAT: return CV_TYPE_FLOAT;
    case SI_PARAM_INT: return CV_TYPE_INT32;
    case SI_PARAM_BOOLEAN: return CV_TYPE_BOOLEAN;
    case SI_PARAM_ENUM: return CV_TYPE_ENUM;
    case SI_PARAM_COLOUR: return CV_TYPE_COLOUR;
    case SI_PARAM_POINT: return CV_TYPE_POINT;
    case SI_PARAM_VECTOR: return CV_TYPE_VECTOR;
    case SI_PARAM_STRING: return CV_TYPE_STRING;
    case SI_PARAM_HANDLE: return CV_TYPE_POINTER;
  }
  return CV_TYPE_NULL;
}

// A null source still yields an allocated copy, so a null result means only that memory ran out.
// The caller owns the copy and releases it with mm_free.
static char *si_string_copy(const char *s) {
  if (!s) s = "";
  size_t n = strlen(s) + 1;
  char *copy = (char *)mm_alloc(n);
  if (copy) memcpy(copy, s, n);
  return copy;
}

// Builds a record in three passes: head, parameter defaults, then global addresses. Returns null
// when the record or one of its strings cannot be allocated, with nothing left behind.
void *si_compiled_create(const SiCompiledShader *shader) {
  unsigned char *data = (unsigned char *)mm_alloc(shader->record_size);
  if (!data) return nullptr;
  // Zeroing starts up_to_date at 0 and keeps string fields that the loop has not reached null,
  // which matters if the record is freed halfway through.
  memset(data, 0, shader->record_size);
  SiInstanceHead *head = (SiInstanceHead *)data;
  // Must be set before the loop: si_compiled_free finds the parameter table through it when a
  // string allocation fails.
  head->shader = shader;
  for (CtNat32 k = 0; k < shader->param_count; k++) {
    const SiParam &p = shader->params[k];
    void *field = data + p.offset;
    switch (p.kind) {
      case SI_PARAM_FLOAT: *(CtFloat *)field = p.value[0]; break;
      case SI_PARAM_INT:
      // Defaults are held as floats in the description and converted here to the field's own
      // integer type.
      case SI_PARAM_BOOLEAN: *(CtInt32 *)field = (CtInt32)p.value[0]; break;
      case SI_PARAM_ENUM: *(CtNat32 *)field = (CtNat32)p.value[0]; break;
      case SI_PARAM_COLOUR:
      case SI_PARAM_POINT:
      case SI_PARAM_VECTOR: memcpy(field, p.value, 3 * sizeof(CtFloat)); break;
      case SI_PARAM_STRING:
        if (!(*(char **)field = si_string_copy(""))) {
          si_compiled_free(data);
          return nullptr;
        }
        break;
      case SI_PARAM_HANDLE: *(void **)field = nullptr; break;
    }
  }
  // Each address is resolved once, here, and evaluate functions go straight through it, so the
  // globals block must stay in place while the instance lives. A name that is not found leaves the
  // field null.
  for (CtNat32 k = 0; k < shader->global_count; k++) {
    const SiGlobalUse &g = shader->globals[k];
    const SiGlobalDesc *desc = si_global_find(g.name);
    *(void **)(data + g.offset) =
        desc && si_state->globals ? (char *)si_state->globals + desc->offset : nullptr;
  }
  return data;
}

// Frees the string copies before the record that holds their pointers. Handles are only borrowed,
// so the objects they name are left alone, and the shader's release callback is not called from
// here.
void si_compiled_free(void *data) {
  if (!data) return;
  const SiCompiledShader *shader = ((SiInstanceHead *)data)->shader;
  for (CtNat32 k = 0; k < shader->param_count; k++)
    if (shader->params[k].kind == SI_PARAM_STRING)
      mm_free(*(char **)((unsigned char *)data + shader->params[k].offset));
  mm_free(data);
}

// An index past the table leaves *out untouched. A string is handed out as the instance's own
// pointer, not a copy, so it is good only until that argument is set again or the instance is
// freed.
void si_compiled_get_arg(void *data, CtNat32 index, CtData *out) {
  const SiCompiledShader *shader = ((SiInstanceHead *)data)->shader;
  if (index >= shader->param_count || !out) return;
  const SiParam &p = shader->params[index];
  const void *field = (unsigned char *)data + p.offset;
  out->type = si_param_tag(p.kind);
  switch (p.kind) {
    case SI_PARAM_FLOAT: out->value.f32 = *(const CtFloat *)field; break;
    case SI_PARAM_INT:
    case SI_PARAM_BOOLEAN: out->value.i32 = *(const CtInt32 *)field; break;
    case SI_PARAM_ENUM: out->value.n32 = *(const CtNat32 *)field; break;
    case SI_PARAM_COLOUR:
    case SI_PARAM_POINT:
    case SI_PARAM_VECTOR: memcpy(out->value.floats, field, 3 * sizeof(CtFloat)); break;
    case SI_PARAM_STRING: out->value.str = *(char *const *)field; break;
    case SI_PARAM_HANDLE: out->value.ptr = *(void *const *)field; break;
  }
}

// The value is read by the parameter's kind and value->type is not consulted, so the caller must
// supply data already in that form.
void si_compiled_set_arg(void *data, CtNat32 index, CtData *value) {
  SiInstanceHead *head = (SiInstanceHead *)data;
  // Cleared before the checks, so even a refused value leaves the instance marked out of date.
  head->up_to_date = 0;
  const SiCompiledShader *shader = head->shader;
  if (index >= shader->param_count || !value) return;
  const SiParam &p = shader->params[index];
  void *field = (unsigned char *)data + p.offset;
  switch (p.kind) {
    case SI_PARAM_FLOAT: *(CtFloat *)field = value->value.f32; break;
    case SI_PARAM_INT:
    case SI_PARAM_BOOLEAN: *(CtInt32 *)field = value->value.i32; break;
    case SI_PARAM_ENUM: *(CtNat32 *)field = value->value.n32; break;
    case SI_PARAM_COLOUR:
    case SI_PARAM_POINT:
    case SI_PARAM_VECTOR: memcpy(field, value->value.floats, 3 * sizeof(CtFloat)); break;
    case SI_PARAM_STRING: {
      /* Copy first: the new value may be the old string itself. */
      char *copy = si_string_copy(value->value.str);
      // Without memory for the copy the old string stays in place.
      if (!copy) return;
      mm_free(*(char **)field);
      *(char **)field = copy;
      break;
    }
    case SI_PARAM_HANDLE:
      /* Only a live object of the argument's kind (an image, a texture). */
      if (ss_handle_check_value(value->value.ptr, (SsKind)p.handle, "CvShaderSetArg")) return;
      *(void **)field = value->value.ptr;
      break;
  }
}

// A null function leaves the slot as it was, which lets the optional callbacks of a description be
// passed without a test at the call.
static void si_set_slot(CtInt32 slot, CtFunction function) {
  if (!function) return;
  CtData d;
  CvDataSetFunc(&d, function);
  si_prototype_set_callback(slot, &d);
}

// At most 64 parameters are declared to the prototype; the generic create, get and set still work
// over the whole table.
void si_compiled_register(const SiCompiledShader *shader, CtShaderCreateFunc create) {
  constexpr CtNat32 SI_MAX_ARGS = 64;
  const CtNat32 n = shader->param_count < SI_MAX_ARGS ? shader->param_count : SI_MAX_ARGS;
  CtString strings[SI_MAX_ARGS + 1];
  CtNat32 indices[SI_MAX_ARGS];
  // String 0 is the user name and parameter k's name is string k + 1, hence the shifted indices.
  // For alpha_plain the strings are "alpha_plain" and "colour", n is 1 and indices[0] is 1.
  strings[0] = shader->user_name;
  for (CtNat32 k = 0; k < n; k++) {
    strings[k + 1] = shader->params[k].name;
    indices[k] = k + 1;
  }
  /* Each step posts its own diagnostic on failure; a shader whose strings
   * could not be registered gets no prototype, and its later steps then
   * report that there is none. */
  si_shader_strings_register(shader->registration_name, n + 1, strings);
  // On failure the prototype under construction is cleared, so that the globals and callbacks
  // below are not added to one left there by an earlier registration.
  if (CvShaderPrototypeCreate(shader->cls, shader->registration_name, 0, n, indices) != 0) {
    if (si_state) si_state->under_construction = nullptr;
  }
  for (CtNat32 k = 0; k < shader->global_count; k++) si_prototype_use_global(shader->globals[k].name);
  // This one has no address field in the record, so it is declared here by name and not through
  // the globals table.
  if (shader->raytrace) si_prototype_use_global("raytrace");
  si_set_slot(CV_SHADER_SLOT_EVALUATE, (CtFunction)shader->evaluate);
  si_set_slot(CV_SHADER_SLOT_EVALUATE_FULL, (CtFunction)shader->evaluate_full);
  si_set_slot(CV_SHADER_SLOT_PARAMETERS_CHANGED, (CtFunction)shader->parameters_changed);
  si_set_slot(CV_SHADER_SLOT_INIT_INSTANCE, (CtFunction)shader->init_instance);
  si_set_slot(CV_SHADER_SLOT_RELEASE, (CtFunction)shader->release);
  // The get, set and free callbacks are shared by all compiled shaders, since each finds its
  // description through the record's head.
  si_set_slot(CV_SHADER_SLOT_GET_ARG, (CtFunction)si_compiled_get_arg);
  si_set_slot(CV_SHADER_SLOT_SET_ARG, (CtFunction)si_compiled_set_arg);
  // A create callback takes no arguments and has no record yet to read a description from, so each
  // shader passes its own instance of the si_compiled_create_for template.
  si_set_slot(CV_SHADER_SLOT_CREATE_INSTANCE, (CtFunction)create);
  si_set_slot(CV_SHADER_SLOT_FREE_INSTANCE, (CtFunction)si_compiled_free);
}
