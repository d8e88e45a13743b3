/* ci_read.cpp - tokens and literals of the command language.
 *
 * A token is a word (ended by a separator or '='), a string between
 * double quotes (a backslash keeps the next character in it) or a list
 * between '[' or '{' and ']' or '}'. The character after a token is
 * overwritten with NUL. Literals are read by the descriptor they are
 * meant for; array literals get storage of their own (mm_alloc). */
#include <ctype.h>
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "ci_interp.h"
#include "ci_limits.h"
#include "ci_known.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"

static bool ci_is_separator(char c) { return c == '\0' || strchr(" \t\n\r<>,;()", c) != nullptr; }

/* Finds the cursor's next token without writing to it: its start, and
 * where it ends (a separator, an '=' or, for a quoted or bracketed token,
 * the character after its closing one). Null when none is left. */
static char *ci_scan_token(CiCursor *c, char **end) {
  while (c->p < c->end && ci_is_separator(*c->p)) c->p++;
  if (c->p >= c->end) return nullptr;
  char *start = c->p;
  char *q = start;
  if (*start == '"' || *start == '[' || *start == '{') {
    for (q = start + 1; q < c->end; q++) {
      if (*start == '"' && *q == '\\' && q + 1 < c->end) {
        q++;
        continue;
      }
      if (*start == '"' ? *q == '"' : (*q == ']' || *q == '}')) break;
    }
    if (q >= c->end) return nullptr;
    q++;
  } else {
    while (q < c->end && !ci_is_separator(*q) && *q != '=') q++;
  }
  *end = q;
  c->p = q < c->end ? q + 1 : q;
  return start;
}

char *ci_next_token(CiCursor *c) {
  char *end = nullptr;
  char *start = ci_scan_token(c, &end);
  if (start && end < c->end) *end = '\0';
  return start;
}

bool ci_reads_as_name(CtString word) {
  if (!isalpha((unsigned char)word[0]) && word[0] != '_') return false;
  for (CtString p = word; *p; p++)
    if (!isalnum((unsigned char)*p) && *p != '_') return false;
  return strcmp(word, "NULL") != 0;
}

void ci_post_unknown_name(CtString word) {
  ci_report_position();
  ci_diag_string(CI_MSG_ASSIGN_UNKNOWN, word);
}

/* Set once a literal was refused for its range, so that a second reading
 * of the same literal (by its typedef's descriptor) posts nothing more. */
static bool ci_range_refused = false;

/* An integer literal, read whole: an optional sign and decimal digits,
 * nothing before or after them. One outside lowest .. highest is refused
 * with 660 (a negative number for an unsigned type among them). */
static bool ci_read_ranged(const char *token, long long lowest, long long highest, long long *out) {
  if (!ci_is_integer(token)) return false;
  if (ci_read_integer(token, lowest, highest, out)) return true;
  if (!ci_range_refused) ci_post_integer_range(token, lowest, highest);
  ci_range_refused = true;
  return false;
}

static bool ci_read_signed(const char *token, CtInt32 *out) {
  long long value;
  if (!ci_read_ranged(token, INT32_MIN, INT32_MAX, &value)) return false;
  *out = (CtInt32)value;
  return true;
}

static bool ci_read_unsigned_to(const char *token, CtNat32 highest, CtNat32 *out) {
  long long value;
  if (!ci_read_ranged(token, 0, highest, &value)) return false;
  *out = (CtNat32)value;
  return true;
}

static bool ci_read_unsigned(const char *token, CtNat32 *out) {
  return ci_read_unsigned_to(token, UINT32_MAX, out);
}

/* A real literal, read whole: decimal digits with an optional sign,
 * point and exponent (no hexadecimal, no words such as nan or inf). One
 * beyond the type's largest finite value is refused with 661; one too
 * small to be told from zero reads as the nearest value the type has. */
static bool ci_read_real(const char *token, bool single, double *out) {
  if (!*token || strspn(token, ".-+0123456789eE") != strlen(token)) return false;
  char *end = nullptr;
  const double value = strtod(token, &end);
  if (end == token || *end) return false;
  /* A float keeps what rounds to its largest value (as written with 8
   * digits): below FLT_MAX and half its last place. */
  if (!isfinite(value) || (single && fabs(value) >= 0x1.ffffffp+127)) {
    const double highest = single ? FLT_MAX : DBL_MAX;
    if (!ci_range_refused) ci_post_real_range(token, highest);
    ci_range_refused = true;
    return false;
  }
  *out = value;
  return true;
}

static bool ci_read_double(const char *token, CtDouble *out) {
  return ci_read_real(token, false, out);
}

static bool ci_read_float(const char *token, CtFloat *out) {
  double value;
  if (!ci_read_real(token, true, &value)) return false;
  *out = (CtFloat)value;
  return true;
}

static bool ci_read_boolean(const char *token, CtBoolean *out) {
  static const char *const truths[] = {"t", "T", "y", "Y", "on", "ON"};
  static const char *const falsehoods[] = {"f", "F", "n", "N", "off", "OFF"};
  const char *t = nullptr, *f = nullptr;
  for (const char *m : truths)
    if ((t = strstr(token, m))) break;
  for (const char *m : falsehoods)
    if ((f = strstr(token, m))) break;
  if (!t && !f) return false;
  *out = t && (!f || t < f) ? CV_TRUE : CV_FALSE;
  return true;
}

void ci_keep_storage(void *storage) {
  if (!storage) return;
  CiLiteral *l = (CiLiteral *)CvFreeListAllocate(ci_state->literal_pool);
  if (!l) return; /* better a leak than a function left holding freed memory */
  l->text = (char *)storage;
  l->next = ci_state->literals;
  ci_state->literals = l;
}

/* Kept until the interpreter stops: functions may hold on to the text. */
static char *ci_keep_literal(const char *text, size_t n) {
  CiLiteral *l = (CiLiteral *)CvFreeListAllocate(ci_state->literal_pool);
  char *copy = (char *)mm_alloc(n + 1);
  if (!l || !copy) {
    if (l) CvFreeListDeallocate(ci_state->literal_pool, l);
    mm_free(copy);
    return nullptr;
  }
  memcpy(copy, text, n);
  copy[n] = '\0';
  l->text = copy;
  l->next = ci_state->literals;
  ci_state->literals = l;
  return copy;
}

static bool ci_read_string(const char *token, CtString *out) {
  if (!strcmp(token, "NULL")) {
    *out = nullptr;
    return true;
  }
  size_t n = strlen(token);
  if (n < 2 || token[0] != '"' || token[n - 1] != '"') return false;
  char *text = ci_keep_literal(token + 1, n - 2);
  if (!text) return false;
  char *w = text;
  for (const char *r = text; *r; r++) {
    if (*r == '\\' && r[1]) {
      r++;
      const char *k = strchr("bfnrtv", *r);
      *w++ = k ? "\b\f\n\r\t\v"[k - "bfnrtv"] : *r;
    } else {
      *w++ = *r;
    }
  }
  *w = '\0';
  *out = text;
  return true;
}

/* A pointer written as a number is taken only when it names an object
 * the interpreter knows (ci_known.h); any other number is refused with
 * 650, as a mistyped name would otherwise reach memory at random. */
static bool ci_read_pointer(const char *token, CtPointer *out) {
  if (!strcmp(token, "NULL")) {
    *out = nullptr;
    return true;
  }
  CtPointer p;
  if (token[0] == '0' && token[1] == 'x' && token[2] &&
      strspn(token + 2, "0123456789abcdefABCDEF") == strlen(token + 2)) {
    p = (CtPointer)(uintptr_t)strtoull(token + 2, nullptr, 16);
  } else {
    CtInt32 n;
    if (!ci_read_signed(token, &n)) return false;
    p = (CtPointer)(intptr_t)n;
  }
  if (!ci_pointer_known(p)) {
    ci_post_unknown_pointer(token);
    return false;
  }
  *out = p;
  return true;
}

/* The reader of a plain value of a code, into the value part. */
static bool ci_read_scalar(CtNat32 code, const char *token, CtData *out) {
  switch (code) {
  case CV_TYPE_INT32: return ci_read_signed(token, &out->value.i32);
  case CV_TYPE_NAT32:
  case CV_TYPE_ENUM:
  case CV_TYPE_STATUS:
  case CV_TYPE_BITFIELD: return ci_read_unsigned(token, &out->value.n32);
  case CV_TYPE_FLOAT: return ci_read_float(token, &out->value.f32);
  case CV_TYPE_DOUBLE: return ci_read_double(token, &out->value.f64);
  case CV_TYPE_BOOLEAN: return ci_read_boolean(token, &out->value.i32);
  case CV_TYPE_STRING: return ci_read_string(token, &out->value.str);
  case CV_TYPE_POINTER: return ci_read_pointer(token, &out->value.ptr);
  case 45: {
    CtNat32 n;
    if (!ci_read_unsigned_to(token, UINT8_MAX, &n)) return false;
    out->value.words[0] = n & 0xff;
    return true;
  }
  default: return false;
  }
}

/* Opens a list token for reading its elements in place: a cursor over
 * the text between its brackets, or false when the token is no list. The
 * cursor may walk the elements more than once: each walk cuts them at the
 * same places. */
static bool ci_open_list(char *token, CiCursor *elements) {
  size_t n = strlen(token);
  if (n < 2 || !strchr("[{", token[0]) || !strchr("]}", token[n - 1])) return false;
  token[n - 1] = '\0';
  *elements = {token + 1, token + n - 1};
  return true;
}

/* Counts a list's elements without ending them, so that the reading pass
 * that follows finds the same tokens: a token that is only an '=' reads
 * as empty once ended, and a second reading would skip it. */
static size_t ci_count_elements(CiCursor elements) {
  size_t count = 0;
  for (char *end; ci_scan_token(&elements, &end);) count++;
  return count;
}

static void ci_post_list(int element, CtString rest) {
  ci_report_position();
  ss_diag_begin(CV_STATUS_FAILED, CI_MSG_LIST, CV_MODULE_INTERP);
  ss_diag_arg_int(element);
  ss_diag_arg_string(rest ? rest : "");
  ss_diag_post();
}

/* One list element of an element type: a variable or constant of that
 * type, or a literal of the element code. */
static bool ci_read_element(const CiType *type, char *token, CtData *out) {
  if (CiVariable *v = ci_find_variable(token)) {
    if (v->type->code == type->code && ci_effective_desc(v->type, v->desc)->kind == CI_PLAIN) {
      *out = v->value;
      return true;
    }
  }
  if (CiConstant *k = ci_find_constant(token)) {
    if (type->code == CV_TYPE_ENUM) {
      out->value.i32 = k->value;
      return true;
    }
  }
  return ci_read_scalar(type->code, token, out);
}

/* Reads count elements (count 0: as many as there are) of a list token:
 * the elements are counted, then read into storage of their number. A
 * list is as long as memory allows. */
static bool ci_read_list(const CiType *type, char *token, CtNat32 count, CtData *out,
                         void **storage) {
  char rest[512];
  snprintf(rest, sizeof rest, "%s", token);
  CiCursor elements;
  if (!ci_open_list(token, &elements)) return false;
  const size_t n = ci_count_elements(elements);
  if (count && n != count) {
    ci_post_list((int)(n < count ? n + 1 : count + 1), rest);
    return false;
  }
  CtNat32 size = ci_type_size(type->code);
  /* Handles list as pointer arrays: variable names and NULL. */
  CtNat32 array_code =
      type->code == CV_TYPE_POINTER ? (CtNat32)CV_TYPE_POINTER_ARRAY : ci_array_code(type->code);
  if (!size || !array_code) return false;
  char *bytes = (char *)ci_array_storage(n <= UINT32_MAX ? n : SIZE_MAX, size, 0);
  if (!bytes) return false;
  size_t k = 0;
  for (char *e; (e = ci_next_token(&elements)); k++) {
    CtData element = {};
    if (!ci_read_element(type, e, &element)) {
      ci_array_storage_free(bytes, n * size);
      /* An element that is only an '=' reads as empty: the list shows it. */
      ci_post_list(k + 1 > INT32_MAX ? INT32_MAX : (int)(k + 1), *e ? e : rest);
      return false;
    }
    memcpy(bytes + k * size, &element.value, size);
  }
  out->type = (CtDataType)array_code;
  out->value.array.count = (CtNat32)n;
  out->value.array.elements = bytes;
  *storage = bytes;
  return true;
}

/* A record held in the value itself: n floats or doubles from a list. */
static bool ci_read_record(char *token, int n, bool doubles, CtData *out) {
  CiCursor elements;
  if (!ci_open_list(token, &elements) || ci_count_elements(elements) != (size_t)n) return false;
  for (int k = 0; k < n; k++) {
    const char *e = ci_next_token(&elements);
    CtDouble d;
    CtFloat f;
    if (doubles ? !ci_read_double(e, &d) : !ci_read_float(e, &f)) return false;
    if (doubles)
      out->value.doubles[k] = d;
    else
      out->value.floats[k] = f;
  }
  return true;
}

CtBoolean ci_read_literal(const CiType *type, const CiTypeDesc *desc, char *token, CtData *out,
                          void **storage) {
  *storage = nullptr;
  CtData value = {};
  value.type = (CtDataType)type->code;
  bool ok;
  switch (desc->kind) {
  case CI_POINTER: ok = ci_read_pointer(token, &value.value.ptr); break;
  case CI_SIZED: ok = ci_read_list(type, token, desc->count, &value, storage); break;
  case CI_UNSIZED: ok = ci_read_list(type, token, 0, &value, storage); break;
  default:
    switch (type->code) {
    case CV_TYPE_COLOUR:
    case CV_TYPE_VECTOR:
    case CV_TYPE_POINT: ok = ci_read_record(token, 3, false, &value); break;
    case CV_TYPE_DOUBLE_POINT:
    case CV_TYPE_DOUBLE_VECTOR: ok = ci_read_record(token, 3, true, &value); break;
    case CV_TYPE_HPOINT: ok = ci_read_record(token, 4, false, &value); break;
    case CV_TYPE_BOUNDS: ok = ci_read_record(token, 6, false, &value); break;
    default: ok = ci_read_scalar(type->code, token, &value); break;
    }
  }
  if (ok) *out = value;
  return ok;
}

CtBoolean ci_read_typed_literal(const CiType *type, const CiTypeDesc *desc, char *token,
                                CtData *out, void **storage) {
  /* A list is taken apart in place: read it from a copy, so that a second
   * reading sees the text whole. */
  size_t n = strlen(token) + 1;
  char *copy = (char *)mm_alloc(n);
  if (!copy) return CV_FALSE;
  memcpy(copy, token, n);
  ci_range_refused = false;
  /* A type that names an array (CtMatrix) reads only a list: a number
   * read into it would fill the place of its count and elements. */
  const CtInt32 kind = ci_effective_desc(type, desc)->kind;
  const bool names_array = desc->kind == CI_PLAIN && (kind == CI_SIZED || kind == CI_UNSIZED);
  CtBoolean ok = names_array ? CV_FALSE : ci_read_literal(type, desc, copy, out, storage);
  /* A typedef whose own text reads the same way (a handle over
   * CtGenericPtr) is not read twice. */
  const bool same_reading =
      type->desc && type->desc->kind == CI_PLAIN && type->base && type->base->code == type->code;
  if (!ok && !ci_range_refused && type->desc && desc->kind == CI_PLAIN && !same_reading) {
    memcpy(copy, token, n);
    ok = ci_read_literal(type->base, type->desc, copy, out, storage);
    if (ok && out->type == (CtDataType)type->base->code) out->type = (CtDataType)type->code;
  }
  mm_free(copy);
  return ok;
}
