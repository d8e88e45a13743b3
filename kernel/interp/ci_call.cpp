/* ci_call.cpp - binding a statement's arguments to a registered function
 * and calling its wrapper.
 *
 * Each registered argument gets one CtData tagged with its type's code.
 * Pointer arguments get zeroed temporary storage of their value's size
 * (never less than a CtData), array outputs storage of count x element
 * size, so that a left-off output has room for what the function writes;
 * left-off outputs are printed after the call. List literals live as long
 * as string literals do: until the interpreter stops. */
#include <string.h>

#include "ci_args_fit.h"
#include "ci_handles.h"
#include "ci_interp.h"
#include "ci_known.h"
#include "ci_lend.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"

enum { CI_MAX_ARGS = 32 };

static bool ci_is_array(CtInt32 kind) { return kind == CI_SIZED || kind == CI_UNSIZED; }

static CtInt32 ci_kind_class(CtInt32 kind) { return ci_is_array(kind) ? CI_SIZED : kind; }

static void ci_post_binding(CtNat32 number, CtString function, CtNat32 argument, CtString rest) {
  ci_report_position();
  ss_diag_begin(CV_STATUS_FAILED, (CtInt32)number, CV_MODULE_INTERP);
  ss_diag_arg_string(function);
  ss_diag_arg_nat(argument);
  ss_diag_arg_string(rest ? rest : "");
  ss_diag_post();
}

/* Binds a variable by name (reference: the address of its value). */
static bool ci_bind_variable(const CiArg *arg, const CiTypeDesc *shape, CiVariable *v,
                             bool reference, CtData *out) {
  const CiTypeDesc *vshape = ci_effective_desc(v->type, v->desc);
  CtNat32 code = arg->type->code;
  if (reference) {
    if (code != v->type->code && code != CV_TYPE_POINTER) return false;
    ci_lend_expose(v);
    /* The address of a variable that holds a pointer is no pointer of
     * the type it points at (a CtData** is no CtData*): only a generic
     * pointer takes it. */
    if (vshape->kind == CI_POINTER && code != CV_TYPE_POINTER) return false;
    bool array = ci_is_array(vshape->kind) || !strcmp(v->desc->text, "CtMatrix");
    out->value.ptr = array ? (void *)&v->value.value.array.elements : (void *)&v->value.value;
    /* A CtData variable's value is a whole CtData, tag and value: a
     * function given its address writes both. */
    if (code == CV_TYPE_DATA && !array) out->value.ptr = &v->value;
    /* A typed pointer to an array of its own type (CtData* to a CtData[2],
     * CtFloat* to a CtFloat[3]) points at the first element, as in C; so
     * does a pointer to an array type (CtMatrix*), where the function
     * reads or writes the whole array. Only a generic pointer is given the
     * variable's value part. What the function reads or writes there must
     * fit in the elements: a shorter array is refused. */
    if (array && code != CV_TYPE_POINTER) {
      const CtNat32 have = v->value.value.array.elements ? v->value.value.array.count : 0;
      uint64_t need = ci_type_size(code);
      if (arg->type->desc && ci_is_array(arg->type->desc->kind)) need = ci_pointed_bytes(arg->type);
      if ((uint64_t)have * ci_type_size(code) < need || !need) return false;
      out->value.ptr = v->value.value.array.elements;
    }
    return true;
  }
  bool fits =
      (code == v->type->code && ci_kind_class(vshape->kind) == ci_kind_class(shape->kind)) ||
      (code == CV_TYPE_POINTER && vshape->kind != CI_PLAIN);
  if (!fits) return false;
  if (code == CV_TYPE_POINTER && arg->type != v->type &&
      strcmp(arg->type->name + 2, "GenericPtr") != 0) {
    ci_report_info_position();
    ss_diag_begin(CV_SEVERITY_WARNING, CI_MSG_POINTER_TYPE, CV_MODULE_INTERP);
    ss_diag_post();
    return false;
  }
  if (code == CV_TYPE_POINTER && ci_is_array(vshape->kind)) {
    ci_lend_expose(v);
    out->type = CV_TYPE_POINTER;
    out->value.ptr = v->value.value.array.elements;
  } else {
    *out = v->value;
  }
  return true;
}

CiFunction *ci_call_function(CiCursor *cursor, CtString name, CtData *result) {
  CiFunction *f = ci_find_function(name);
  if (!f) {
    ci_report_position();
    ci_diag_string(CI_MSG_UNKNOWN_FUNCTION, name);
    return nullptr;
  }
  CtData args[CI_MAX_ARGS + 1];
  void *owned[CI_MAX_ARGS + 1] = {};
  void *literal[CI_MAX_ARGS + 1] = {};
  CiVariable *bound[CI_MAX_ARGS + 1] = {};
  const CiArg *list[CI_MAX_ARGS + 1] = {};
  const char *texts[CI_MAX_ARGS + 1] = {};
  memset(args, 0, sizeof args);
  int n = 0;
  for (const CiArg *a = f->args; a && n < CI_MAX_ARGS; a = a->next) list[n++] = a;

  bool ok = true;
  for (int k = 0; k < n; k++) {
    const CiTypeDesc *shape = ci_effective_desc(list[k]->type, list[k]->desc);
    CtNat32 code = list[k]->type->code;
    args[k].type = (CtDataType)code;
    if (shape->kind == CI_POINTER) {
      size_t size = ci_type_size(code) > sizeof(CtData) ? ci_type_size(code) : sizeof(CtData);
      /* A pointer to an array type (a matrix output) gets room for the
       * whole array. */
      const CiTypeDesc *own = list[k]->type->desc;
      if (own && own->kind == CI_SIZED && (size_t)own->count * ci_type_size(code) > size)
        size = (size_t)own->count * ci_type_size(code);
      owned[k] = mm_alloc(size);
      if (!owned[k])
        ok = false;
      else
        memset(owned[k], 0, size);
      args[k].value.ptr = owned[k];
    } else if (ci_is_array(shape->kind) && list[k]->is_output && shape->count) {
      size_t size = (size_t)shape->count * ci_type_size(code);
      owned[k] = mm_alloc(size ? size : 1);
      if (!owned[k])
        ok = false;
      else
        memset(owned[k], 0, size ? size : 1);
      args[k].value.array.count = shape->count;
      args[k].value.array.elements = owned[k];
    }
  }

  int left_off = -1;
  for (int k = 0; ok && k < n; k++) {
    const CiArg *arg = list[k];
    const CiTypeDesc *shape = ci_effective_desc(arg->type, arg->desc);
    char *token = ci_next_token(cursor);
    if (!token) {
      if (arg->is_output) {
        left_off = k;
        break;
      }
      ci_report_position();
      ci_diag_string(CI_MSG_ARG_MISSING, f->name);
      ok = false;
      break;
    }
    texts[k] = token;
    bool done = false, named = false;
    if (strchr("0123456789+-.", token[0])) {
      done = ci_read_typed_literal(arg->type, arg->desc, token, &args[k], &literal[k]);
    } else {
      bool reference = token[0] == '&';
      const char *word = reference ? token + 1 : token;
      bool allowed = !reference || shape->kind != CI_PLAIN || arg->type->code == CV_TYPE_POINTER;
      CiVariable *v = allowed ? ci_find_variable(word) : nullptr;
      CiConstant *c = allowed && !v ? ci_find_constant(word) : nullptr;
      if (v && !reference && ci_lend_dangles(v)) {
        /* A pointer variable whose memory was let go (re-declared,
         * given a list, destroyed) names dead memory. */
        ci_post_unknown_pointer(token);
        ok = false;
        break;
      }
      if (v) {
        named = true;
        done = ci_bind_variable(arg, shape, v, reference, &args[k]);
        if (done && !reference && arg->is_output && shape->kind == CI_PLAIN) bound[k] = v;
      } else if (c) {
        named = true;
        done = shape->kind == CI_PLAIN && arg->type->code == c->type->code;
        if (done) args[k].value.i32 = c->value;
      } else if (allowed && !reference) {
        done = ci_read_typed_literal(arg->type, arg->desc, token, &args[k], &literal[k]);
        if (!done && ci_reads_as_name(token)) ci_post_unknown_name(token);
      }
    }
    if (!done) {
      ci_post_binding(named ? CI_MSG_ARG_MISMATCH : CI_MSG_ARG_BAD, f->name, (CtNat32)k + 1, token);
      ok = false;
    }
  }

  if (ok) {
    /* An array too short for its fixed size is refused as a wrapper
     * refuses one: the failure result, the function not called. */
    ci_state->call_refused = CV_FALSE;
    const int given = left_off < 0 ? n : left_off;
    if (ci_handles_fit(f, args, given, texts, result) &&
        ci_lend_destroy_fits(f, args, given, owned, texts, result) &&
        ci_arguments_fit(f, args, result)) {
      ci_call_wrapper(f, args, result);
      ci_lend_after_call(f, args, n, owned);
    }
    if (ci_state->call_refused) ok = false;
  }
  if (ok) {
    int last = left_off < 0 ? n : left_off;
    for (int k = 0; k < last; k++)
      if (bound[k]) {
        bound[k]->value = args[k];
        bound[k]->has_value = 1;
        ci_lend_note_variable(bound[k]);
      }
    for (int k = left_off < 0 ? n : left_off; k < n; k++) {
      const CiTypeDesc *shape = ci_effective_desc(list[k]->type, list[k]->desc);
      if (shape->kind == CI_POINTER) {
        ci_print_through(&args[k]);
      } else if (ci_is_array(shape->kind)) {
        CtData shown = args[k];
        CtNat32 array_code = ci_array_code(list[k]->type->code);
        if (array_code) shown.type = (CtDataType)array_code;
        ci_print_value(&shown);
      } else {
        ci_print_value(&args[k]);
      }
    }
  }
  for (int k = 0; k < n; k++) {
    mm_free(owned[k]);
    ci_keep_storage(literal[k]); /* the function may keep the list, as it may a string */
  }
  return ok ? f : nullptr;
}
