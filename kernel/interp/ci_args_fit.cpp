/* ci_args_fit.cpp - arrays of a fixed size checked before any call
 * (ci_args_fit.h). */
#include "ci_args_fit.h"

#include "ci_rows.h"
#include "core/ss_diagn.h"

// Walks the declared parameters and arguments in step, so arguments needs an entry for each
// parameter, and stops at the first misfit. An empty unsized array passes with null storage; 12
// elements for a declared 16 fail.
bool ci_arguments_fit(const CiFunction *function, const CtData *arguments, CtData *result) {
  CtNat32 k = 0;
  for (const CiArg *a = function->args; a; a = a->next, k++) {
    const CiTypeDesc *shape = ci_effective_desc(a->type, a->desc);
    if (shape->kind != CI_SIZED && shape->kind != CI_UNSIZED) continue;
    const CtData &d = arguments[k];
    bool fits = !d.value.array.count || d.value.array.elements;
    if (shape->kind == CI_SIZED && d.value.array.count < shape->count) fits = false;
    if (fits) continue;
    ci_report_position();
    ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, CI_MSG_ARRAY_COUNT, CV_MODULE_INTERP);
    ss_diag_arg_nat(k + 1);
    ss_diag_post();
    // Other return types leave result untouched, so the caller must have set it beforehand.
    if (function->return_type->code == CV_TYPE_STATUS)
      ci_fail_status(result);
    else if (function->return_type->code == CV_TYPE_POINTER ||
             function->return_desc->kind == CI_POINTER)
      ci_fail_handle(result);
    return false;
  }
  return true;
}

// Only the type's own descriptor counts here: 16 doubles give 16 * 8 = 128 bytes, a type without a
// sized one gives a single value.
size_t ci_pointed_bytes(const CiType *type) {
  size_t size = ci_type_size(type->code);
  if (type->desc && type->desc->kind == CI_SIZED) size *= type->desc->count;
  return size;
}
