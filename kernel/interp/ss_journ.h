/* ss_journ.h - the journal: kernel API calls recorded as statements of the
 * command language, so that a run can be replayed as a command file.
 *
 * A journalled API function writes one statement:
 *
 *   if (ss_journal_suspend()) {
 *     ss_journal_write_pointer(result);   // a handle result, at statement start
 *     ss_journal_write_name("CvSomething");
 *     ss_journal_write_int32(argument);   // value writers, in argument order
 *     ss_journal_flush_line();
 *     ss_journal_resume();
 *   }
 *
 * Every word and value is followed by one blank; a statement longer than
 * the line continues after a backslash-newline. The state lives in the
 * system state record; the system module starts and stops the journal and
 * answers its two controls through it. */
#ifndef SS_JOURN_H
#define SS_JOURN_H

#include "cv.h"

/* Life and controls. */
CtStatus ss_journal_init(void);
CtStatus ss_journal_term(void);
CtStatus ss_journal_control_set(CtControl id, CtData *value);
CtStatus ss_journal_control_get(CtControl id, CtData *out);
CtStatus ss_journal_write_default(CtString text); /* default CV_CALL_JOURNAL_TEXT */

/* Statement protocol. */
CtBoolean ss_journal_suspend(void);
void ss_journal_resume(void);
void ss_journal_write_name(CtString function_name);
void ss_journal_flush_line(void);
void ss_journal_break_line(void);
void ss_journal_emit(const char *line);
void ss_journal_write_word(CtString text);
void ss_journal_write_text(CtString text);

/* Value writers. */
void ss_journal_write_int32(CtInt32 value);
void ss_journal_write_nat32(CtNat32 value);
void ss_journal_write_enum(CtEnum value);
void ss_journal_write_status(CtStatus value);
void ss_journal_write_bitfield(CtBitfield value);
void ss_journal_write_int16(CtInt32 value);
void ss_journal_write_nat16(CtNat32 value);
void ss_journal_write_nat8(CtNat32 value);
void ss_journal_write_float(CtFloat value);
void ss_journal_write_double(CtDouble value);
void ss_journal_write_boolean(CtBoolean value);
void ss_journal_write_string(CtString value);
void ss_journal_write_pointer(const void *value);
void ss_journal_write_pointer_address(const void *value);
void ss_journal_write_hex(CtNat32 value);
void ss_journal_write_raw_pointer(const void *value);

void ss_journal_write_int32_list(CtNat32 n, const CtInt32 *values);
void ss_journal_write_nat32_list(CtNat32 n, const CtNat32 *values);
void ss_journal_write_int16_list(CtNat32 n, const CtInt16 *values);
void ss_journal_write_nat16_list(CtNat32 n, const CtNat16 *values);
void ss_journal_write_nat8_list(CtNat32 n, const CtNat8 *values);
void ss_journal_write_float_list(CtNat32 n, const CtFloat *values);
void ss_journal_write_double_list(CtNat32 n, const CtDouble *values);
void ss_journal_write_pointer_list(CtNat32 n, const void *const *values);
void ss_journal_write_colour(const CtColour *value);
void ss_journal_write_vector(const CtVector *value);
void ss_journal_write_point(const CtPoint *value);
void ss_journal_write_hpoint(const CtHPoint *value);
void ss_journal_write_bounds(const CtBounds *value);
void ss_journal_write_double_point(const CtDoublePoint *value);
void ss_journal_write_double_vector(const CtDoubleVector *value);
void ss_journal_write_plane(const CtDouble *value); /* four doubles */
void ss_journal_write_matrix(const CtDouble *value); /* sixteen doubles */
void ss_journal_write_doubles(CtNat32 n, const CtDouble *values); /* no brackets */
void ss_journal_write_floats(CtNat32 n, const CtFloat *values);   /* no brackets */
void ss_journal_write_output(void); /* a scalar output argument: writes nothing */

void ss_journal_write_call_pointer(CtString name, const void *pointer);
/* A CtData argument: its own statement filling ADV, then "ADV" in place. */
void ss_journal_write_data(const CtData *value);
/* A property value whose CtData points at its elements: a declaration, an
 * assignment and a statement filling ADV, then "ADV" in place. */
void ss_journal_declare_array(CtNat32 property, const CtData *value);
/* A matrix given by its address: a CtMatrix variable declared and filled
 * by statements of their own, then "&" and its name in place. */
void ss_journal_declare_matrix(const CtDouble *matrix);
/* Vertex property values by property id (pointer names, four, two, three
 * floats or nothing each). */
void ss_journal_write_vertex_values(CtNat32 count, CtNat32 property, const void *values);
void ss_journal_write_vertex_lists(CtNat32 count, CtNat32 n, const CtNat32 *properties,
                                   const void *const *values);

/* Journalled API functions.
 *
 * The statement of a journalled call is written from the function's
 * interpreter registration (its type texts say how each argument is
 * written), by the writer the interpreter installs when it starts; with no
 * interpreter nothing is written. A journalled function is defined with
 * SS_JOURNALLED in place of its signature:
 *
 *   SS_JOURNALLED(CtPrim, CvPrimitiveCreate, (CtContents c, CtPrimType t), c, t) {
 *     ...the body, as before...
 *   }
 *
 * The public function suspends the journal, runs the body (whose own API
 * calls are then not journalled), writes its statement and resumes. The
 * arguments reach the writer as CtData values: handles, strings and
 * arrays as pointers (tagged CV_TYPE_POINTER), numbers as themselves, the
 * kernel's records (pointed to or by value) copied into the value. */
typedef void (*SsJournalStatementWriter)(CtString name, const CtData *args, CtNat32 n,
                                         const CtData *result);
void ss_journal_set_statement_writer(SsJournalStatementWriter writer);
void ss_journal_statement(CtString name, const CtData *args, CtNat32 n, const CtData *result);

#ifdef __cplusplus
#include <string.h>

#include <type_traits>

/* The kernel's small records, which a journal writes by value. */
template <class T>
inline constexpr bool ss_journal_record =
    std::is_same_v<T, CtColour> || std::is_same_v<T, CtVector> || std::is_same_v<T, CtPoint> ||
    std::is_same_v<T, CtHPoint> || std::is_same_v<T, CtBounds> ||
    std::is_same_v<T, CtDoublePoint> || std::is_same_v<T, CtDoubleVector>;

template <class T>
inline CtData ss_journal_datum(T value) {
  CtData d = {};
  if constexpr (std::is_pointer_v<T>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (ss_journal_record<Pointee>) {
      if (value) memcpy(&d.value, (const void *)value, sizeof(Pointee));
    } else {
      d.type = CV_TYPE_POINTER; /* a record may also come as its elements */
      d.value.ptr = (CtPointer)value;
    }
  } else if constexpr (std::is_class_v<T>) {
    static_assert(sizeof(T) <= sizeof d.value, "a record fits a CtData value");
    memcpy(&d.value, &value, sizeof value);
  } else if constexpr (std::is_same_v<T, CtFloat>) {
    d.value.f32 = value;
  } else if constexpr (std::is_same_v<T, CtDouble>) {
    d.value.f64 = value;
  } else {
    d.value.n32 = (CtNat32)value;
  }
  return d;
}

template <class R, class... P, class... A>
inline R ss_journalled(CtString name, R (*body)(P...), A... args) {
  if (!ss_journal_suspend()) return body(args...);
  CtData values[sizeof...(P) + 1] = {ss_journal_datum<P>(args)...};
  if constexpr (std::is_void_v<R>) {
    body(args...);
    ss_journal_statement(name, values, sizeof...(P), nullptr);
    ss_journal_resume();
  } else {
    R result = body(args...);
    CtData r = ss_journal_datum<R>(result);
    ss_journal_statement(name, values, sizeof...(P), &r);
    ss_journal_resume();
    return result;
  }
}

#define SS_JOURNALLED(R, Name, Params, ...)                                              \
  static R Name##_body Params;                                                           \
  R Name Params { return ss_journalled(#Name, Name##_body __VA_OPT__(, ) __VA_ARGS__); } \
  static R Name##_body Params
#endif

#endif
