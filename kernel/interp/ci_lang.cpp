/* ci_lang.cpp - statements of the command language: assignments,
 * declarations, built-in words and calls. */
#include <ctype.h>
#include <string.h>

#include "ci_interp.h"
#include "ci_lend.h"
#include "ci_limits.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"

static void ci_post_after_location(CtNat32 number) {
  ci_report_position();
  ci_diag(number);
}

/* The target, declared with type_text when it does not exist yet. */
static CiVariable *ci_target(CtString name, CtString type_text) {
  CiVariable *t = ci_find_variable(name);
  if (t) return t;
  if (ci_declare_variable(type_text, name) != CV_STATUS_OK) return nullptr;
  return ci_find_variable(name);
}

static bool ci_same_shape(const CiTypeDesc *a, const CiTypeDesc *b) {
  return a->kind == b->kind && a->count == b->count;
}

/* Lets go of the storage a variable owns: a data object may still point
 * into it (ci_lend.h). */
static void ci_release_storage(CiVariable *t) {
  if (!t->storage) return;
  ci_lend_release_storage(t->storage,
                          (size_t)t->value.value.array.count * ci_type_size(t->type->code));
  t->storage = nullptr;
}

/* A CtData variable (or array) given a value that points elsewhere is a
 * holder of that memory. */
static void ci_note_holders(CiVariable *t) {
  if (t->type->code != CV_TYPE_DATA) return;
  if (!t->storage) return ci_lend_note(&t->value);
  const CtData *elements = (const CtData *)t->storage;
  for (CtNat32 k = 0; k < t->value.value.array.count; k++) ci_lend_note(&elements[k]);
}

/* Copies an array value into storage the target owns, so that the target
 * keeps its elements when the source is declared again or destroyed. */
static bool ci_copy_elements(CiVariable *t, const CtData *source) {
  const CtNat32 count = source->value.array.count;
  const size_t bytes = (size_t)count * ci_type_size(t->type->code);
  if (!t->storage || t->value.value.array.count != count) {
    const size_t replaced =
        t->storage ? (size_t)t->value.value.array.count * ci_type_size(t->type->code) : 0;
    void *storage = ci_array_storage(count, ci_type_size(t->type->code), replaced);
    if (!storage) return false;
    ci_release_storage(t);
    t->storage = storage;
  }
  if (bytes && source->value.array.elements)
    memcpy(t->storage, source->value.array.elements, bytes);
  else
    memset(t->storage, 0, bytes ? bytes : 1);
  t->value = *source;
  t->value.value.array.elements = t->storage;
  ci_note_holders(t);
  return true;
}

static CtStatus ci_assign_variable(CtString name, CiVariable *source, bool reference) {
  char type_text[300];
  snprintf(type_text, sizeof type_text, "%s%s", source->desc->text, reference ? "*" : "");
  CiVariable *t = ci_target(name, type_text);
  if (!t) return CV_STATUS_FAILED;
  const CiTypeDesc *tshape = ci_effective_desc(t->type, t->desc);
  const CiTypeDesc *sshape = ci_effective_desc(source->type, source->desc);
  if (t == source) return CV_STATUS_OK;
  if (t->type == source->type) {
    if (ci_same_shape(tshape, sshape) && tshape->kind != CI_PLAIN && tshape->kind != CI_POINTER) {
      if (!ci_copy_elements(t, &source->value)) return CV_STATUS_FAILED_MEMORY;
    } else if (ci_same_shape(tshape, sshape) || t->type->code == CV_TYPE_POINTER) {
      t->value = source->value;
      if (tshape->kind == CI_PLAIN) ci_note_holders(t);
    } else if (reference && tshape->kind == CI_POINTER) {
      /* The address a call given &source would get: an array's first
       * element, a CtData whole (a setter writes its tag and value),
       * any other value's value part. */
      ci_lend_expose(source);
      if (sshape->kind == CI_SIZED || sshape->kind == CI_UNSIZED)
        t->value.value.ptr = source->value.value.array.elements;
      else if (source->type->code == CV_TYPE_DATA)
        t->value.value.ptr = &source->value;
      else
        t->value.value.ptr = &source->value.value;
    } else {
      ci_post_after_location(CI_MSG_STORE);
      return CV_STATUS_FAILED;
    }
  } else if (t->type->code == CV_TYPE_POINTER && tshape->kind == CI_PLAIN &&
             (sshape->kind != CI_PLAIN || reference)) {
    ci_lend_expose(source);
    t->value.value.ptr = &source->value;
  } else {
    ci_post_after_location(CI_MSG_STORE);
    return CV_STATUS_FAILED;
  }
  t->has_value = 1;
  ci_lend_note_variable(t);
  return CV_STATUS_OK;
}

static CtStatus ci_assign_call(CtString name, CiCursor *rest, CtString function) {
  CtData result = {};
  CiFunction *f = ci_call_function(rest, function, &result);
  if (!f) return CV_STATUS_FAILED;
  CiVariable *t = ci_target(name, f->return_desc->text);
  if (!t) return CV_STATUS_FAILED;
  const CiTypeDesc *tshape = ci_effective_desc(t->type, t->desc);
  const CiTypeDesc *rshape = ci_effective_desc(f->return_type, f->return_desc);
  bool agree = t->type == f->return_type &&
               (ci_same_shape(tshape, rshape) || t->type->code == CV_TYPE_POINTER);
  bool as_pointer =
      t->type->code == CV_TYPE_POINTER && tshape->kind == CI_PLAIN && rshape->kind != CI_PLAIN;
  if (!agree && !as_pointer) {
    ci_post_after_location(CI_MSG_STORE);
    return CV_STATUS_FAILED;
  }
  t->value = result;
  t->has_value = 1;
  if (tshape->kind == CI_PLAIN) ci_note_holders(t);
  ci_lend_note_variable(t);
  return CV_STATUS_OK;
}

static CtStatus ci_assign_constant(CtString name, CiConstant *c) {
  CiVariable *t = ci_target(name, c->type->name);
  if (!t) return CV_STATUS_FAILED;
  if (t->type != c->type || ci_effective_desc(t->type, t->desc)->kind != CI_PLAIN) {
    ci_post_after_location(CI_MSG_STORE);
    return CV_STATUS_FAILED;
  }
  CvDataSetEnum(&t->value, (CtEnum)c->value);
  t->has_value = 1;
  return CV_STATUS_OK;
}

static CtStatus ci_assign_literal(CtString name, char *literal) {
  CiVariable *t = ci_find_variable(name);
  if (!t) {
    ci_report_position();
    if (ci_reads_as_name(literal)) {
      /* Not a literal: a name no function, variable or constant has. */
      ss_diag_begin(CV_STATUS_FAILED, CI_MSG_ASSIGN_UNKNOWN_NAME, CV_MODULE_INTERP);
      ss_diag_arg_string(name);
      ss_diag_arg_string(literal);
      ss_diag_post();
    } else {
      ci_diag_string(CI_MSG_ASSIGN_UNKNOWN, name);
    }
    return CV_STATUS_FAILED;
  }
  CtData value;
  void *storage = nullptr;
  if (!ci_read_typed_literal(t->type, t->desc, literal, &value, &storage)) {
    if (ci_reads_as_name(literal)) {
      ci_post_unknown_name(literal);
      return CV_STATUS_FAILED;
    }
    ci_post_after_location(CI_MSG_STORE);
    ci_post_after_location(CI_MSG_NO_VALUE);
    return CV_STATUS_FAILED;
  }
  if (storage) {
    ci_release_storage(t);
    t->storage = storage;
  }
  t->value = value;
  t->has_value = 1;
  ci_lend_note_variable(t);
  return CV_STATUS_OK;
}

static CtStatus ci_assign(char *text, char *equals, char *end) {
  *equals = '\0'; /* ends a target written against the '=' */
  CiCursor left = {text, equals};
  char *target = ci_next_token(&left);
  if (!target) {
    ci_post_after_location(CI_MSG_NO_TARGET);
    return CV_STATUS_FAILED;
  }
  CiCursor right = {equals + 1, end};
  char *value = ci_next_token(&right);
  if (!value) {
    ci_post_after_location(CI_MSG_NO_VALUE);
    return CV_STATUS_FAILED;
  }
  bool reference = value[0] == '&';
  if (reference) value++;
  if (CiVariable *source = ci_find_variable(value))
    return ci_assign_variable(target, source, reference);
  if (ci_find_function(value)) return ci_assign_call(target, &right, value);
  if (CiConstant *c = ci_find_constant(value)) return ci_assign_constant(target, c);
  return ci_assign_literal(target, value);
}

static void ci_print_variable(const CiVariable *v) {
  const CiTypeDesc *shape = ci_effective_desc(v->type, v->desc);
  /* A sized array not yet assigned a list shows its zeroed elements. */
  if (shape->kind == CI_SIZED && (CtNat32)v->value.type == v->type->code &&
      ci_array_code(v->type->code)) {
    CtData shown = v->value;
    shown.type = (CtDataType)ci_array_code(v->type->code);
    ci_print_value(&shown);
    return;
  }
  /* A sized array of a type no list prints (strings, records) shows
   * where its elements lie: its count and elements fill the value. */
  if (shape->kind == CI_SIZED && (CtNat32)v->value.type == v->type->code) {
    CtData shown;
    CvDataSetGenericPtr(&shown, v->value.value.array.elements);
    ci_print_value(&shown);
    return;
  }
  ci_print_value(&v->value);
}

static void ci_print_word(CiCursor *c) {
  char *name = ci_next_token(c);
  if (CiVariable *v = ci_find_variable(name)) {
    ci_print_variable(v);
  } else if (CiConstant *k = ci_find_constant(name)) {
    char line[32];
    snprintf(line, sizeof line, "%d\n", k->value);
    ci_text_output(line);
  } else {
    ci_report_position();
    ci_diag_string(CI_MSG_PRINT_UNKNOWN, name ? name : "");
  }
}

/* Runs the file named after "source": failed when it cannot be opened. */
static CtStatus ci_source_word(CiCursor *c) {
  char *p = c->p, *end = c->end;
  while (p < end && (*p == ' ' || *p == '\t' || *p == '"' || *p == '\0')) p++;
  char *stop = (char *)memchr(p, '"', (size_t)(end - p));
  if (!stop) stop = (char *)memchr(p, ' ', (size_t)(end - p));
  if (!stop) stop = (char *)memchr(p, '\n', (size_t)(end - p));
  if (!stop) stop = end;
  *stop = '\0';
  p[strcspn(p, "\r\n")] = '\0'; /* the line's end is no part of the name */
  /* The name is cut in the statement line itself, which the file read
   * next overwrites: the record keeps a copy. */
  if (!ci_may_nest(p)) return CV_STATUS_FAILED;
  FILE *f = ci_open_source(p);
  if (!f) return CV_STATUS_FAILED;
  if (!ci_file_push(p, f, 1, ci_state->top)) {
    CvFileClose(f);
    return CV_STATUS_FAILED_MEMORY;
  }
  ci_process_input();
  ci_file_pop();
  ci_after_nested_file();
  return CV_STATUS_OK;
}

void ci_after_nested_file(void) {
  bool bottom_next = ci_state->top && !ci_state->top->older;
  ci_state->stop =
      ci_state->quit || ci_state->interrupted || (ci_state->read_error && !bottom_next);
}

/* A built-in word; false when the token is none. *status is the word's:
 * failed for a file "source" cannot open, else 0. */
static bool ci_builtin_word(const char *word, CiCursor *c, CtStatus *status) {
  *status = CV_STATUS_OK;
  if (!strcmp(word, "alias")) {
    ci_text_output("\ntemporary message: alias command not yet implemented!\n");
  } else if (!strcmp(word, "exit")) {
    ci_state->stop = CV_TRUE;
  } else if (!strcmp(word, "feedback")) {
    ci_state->feedback = CV_TRUE;
    ci_diag(CI_MSG_FEEDBACK_ON);
  } else if (!strcmp(word, "nofeedback")) {
    ci_state->feedback = CV_FALSE;
    ci_diag(CI_MSG_FEEDBACK_OFF);
  } else if (!strcmp(word, "print")) {
    ci_print_word(c);
  } else if (!strcmp(word, "quit")) {
    ci_state->quit = CV_TRUE;
    ci_state->stop = CV_TRUE;
  } else if (!strcmp(word, "source")) {
    *status = ci_source_word(c);
  } else {
    return false;
  }
  return true;
}

CtStatus ci_execute_statement(char *text) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!text) return CV_STATUS_OK;
  char *end = text + strlen(text);
  const char *first = text + strspn(text, " \t\r\n<>,;()");
  if (*first == '#') return CV_STATUS_OK;
  char *equals = strchr(text, '=');
  char *quote = strchr(text, '"');
  if (equals && (!quote || quote > equals)) return ci_assign(text, equals, end);
  CiCursor c = {text, end};
  char *word = ci_next_token(&c);
  if (!word) return CV_STATUS_OK;
  CtStatus status;
  if (ci_builtin_word(word, &c, &status)) return status;
  if (CiTypeDesc *desc = ci_parse_type(word, nullptr)) {
    ci_destroy_desc(desc);
    char *name = ci_next_token(&c);
    if (!name) return CV_STATUS_FAILED;
    return ci_declare_variable(word, name) == CV_STATUS_OK ? CV_STATUS_OK : CV_STATUS_FAILED;
  }
  CtData result = {};
  return ci_call_function(&c, word, &result) ? CV_STATUS_OK : CV_STATUS_FAILED;
}
