/* ci_rows.h - a module's interpreter table written as rows, and the plain
 * wrappers made from them.
 *
 * A function row names the function, its identifier and its registered
 * type texts; '>' before an argument's type marks an output. CI_FN makes
 * the wrapper from the row at compile time: each argument is read from its
 * CtData by the shape its type text gives (a scalar or handle from the
 * value word, a record by the address of the value part, an array by its
 * element pointer, a pointer argument as the pointer held) and converted
 * to the C parameter's type; the result is stored with the tag of the
 * registered result type. Rows that do more name a hand-written wrapper
 * (CI_FN_WRAP, CI_FN_NOFN). Constants, typedefs and aliases are rows too. */
#ifndef CI_ROWS_H
#define CI_ROWS_H

#include <stddef.h>
#include <string.h>

#include <initializer_list>
#include <type_traits>
#include <utility>

#include "ci_interp.h"

enum CiShape : CtInt32 { CI_SHAPE_VALUE, CI_SHAPE_RECORD, CI_SHAPE_ARRAY, CI_SHAPE_POINTER };
enum { CI_MAX_ROW_ARGS = 12 };

namespace ci_rows_detail {

constexpr bool same(const char *a, const char *b, size_t n) {
  for (size_t k = 0; k < n; k++)
    if (a[k] != b[k]) return false;
  return b[n] == '\0';
}
constexpr size_t base_length(const char *t) {
  size_t n = 0;
  while (t[n] && t[n] != '*' && t[n] != '[') n++;
  return n;
}
constexpr bool base_is(const char *t, std::initializer_list<const char *> names) {
  size_t n = base_length(t);
  for (const char *name : names)
    if (same(t, name, n)) return true;
  return false;
}

} // namespace ci_rows_detail

/* The shape of an argument's value by its type text. */
constexpr CtInt32 ci_shape_of(const char *text) {
  using namespace ci_rows_detail;
  if (*text == '>') text++;
  for (const char *p = text; *p; p++) {
    if (*p == '[') return CI_SHAPE_ARRAY;
    if (*p == '*') return CI_SHAPE_POINTER;
  }
  if (base_is(text, {"CtMatrix", "CtBounds2d"})) return CI_SHAPE_ARRAY;
  if (base_is(text, {"CtColour", "CtVector", "CtPoint", "CtHPoint", "CtBounds", "CtDoublePoint",
                     "CtDoubleVector"}))
    return CI_SHAPE_RECORD;
  return CI_SHAPE_VALUE;
}

/* The tag a plain wrapper gives its result: the code of the registered
 * result type (CtVoid: nothing stored). */
constexpr CtNat32 ci_result_tag(const char *text) {
  using namespace ci_rows_detail;
  if (base_is(text, {"CtVoid"})) return CV_TYPE_NULL;
  for (const char *p = text; *p; p++)
    if (*p == '*') return base_is(text, {"CtData"}) ? CV_TYPE_DATA_PTR : CV_TYPE_POINTER;
  if (base_is(text, {"CtStatus"})) return CV_TYPE_STATUS;
  if (base_is(text, {"CtNat32", "CtVersion", "CtPrimFlag"})) return CV_TYPE_NAT32;
  if (base_is(text, {"CtInt32"})) return CV_TYPE_INT32;
  if (base_is(text, {"CtBoolean"})) return CV_TYPE_BOOLEAN;
  if (base_is(text, {"CtFloat"})) return CV_TYPE_FLOAT;
  if (base_is(text, {"CtDouble"})) return CV_TYPE_DOUBLE;
  if (base_is(text, {"CtString"})) return CV_TYPE_STRING;
  if (base_is(text, {"CtFunc"})) return CV_TYPE_FUNCTION;
  /* Every type registered as a typedef of CtEnum (or of one). */
  if (base_is(text, {"CtEnum",
                     "CtBitfield",
                     "CtDataType",
                     "CtCallBack",
                     "CtExecute",
                     "CtControl",
                     "CtPrimType",
                     "CtProp",
                     "CtExpand",
                     "CtEdgeFlag",
                     "CtPropCallBack",
                     "CtGeomEntity",
                     "CtViewParam",
                     "CtProj",
                     "CtClip",
                     "CtTransformType",
                     "CtShaderClass",
                     "CtDriverConversion",
                     "CtDriverCompression",
                     "CtOutput",
                     "CtSurfFlag",
                     "CtSurfCallBack",
                     "CtSurfCurvCallBack",
                     "CtTopologyType",
                     "CtSegmentFlag",
                     "CtTriangulate",
                     "CtFacetCriterion",
                     "CtFacetMode",
                     "CtFacetShare",
                     "CtCubicBasisType"}))
    return CV_TYPE_ENUM;
  return CV_TYPE_POINTER;
}

/* What the plain wrapper of one row needs to know: a structural value,
 * usable as a template argument. */
struct CiSignature {
  CtNat32 result;
  CtInt32 shapes[CI_MAX_ROW_ARGS];
  consteval CiSignature(const char *result_text, std::initializer_list<const char *> args)
      : result(ci_result_tag(result_text)), shapes{} {
    int k = 0;
    for (const char *a : args) shapes[k++] = ci_shape_of(a);
  }
  consteval CiSignature(CtNat32 tag, std::initializer_list<const char *> args)
      : result(tag), shapes{} {
    int k = 0;
    for (const char *a : args) shapes[k++] = ci_shape_of(a);
  }
};

/* Reads one argument as the C parameter type P. */
template <class P>
inline P ci_arg(CtData &d, CtInt32 shape) {
  if constexpr (std::is_pointer_v<P>) {
    switch (shape) {
    case CI_SHAPE_RECORD: return (P)(void *)&d.value;
    case CI_SHAPE_ARRAY: return (P)d.value.array.elements;
    default: return (P)d.value.ptr;
    }
  } else if constexpr (std::is_class_v<P>) {
    P record;
    memcpy(&record, &d.value, sizeof record);
    return record;
  } else if constexpr (std::is_same_v<P, CtFloat>) {
    return d.value.f32;
  } else if constexpr (std::is_same_v<P, CtDouble>) {
    return d.value.f64;
  } else {
    return (P)d.value.i32;
  }
}

/* Stores a result under a tag. */
template <class R>
inline void ci_store_result(CtData *r, CtNat32 tag, R value) {
  r->type = (CtDataType)tag;
  if constexpr (std::is_pointer_v<R>)
    r->value.ptr = (CtPointer)value;
  else if constexpr (std::is_same_v<R, CtFloat>)
    r->value.f32 = value;
  else if constexpr (std::is_same_v<R, CtDouble>)
    r->value.f64 = value;
  else
    r->value.n32 = (CtNat32)value;
}

template <auto F, CiSignature S, class R, class... P, size_t... I>
inline void ci_plain_call(CtData *a, CtData *r, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    F(ci_arg<P>(a[I], S.shapes[I])...);
  } else {
    R value = F(ci_arg<P>(a[I], S.shapes[I])...);
    if (S.result != CV_TYPE_NULL) ci_store_result(r, S.result, value);
  }
}
template <auto F, CiSignature S, class R, class... P>
inline void ci_plain_dispatch(R (*)(P...), CtData *a, CtData *r) {
  ci_plain_call<F, S, R, P...>(a, r, std::index_sequence_for<P...>{});
}

/* The wrapper of a row that only passes values. */
template <auto F, CiSignature S>
void ci_plain_wrapper(CtData *a, CtData *r) {
  ci_plain_dispatch<F, S>(F, a, r);
}

/* One registered function. */
struct CiRow {
  CtString name, result;
  CtFunction function;
  CiWrapper wrapper;
  CtNat32 id;
  CtString args[CI_MAX_ROW_ARGS];
};

/* A function whose wrapper only passes values. */
#define CI_FN(F, id, R, ...)                                                             \
  {                                                                                      \
#F, R, (CtFunction)(F), &ci_plain_wrapper < F, CiSignature(R, {__VA_ARGS__})>, id, { \
      __VA_ARGS__                                                                        \
    }                                                                                    \
  }
/* The same, with the result stored under another tag than the registered
 * result type's code. */
#define CI_FN_TAGGED(F, id, R, tag, ...)                                                   \
  {                                                                                        \
#F, R, (CtFunction)(F), &ci_plain_wrapper < F, CiSignature(tag, {__VA_ARGS__})>, id, { \
      __VA_ARGS__                                                                          \
    }                                                                                      \
  }
/* A plain wrapper over F, registered under another name. */
#define CI_FN_AS(Name, F, id, R, ...)                                                    \
  {                                                                                      \
    Name, R, (CtFunction)(F), &ci_plain_wrapper<F, CiSignature(R, {__VA_ARGS__})>, id, { \
      __VA_ARGS__                                                                        \
    }                                                                                    \
  }
/* A function with a hand-written wrapper F_wrapper. */
#define CI_FN_WRAP(F, id, R, ...)                            \
  {                                                          \
#F, R, (CtFunction)(F), F##_wrapper, id, { __VA_ARGS__ } \
  }
/* A name registered without a function: its wrapper Name_wrapper works. */
#define CI_FN_NOFN(Name, id, R, ...)                       \
  {                                                        \
#Name, R, nullptr, Name##_wrapper, id, { __VA_ARGS__ } \
  }

struct CiConstRow {
  CtString type, name;
  CtInt32 value;
};
struct CiTypedefRow {
  CtString name, expression;
};
struct CiAliasRow {
  CtString text, function;
};

void ci_register_rows(const CiRow *rows, size_t n);
void ci_register_const_rows(const CiConstRow *rows, size_t n);
void ci_register_typedef_rows(const CiTypedefRow *rows, size_t n);
void ci_register_alias_rows(const CiAliasRow *rows, size_t n);
#define CI_COUNT(table) (sizeof(table) / sizeof((table)[0]))

/* Results of failed wrappers: a null handle or the failed-argument status. */
void ci_fail_handle(CtData *result);
void ci_fail_status(CtData *result);
/* True when the data holds a value tagged `tag`. Otherwise posts 653
 * naming `reader` (the function that would read it) and the two tags, and
 * the call counts as not made (ci_refuse_call). Null data: false, nothing
 * posted. Every wrapper that reads a data object's value as one type asks
 * this first. */
bool ci_data_holds(const CtData *data, CtDataType tag, CtString reader);
/* Reports a derived-count mismatch (490) for argument `argument`. */
void ci_report_derived_count(CtNat32 argument);
/* Counts derived from script values are taken in 64 bits, so that a
 * product or sum cannot wrap round to the length of a short array. True
 * when the array holds exactly `expected` elements; otherwise reports
 * 509 (ci_check_count) or 490 (ci_check_derived) for the argument. */
bool ci_check_count(CtNat32 actual, uint64_t expected, CtNat32 argument);
bool ci_check_derived(CtNat32 actual, uint64_t expected, CtNat32 argument);
/* Writes text through the current driver's text output. */
void ci_print(CtString text);
/* Formats one line into a local buffer of 128 bytes, or into a heap line
 * of the length needed when the text is longer, and writes it. */
void ci_print_format(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
