/* ci_regist.cpp - the registry: type expressions, functions with their
 * arguments, constants, typedefs and aliases, and the call of a wrapper.
 *
 * Every refused registration posts its diagnostic (module 4, status 2)
 * and records nothing; a module's registration function goes on with its
 * next entry. */
#include <ctype.h>
#include <string.h>

#include "ci_handles.h"
#include "core/ss_handle.h"
#include "ci_interp.h"
#include "ci_known.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "ss_journ.h"

// Keeps what modules register in name trees held by ci_state, and runs a function's wrapper. A
// type text is split into an already registered base name and a descriptor of its pointer or array
// mark, so a type must be registered before a text that names it, and a function before its
// arguments and aliases. Records come from free lists in ci_state, and a descriptor parsed for a
// registration that then fails is given back with ci_destroy_desc. Lookups and the parser use
// ci_state unchecked; the registration functions test it first, except the one for built-in types.
static CiTypeDesc *ci_new_desc(CtString text, CtInt32 kind, CtNat32 count) {
  CiTypeDesc *d = (CiTypeDesc *)CvFreeListAllocate(ci_state->descs);
  if (!d) return nullptr;
  d->text = ci_strdup(text);
  d->kind = kind;
  d->count = count;
  return d;
}

CiType *ci_find_type(CtString name) {
  CiTreeNode *n = ci_tree_find(ci_state->type_tree, name);
  return n ? (CiType *)n->payload : nullptr;
}

// The base name is cut at the first '*' or '[' without trimming blanks, and a star wins over a
// bracket. "CtFloat[3]" finds CtFloat and gives CI_SIZED with count 3; "CtFloat*" gives CI_POINTER
// with count 0. Null text, a missing ']' or an unregistered base answers null. The caller owns the
// descriptor, while *base points at the registry's own type and is left untouched if that type is
// not found.
CiTypeDesc *ci_parse_type(CtString text, CiType **base) {
  if (!text) return nullptr;
  const char *star = strchr(text, '*');
  const char *open = strchr(text, '[');
  size_t name_length = strlen(text);
  CtInt32 kind = CI_PLAIN;
  CtNat32 count = 0;
  if (star) {
    name_length = (size_t)(star - text);
    kind = CI_POINTER;
  } else if (open) {
    const char *close = strchr(text, ']');
    if (!close || close < open) return nullptr;
    name_length = (size_t)(open - text);
    kind = CI_UNSIZED;
    // Skips to the first digit, and the digits must then run right up to the bracket: "[n3]" is
    // sized 3, but "[3n]" and "[]" stay CI_UNSIZED.
    const char *digit = open + 1;
    while (digit < close && !isdigit((unsigned char)*digit)) digit++;
    if (digit < close) {
      const char *run = digit;
      /* A count past 32 bits stays at the largest, for the declaration to
       * refuse (ci_bound_fits); it never wraps round to a small one. */
      uint64_t n = 0;
      while (run < close && isdigit((unsigned char)*run)) {
        n = n * 10 + (CtNat32)(*run++ - '0');
        // Pinned at 4294967296, the next step gives at most 42949672969, so 64 bits suffice
        // however many digits follow.
        if (n > UINT32_MAX) n = (uint64_t)UINT32_MAX + 1;
      }
      if (run == close) {
        kind = CI_SIZED;
        count = n > UINT32_MAX ? UINT32_MAX : (CtNat32)n;
      }
    }
  }
  char name[256];
  // A base name of 256 characters or more is refused rather than shortened, since a shortened one
  // could match another type.
  if (name_length >= sizeof name) return nullptr;
  memcpy(name, text, name_length);
  name[name_length] = '\0';
  CiType *type = ci_find_type(name);
  if (!type) return nullptr;
  if (base) *base = type;
  return ci_new_desc(text, kind, count);
}

// Looks through typedefs for the pointer or array mark that a plain name hides. With A registered
// as "CtFloat[3]" and B as "A", an argument "B" steps from its own plain descriptor to B's, also
// plain, then to A's, which is sized 3. A chain that is plain throughout answers the last plain
// descriptor. The result may belong to a registered type, so the caller must not destroy it.
const CiTypeDesc *ci_effective_desc(const CiType *type, const CiTypeDesc *desc) {
  while (desc && desc->kind == CI_PLAIN && type && type->desc) {
    desc = type->desc;
    type = type->base;
  }
  return desc;
}

CtBoolean ci_is_enum_type(const CiType *type) {
  // Walks up the bases, so a typedef of a typedef of CtEnum counts too.
  for (; type; type = type->base)
    if (!strcmp(type->name, "CtEnum")) return CV_TRUE;
  return CV_FALSE;
}

CtNat32 ci_type_size(CtNat32 code) {
  switch (code) {
  case CV_TYPE_INT32:
  case CV_TYPE_NAT32:
  case CV_TYPE_FLOAT:
  case CV_TYPE_ENUM:
  case CV_TYPE_BOOLEAN:
  case CV_TYPE_STATUS: return 4;
  case CV_TYPE_STRING:
  case CV_TYPE_POINTER: return sizeof(void *);
  case CV_TYPE_DOUBLE: return 8;
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT: return 12;
  case CV_TYPE_HPOINT: return 16;
  case CV_TYPE_DOUBLE_POINT:
  case CV_TYPE_DOUBLE_VECTOR:
  case CV_TYPE_BOUNDS: return 24;
  case CV_TYPE_DATA: return sizeof(CtData);
  case 45: return 1; /* 8-bit unsigned */
  // Codes without a fixed size here, the array codes among them, answer 0, so test the result
  // before dividing by it.
  default: return 0;
  }
}

CtNat32 ci_array_code(CtNat32 element_code) {
  switch (element_code) {
  case CV_TYPE_INT32: return CV_TYPE_INT32_ARRAY;
  case CV_TYPE_NAT32: return CV_TYPE_NAT32_ARRAY;
  case CV_TYPE_FLOAT: return CV_TYPE_FLOAT_ARRAY;
  case CV_TYPE_DOUBLE: return CV_TYPE_DOUBLE_ARRAY;
  case CV_TYPE_ENUM: return CV_TYPE_ENUM_ARRAY;
  case 45: return 47; /* 8-bit unsigned elements */
  // 0 says that the element type has no array code.
  default: return 0;
  }
}

CtStatus ci_register_builtin_type(CtString name, CtNat32 code) {
  CiTreeNode *node = ci_tree_insert(&ci_state->type_tree, name);
  if (!node) return CV_STATUS_FAILED;
  CiType *t = (CiType *)CvFreeListAllocate(ci_state->types);
  if (!t) return CV_STATUS_FAILED;
  t->name = ci_strdup(name);
  // Null base and descriptor mark the end of a typedef chain, where ci_effective_desc and
  // ci_is_enum_type stop.
  t->base = nullptr;
  t->desc = nullptr;
  t->code = code;
  node->payload = t;
  return CV_STATUS_OK;
}

CiFunction *ci_find_function(CtString name) {
  CiTreeNode *n = ci_tree_find(ci_state->func_tree, name);
  return n ? (CiFunction *)n->payload : nullptr;
}

CtStatus ci_register_function(CtString name, CtString return_type, CtFunction function,
                              CiWrapper wrapper, CtNat32 identifier) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  // A null name is refused under the duplicate message. The return type is still parsed after a
  // duplicate, so one call can post both diagnostics; a missing wrapper is refused without one. A
  // null function is accepted, for names whose wrapper does all the work.
  CtBoolean duplicate = ci_find_function(name) != nullptr || !name;
  if (duplicate) ci_diag_string(CI_MSG_DUPLICATE_FUNCTION, name);
  CiType *type = nullptr;
  CiTypeDesc *desc = ci_parse_type(return_type, &type);
  if (!desc) ci_diag_string(CI_MSG_RETURN_TYPE, return_type);
  if (duplicate || !desc || !wrapper) {
    ci_destroy_desc(desc);
    return CV_STATUS_FAILED;
  }
  CiFunction *f = (CiFunction *)CvFreeListAllocate(ci_state->functions);
  // Record and node are both obtained before either is filled, so a failure here leaves no
  // half-filled function to be found.
  CiTreeNode *node = f ? ci_tree_insert(&ci_state->func_tree, name) : nullptr;
  if (!node) {
    if (f) CvFreeListDeallocate(ci_state->functions, f);
    ci_destroy_desc(desc);
    return CV_STATUS_FAILED;
  }
  f->id = identifier;
  f->name = ci_strdup(name);
  f->return_type = type;
  f->return_desc = desc;
  f->function = function;
  f->wrapper = wrapper;
  f->args = nullptr;
  f->lengths = nullptr;
  node->payload = f;
  // Bits 16 to 23 of the identifier hold the module number: 0x00050012 gives 5.
  CtNat32 module = (identifier >> 16) & 0xff;
  if (module > ci_state->highest_module) ci_state->highest_module = module;
  ci_state->index_stale = CV_TRUE;
  return CV_STATUS_OK;
}

CtStatus ci_register_arg(CtString function_name, CtString type_text, CtInt32 is_output) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  CiFunction *f = ci_find_function(function_name);
  if (!f) ci_diag_string(CI_MSG_ARG_FUNCTION, function_name);
  CiType *type = nullptr;
  CiTypeDesc *desc = ci_parse_type(type_text, &type);
  if (!desc) ci_diag_string(CI_MSG_ARG_TYPE, type_text);
  // Both lookups have posted their own message by now, so a wrong function name does not hide a
  // wrong type.
  CiArg *a = f && desc ? (CiArg *)CvFreeListAllocate(ci_state->args) : nullptr;
  if (!a) {
    ci_destroy_desc(desc);
    return CV_STATUS_FAILED;
  }
  a->next = nullptr;
  a->type = type;
  a->desc = desc;
  a->is_output = is_output;
  // Appends at the tail, because the order of registration is the order of the arguments. Walking
  // the links rather than the records lets an empty list take the same path.
  CiArg **link = &f->args;
  while (*link) link = &(*link)->next;
  *link = a;
  return CV_STATUS_OK;
}

static CtBoolean ci_name_starts_with_letter(CtString name) {
  return name && isalpha((unsigned char)name[0]);
}

CiConstant *ci_find_constant(CtString name) {
  CiTreeNode *n = ci_tree_find(ci_state->const_tree, name);
  return n ? (CiConstant *)n->payload : nullptr;
}

CtStatus ci_register_const(CtString type_name, CtString constant_name, CtInt32 value) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!ci_name_starts_with_letter(constant_name)) {
    ci_diag(CI_MSG_BAD_NAME);
    return CV_STATUS_FAILED;
  }
  CiType *type = ci_find_type(type_name);
  if (!type) {
    ci_diag_string(CI_MSG_CONST_TYPE, type_name);
    return CV_STATUS_FAILED;
  }
  if (!ci_find_type("CtEnum")) {
    ci_diag_string(CI_MSG_CONST_NOT_ENUM, type_name);
    return CV_STATUS_FAILED;
  }
  // A constant may not take the name of an existing variable.
  if (ci_find_variable(constant_name)) {
    ci_diag_string(CI_MSG_CONST_IS_VARIABLE, constant_name);
    return CV_STATUS_FAILED;
  }
  if (!ci_is_enum_type(type)) {
    ci_diag_string(CI_MSG_CONST_NOT_ENUM, type_name);
    return CV_STATUS_FAILED;
  }
  // A repeat is no error, even with another value, but it gets this far only if its name and type
  // pass the checks above.
  if (ci_find_constant(constant_name)) return CV_STATUS_OK; /* the first value stays */
  CiConstant *c = (CiConstant *)CvFreeListAllocate(ci_state->constants);
  CiTreeNode *node = c ? ci_tree_insert(&ci_state->const_tree, constant_name) : nullptr;
  if (!node) {
    if (c) CvFreeListDeallocate(ci_state->constants, c);
    return CV_STATUS_FAILED;
  }
  c->name = ci_strdup(constant_name);
  c->value = value;
  c->type = type;
  node->payload = c;
  return CV_STATUS_OK;
}

CtStatus ci_register_typedef(CtString expression, CtString new_name) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  CiType *base = nullptr;
  CiTypeDesc *desc = ci_parse_type(expression, &base);
  if (!desc) {
    ci_diag_string(CI_MSG_TYPEDEF, expression);
    return CV_STATUS_FAILED;
  }
  CiTreeNode *node = ci_tree_insert(&ci_state->type_tree, new_name);
  CiType *t = node ? (CiType *)CvFreeListAllocate(ci_state->types) : nullptr;
  if (!t) { /* an existing name stays as it is, silently */
    ci_destroy_desc(desc);
    return CV_STATUS_FAILED;
  }
  t->name = ci_strdup(new_name);
  t->base = base;
  t->desc = desc;
  // The code is that of the base even for an array or pointer typedef: one of "CtFloat[3]" carries
  // CtFloat's code, and only the descriptor tells that it is an array.
  t->code = base->code;
  node->payload = t;
  return CV_STATUS_OK;
}

CtStatus ci_register_alias(CtString function_name, CtString alias_text) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!ci_find_function(function_name)) {
    ci_diag_string(CI_MSG_ALIAS_FUNCTION, function_name);
    return CV_STATUS_FAILED;
  }
  // Unlike a constant, an alias registered again is redirected to the new function. The target is
  // kept as a name, not as a pointer to the function record.
  CiTreeNode *node = ci_tree_find(ci_state->alias_tree, alias_text);
  if (node) {
    CiAlias *a = (CiAlias *)node->payload;
    mm_free(a->target);
    a->target = ci_strdup(function_name);
    return CV_STATUS_OK;
  }
  CiAlias *a = (CiAlias *)CvFreeListAllocate(ci_state->aliases);
  node = a ? ci_tree_insert(&ci_state->alias_tree, alias_text) : nullptr;
  if (!node) {
    if (a) CvFreeListDeallocate(ci_state->aliases, a);
    return CV_STATUS_FAILED;
  }
  a->target = ci_strdup(function_name);
  a->text = ci_strdup(alias_text);
  node->payload = a;
  return CV_STATUS_OK;
}

void ci_refuse_call(void) {
  // Only sets a flag; the wrapper that calls this must still return by itself.
  if (ci_state) ci_state->call_refused = CV_TRUE;
}

void ci_call_wrapper(CiFunction *function, CtData *arguments, CtData *result) {
  // The journal stays suspended between wrapper calls. It is resumed here only if the suspension
  // after the previous call took effect, as wrapper_suspended records.
  if (ci_state->wrapper_suspended) ss_journal_resume();
  CiDoomed doomed;
  // Must come before the wrapper runs; what it collects is handed to ci_handles_after once the
  // call is over.
  ci_handles_doomed(function, arguments, &doomed);
  // The former setting is put back afterwards, so a wrapper call nested in another leaves the
  // outer one's strictness as it was.
  const bool was_strict = ss_handle_set_strict(true);
  function->wrapper(arguments, result);
  ss_handle_set_strict(was_strict);
  ci_handles_after(function, arguments, result, &doomed);
  ci_state->wrapper_suspended = ss_journal_suspend();
}

CtStatus ci_report_location(void) {
  // Without a current top there is no position to report, and the caller gets a status instead.
  if (!ci_state || !ci_state->top) return CV_STATUS_FAILED_ARGUMENT;
  ci_report_position();
  return CV_STATUS_OK;
}

CtBoolean ci_check_array_count(CtNat32 actual, CtNat32 expected, CtNat32 argument) {
  if (actual == expected) return CV_TRUE;
  // The position goes out before the diagnostic. The argument number only labels the message and
  // plays no part in the comparison.
  ci_report_position();
  ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, CI_MSG_ARRAY_COUNT, CV_MODULE_INTERP);
  ss_diag_arg_nat(argument);
  ss_diag_post();
  return CV_FALSE;
}
