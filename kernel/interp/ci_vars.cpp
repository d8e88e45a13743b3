/* ci_vars.cpp - the interpreter's variables: declaration, set and get. */
#include <ctype.h>
#include <string.h>

#include "ci_interp.h"
#include "ci_known.h"
#include "ci_lend.h"
#include "ci_limits.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"

// Declares the interpreter's variables and moves values in and out of them, through the variable
// tree in ci_state. A declaration parses the type text, obtains storage for a sized array and puts
// a fresh record in the name's node; reading is refused until a value has been set. Setting
// demands the same type code, copies the value and then passes the record to the known-handle and
// lending code. The lookup reads ci_state without a check, so the entry points test it first.
CiVariable *ci_find_variable(CtString name) {
  CiTreeNode *n = ci_tree_find(ci_state->var_tree, name);
  return n ? (CiVariable *)n->payload : nullptr;
}

/* The count between a declaration's brackets, read whole: a sign before
 * its digits or a count past 32 bits is refused with 660. */
static bool ci_bound_fits(CtString type_text) {
  const char *open = strchr(type_text, '['), *close = open ? strchr(open, ']') : nullptr;
  // Without a closed pair of brackets, or with a '*' in the text, there is no count to judge here.
  if (!close || strchr(type_text, '*')) return true;
  const char *digit = open + 1;
  while (digit < close && !isdigit((unsigned char)*digit)) digit++;
  // Brackets without a digit, as in "[]", pass; the caller judges the unsized kind itself.
  if (digit == close) return true;
  const bool signed_count = digit > open + 1 && (digit[-1] == '-' || digit[-1] == '+');
  uint64_t n = 0;
  // Stops once n passes 32 bits, so the 64-bit sum cannot wrap: "4294967296" gives 429496729 after
  // nine digits, and the tenth takes it one past the limit.
  for (const char *p = digit; p < close && isdigit((unsigned char)*p) && n <= UINT32_MAX; p++)
    n = n * 10 + (uint64_t)(*p - '0');
  if (!signed_count && n <= UINT32_MAX) return true;
  const char *from = signed_count ? digit - 1 : digit;
  char bound[32];
  // At most 31 characters are copied, which leaves room for the terminator; a sign is included, so
  // "[-5]" is reported as "-5".
  snprintf(bound, sizeof bound, "%.*s", (int)(close - from < 31 ? close - from : 31), from);
  ci_post_integer_range(bound, 0, UINT32_MAX);
  return false;
}

CtStatus ci_declare_variable(CtString type_text, CtString name) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!name || !isalpha((unsigned char)name[0])) {
    ci_diag(CI_MSG_BAD_NAME);
    return CV_STATUS_FAILED;
  }
  CiType *type = nullptr;
  // The descriptor is held here until the new record takes it, so each refusal below has to
  // destroy it.
  CiTypeDesc *desc = ci_parse_type(type_text, &type);
  if (!desc) {
    ci_diag_string(CI_MSG_PARSE_VARIABLE_TYPE, type_text);
    return CV_STATUS_FAILED;
  }
  const CiTypeDesc *shape = ci_effective_desc(type, desc);
  if (!ci_bound_fits(type_text)) {
    ci_destroy_desc(desc);
    return CV_STATUS_FAILED;
  }
  if (shape->kind == CI_UNSIZED) {
    ci_report_position();
    ci_diag(CI_MSG_UNSIZED_VARIABLE);
    ci_destroy_desc(desc);
    return CV_STATUS_FAILED;
  }
  if (ci_find_constant(name)) {
    ci_diag_string(CI_MSG_VARIABLE_IS_CONST, name);
    ci_destroy_desc(desc);
    return CV_STATUS_FAILED;
  }
  void *storage = nullptr;
  if (shape->kind == CI_SIZED) {
    /* Zeroed by the system, not written: a large array costs no time
     * until it is used. One that memory cannot hold is refused at once; a
     * re-declaration takes the place of the array it replaces. */
    const CiTreeNode *old = ci_tree_find(ci_state->var_tree, name);
    const CiVariable *replaced = old ? (const CiVariable *)old->payload : nullptr;
    const size_t replaced_bytes =
        replaced && replaced->storage
            ? (size_t)replaced->value.value.array.count * ci_type_size(replaced->type->code)
            : 0;
    storage = ci_array_storage(shape->count, ci_type_size(type->code), replaced_bytes);
    if (!storage) {
      ci_destroy_desc(desc);
      return CV_STATUS_FAILED_MEMORY;
    }
  }
  CiVariable *v = (CiVariable *)CvFreeListAllocate(ci_state->variables);
  CiTreeNode *node = ci_tree_find(ci_state->var_tree, name);
  // The node is made only once the record is there, so a failed record allocation leaves no empty
  // name in the tree.
  if (!node && v) node = ci_tree_insert(&ci_state->var_tree, name);
  if (!v || !node) {
    if (v) CvFreeListDeallocate(ci_state->variables, v);
    // The shape may be desc itself, so its count is read before desc is destroyed.
    ci_array_storage_free(storage, (size_t)shape->count * ci_type_size(type->code));
    ci_destroy_desc(desc);
    return CV_STATUS_FAILED_MEMORY;
  }
  // Done only after the last step that can refuse, so a failure above leaves the earlier variable
  // in place. A new node's payload is null and is passed over.
  ci_destroy_variable((CiVariable *)node->payload); /* a re-declaration replaces */
  memset(v, 0, sizeof *v);
  v->name = ci_strdup(name);
  v->type = type;
  v->desc = desc;
  v->value.type = (CtDataType)type->code;
  if (storage) {
    // Kept apart from the value, which ci_set_variable overwrites, so the owned block can still be
    // released.
    v->storage = storage;
    v->value.value.array.count = shape->count;
    v->value.value.array.elements = storage;
  }
  node->payload = v;
  return CV_STATUS_OK;
}

CtStatus ci_set_variable(CtString name, CtData *value) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  CiVariable *v = ci_find_variable(name);
  if (!v) {
    ci_diag_string(CI_MSG_SET_UNKNOWN, name);
    return CV_STATUS_FAILED;
  }
  // Nothing is converted, and a null value gets the same message as a wrong type.
  if (!value || (CtNat32)value->type != v->type->code) {
    ci_diag_string(CI_MSG_SET_TYPE, name);
    return CV_STATUS_FAILED;
  }
  v->value = *value;
  v->has_value = 1;
  ci_known_variable(v); /* a registered handle (a stream, a driver) keeps its kind */
  // The notes take the value as just stored, so they must follow the assignment.
  if (v->type->code == CV_TYPE_DATA && !v->storage) ci_lend_note(&v->value);
  ci_lend_note_variable(v);
  return CV_STATUS_OK;
}

CtStatus ci_get_variable(CtString name, CtData *out) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  CiVariable *v = ci_find_variable(name);
  if (!v) {
    ci_diag_string(CI_MSG_GET_UNKNOWN, name);
    return CV_STATUS_FAILED;
  }
  if (!v->has_value) {
    ci_diag_string(CI_MSG_GET_NO_VALUE, name);
    return CV_STATUS_FAILED;
  }
  // With a null out the call only tells whether the variable has a value.
  if (out) *out = v->value;
  return CV_STATUS_OK;
}
