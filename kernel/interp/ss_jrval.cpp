/* ss_jrval.cpp - the journal's value writers, data statements and array
 * declarations.
 *
 * Each writer formats its value followed by one blank. Ordinary values are
 * written only inside a statement (after its name); pointer-like values
 * (pointer names, hexadecimal, raw pointers) are written at the start of a
 * statement too, where they name the call's result. A pointer's name is
 * its hexadecimal digits reversed behind a 'P', so the name of 0x1f is
 * "Pf1000000"; pointers print with at least 8 digits. */
#include <stdio.h>
#include <string.h>

#include "core/ss_vars.h"
#include "ss_journ.h"
#include "ss_jrnl.h"

/* Vertex property ids the vertex writers distinguish. */
#define SS_PROP_VERT_NEXT 0x402u
#define SS_PROP_VERT_SCREEN 0x403u
#define SS_PROP_VERT_CONVERT 0x405u
#define SS_PROP_VERT_PARAMETRICCOORDS 0x407u
#define SS_PROP_VERT_PARAMETRICCHANGE 0x408u
#define SS_PROP_VERT_TEXCOORDS 0x40Au
#define SS_PROP_VERT_FLAGS 0x40Cu

#define SS_CALLBACK_PROPERTY_ENQUIRE 0x20001u
// Answers through its pointers. The array declaration asks for all four values; the vertex code
// wants the size and passes null for the other three, so a function installed in this slot has to
// accept null there. A return of 0 counts as success.
typedef CtStatus (*SsPropertyEnquire)(CtNat32 property, CtString *name, CtDataType *type,
                                      CtNat32 *count, CtNat32 *size);

/* The state when a value may be written now. */
static SsJournalState *ss_journal_value_state(void) {
  SsJournalState *j = ss_journal_active();
  // At the start of a statement no name has been written yet, so an ordinary value has nothing to
  // belong to. The null makes the writers drop it silently.
  return j && !j->statement_start ? j : nullptr;
}

static void ss_journal_value(const char *text) {
  // The length includes the trailing blank and serves as the break test too, so a number moves to
  // the next line whole. "-12 " takes 4 columns: at column 73 it ends at 77 and stays, at column
  // 74 it would reach 78 and the line breaks first.
  size_t length = strlen(text);
  ss_journal_put(text, length, length, false);
}

void ss_journal_write_int32(CtInt32 value) {
  if (!ss_journal_value_state()) return;
  char text[32];
  snprintf(text, sizeof text, "%i ", (int)value);
  ss_journal_value(text);
}

void ss_journal_write_nat32(CtNat32 value) {
  if (!ss_journal_value_state()) return;
  char text[32];
  snprintf(text, sizeof text, "%u ", (unsigned)value);
  ss_journal_value(text);
}

void ss_journal_write_enum(CtEnum value) { ss_journal_write_nat32(value); }
void ss_journal_write_status(CtStatus value) { ss_journal_write_nat32(value); }
void ss_journal_write_bitfield(CtBitfield value) { ss_journal_write_nat32(value); }
// The narrowing cast restores the sign of a 16-bit value that arrived in a wider word: 65535 is
// written as -1.
void ss_journal_write_int16(CtInt32 value) { ss_journal_write_int32((CtInt16)value); }
// The mask drops whatever lies above the low 16 bits, so a sign-extended -1 is written as 65535.
// The 8-bit writer below does the same with 255.
void ss_journal_write_nat16(CtNat32 value) { ss_journal_write_nat32(value & 0xFFFFu); }
void ss_journal_write_nat8(CtNat32 value) { ss_journal_write_nat32(value & 0xFFu); }

void ss_journal_write_float(CtFloat value) {
  if (!ss_journal_value_state()) return;
  char text[48];
  // Eight significant digits, with trailing zeros dropped by %g: 0.1f gives "0.1" and one third
  // gives "0.33333334".
  snprintf(text, sizeof text, "%.*g ", 8, (double)value);
  ss_journal_value(text);
}

void ss_journal_write_double(CtDouble value) {
  if (!ss_journal_value_state()) return;
  char text[48];
  // Seventeen significant digits are enough for any finite double to read back as the same value,
  // at the price of longer text: 0.1 becomes 0.10000000000000001. The longest result has 24
  // characters and the blank, well inside the buffer.
  snprintf(text, sizeof text, "%.*g ", 17, value);
  ss_journal_value(text);
}

void ss_journal_write_boolean(CtBoolean value) {
  // A value other than 0 or 1 has no word of its own, so nothing is written for it.
  if (!ss_journal_value_state() || (value != 0 && value != 1)) return;
  const char *text = value ? "TRUE " : "FALSE ";
  // The test is 5 for both words, so they break at the same place: column 72 is the last where
  // either may start. The blank after FALSE is not counted.
  ss_journal_put(text, strlen(text), 5, false);
}

void ss_journal_write_string(CtString value) {
  if (!ss_journal_value_state()) return;
  // A null string is written as an empty pair of quotes, so the argument still holds its place in
  // the statement.
  if (!value) value = "";
  /* Escaped length first: it decides the break. */
  size_t escaped = 0;
  // The loop stops at the NUL before strchr sees it. That matters because strchr also finds the
  // terminator of its list and would count it as an escape.
  for (const char *p = value; *p; p++) escaped += strchr("\b\t\n\v\f\r\\\"", *p) ? 2 : 1;
  SsJournalState *j = ss_journal_active();
  // The 3 stands for the two quotes and the blank, the 1 for a spare column. "abc" and a tab need
  // 5 characters escaped, 9 in all, so the string stays on the line up to column 68 and moves to a
  // new one from 69. At column 0 a break would gain no room, so a string longer than a line simply
  // starts there.
  if (j->column > 0 && (size_t)j->column + escaped + 3 + 1 > SS_JOURNAL_LAST_COLUMN)
    ss_journal_break_line();
  char unit[3] = {0, 0, 0};
  // The break was decided above for the string as a whole, so the pieces pass a test of 0 and do
  // not ask for an earlier one. A string too long for one line is split by ss_journal_put as the
  // columns run out.
  ss_journal_put("\"", 1, 0, false);
  for (const char *p = value; *p; p++) {
    /* Backslash and quote are escaped too: the reader takes \c as c. */
    static const char controls[] = "\b\t\n\v\f\r\\\"", letters[] = "btnvfr\\\"";
    const char *c = strchr(controls, *p);
    if (c) {
      unit[0] = '\\';
      // The two tables run in parallel: a newline is found at index 2 of controls, and letters[2]
      // is 'n'. A new escape needs an entry at the same place in both, and in the list used for
      // counting above.
      unit[1] = letters[c - controls];
      // Backslash and letter go out as one escaped piece, so a line break cannot fall between them
      // and change what the reader sees.
      ss_journal_put(unit, 2, 0, true);
    } else {
      ss_journal_put(p, 1, 0, false);
    }
  }
  ss_journal_put("\" ", 2, 0, false);
}

/* The pointer's name written into out: 'P', the digits reversed, a blank. */
static void ss_journal_pointer_name(const void *value, char *out, size_t size) {
  char text[32];
  // The text is built back to front so that one reversal gives the name: 0x1f makes " 0000001fP",
  // which turns into "Pf1000000 " with the blank at the end.
  int n = snprintf(text, sizeof text, " %08lxP", (unsigned long)(CtWord)value);
  // All n characters are copied without regard to size, so out needs room for them and the NUL. A
  // 64-bit address takes at most 18 characters; the callers here pass 32 and 39 bytes.
  for (int k = 0; k < n; k++) out[k] = text[n - 1 - k];
  out[n < (int)size ? n : (int)size - 1] = '\0';
}

/* Writers that may name a call's result: at statement start they mark it. */
static SsJournalState *ss_journal_result_state(void) {
  SsJournalState *j = ss_journal_active();
  if (j && j->statement_start) j->result_written = 1;
  // Unlike ss_journal_value_state this answers the state at a statement start as well, and null
  // just when the journal is off.
  return j;
}

void ss_journal_write_pointer(const void *value) {
  if (!ss_journal_result_state()) return;
  char name[32];
  if (value)
    ss_journal_pointer_name(value, name, sizeof name);
  else
    snprintf(name, sizeof name, "NULL ");
  // The test is a fixed 10, the length of a name with 8 digits and its blank. NULL and longer
  // names use it too, so pointers all break from column 68 on.
  ss_journal_put(name, strlen(name), 10, false);
}

// An address is an argument and cannot stand for a call's result, so it uses the stricter gate and
// is dropped at a statement start. The name is built one character in, behind the '&'.
void ss_journal_write_pointer_address(const void *value) {
  if (!ss_journal_value_state()) return;
  char name[40] = "&";
  if (value)
    ss_journal_pointer_name(value, name + 1, sizeof name - 1);
  else
    snprintf(name + 1, sizeof name - 1, "NULL ");
  ss_journal_put(name, strlen(name), 10, false);
}

// Zero is written as NULL, not 0x0, and like a pointer the value may open a statement as the
// call's result.
void ss_journal_write_hex(CtNat32 value) {
  if (!ss_journal_result_state()) return;
  char text[32];
  if (value)
    snprintf(text, sizeof text, "0x%x ", (unsigned)value);
  else
    snprintf(text, sizeof text, "NULL ");
  ss_journal_put(text, strlen(text), 10, false);
}

void ss_journal_write_raw_pointer(const void *value) {
  if (!ss_journal_result_state()) return;
  char text[40];
  // The form of %p is left to the C library. NULL is spelled out in the other branch so that a
  // null does not depend on it.
  if (value)
    snprintf(text, sizeof text, "%p ", value);
  else
    snprintf(text, sizeof text, "NULL ");
  ss_journal_put(text, strlen(text), 10, false);
}

void ss_journal_write_output(void) {}

/* ---- lists -------------------------------------------------------------- */

static bool ss_journal_list_begin(void) {
  // The gate is tested once for the whole list. Otherwise the brackets could appear around values
  // that the element writers then refuse.
  if (!ss_journal_value_state()) return false;
  ss_journal_write_word("[");
  return true;
}

static void ss_journal_list_element(void) {
  // The state is used without a null test, because ss_journal_list_begin has already found the
  // journal active.
  SsJournalState *j = ss_journal_active();
  // Every element is given 10 columns whatever its real length, so a line inside a list ends once
  // column 68 is reached. An element longer than that can still be moved by its own writer's test.
  if (j->column > 0 && (size_t)j->column + 10 > SS_JOURNAL_LAST_COLUMN) ss_journal_break_line();
}

// Defines a list writer from an element writer. With n of 0 just the brackets are written and
// values is not read, so it may then be null.
#define SS_JOURNAL_LIST(name, Ctype, writer)                         \
  void name(CtNat32 n, const Ctype *values) {                        \
    if (!ss_journal_list_begin()) return;                            \
    for (CtNat32 k = 0; k < n; k++) {                                \
      ss_journal_list_element();                                     \
      writer(values[k]);                                             \
    }                                                                \
    ss_journal_write_word("]");                                      \
  }

SS_JOURNAL_LIST(ss_journal_write_int32_list, CtInt32, ss_journal_write_int32)
SS_JOURNAL_LIST(ss_journal_write_nat32_list, CtNat32, ss_journal_write_nat32)
SS_JOURNAL_LIST(ss_journal_write_int16_list, CtInt16, ss_journal_write_int16)
SS_JOURNAL_LIST(ss_journal_write_nat16_list, CtNat16, ss_journal_write_nat16)
SS_JOURNAL_LIST(ss_journal_write_nat8_list, CtNat8, ss_journal_write_nat8)
SS_JOURNAL_LIST(ss_journal_write_float_list, CtFloat, ss_journal_write_float)
SS_JOURNAL_LIST(ss_journal_write_double_list, CtDouble, ss_journal_write_double)
SS_JOURNAL_LIST(ss_journal_write_pointer_list, void *const, ss_journal_write_pointer)

void ss_journal_write_colour(const CtColour *v) { ss_journal_write_float_list(3, &v->red); }
// The record writers read a record as an array starting at its first member. This holds while the
// members are of one type, adjacent and in the order the journal should show; reordering them in
// the struct changes the output.
void ss_journal_write_vector(const CtVector *v) { ss_journal_write_float_list(3, &v->x); }
void ss_journal_write_point(const CtPoint *v) { ss_journal_write_float_list(3, &v->x); }
void ss_journal_write_hpoint(const CtHPoint *v) { ss_journal_write_float_list(4, &v->x); }
void ss_journal_write_bounds(const CtBounds *v) { ss_journal_write_float_list(6, &v->xmin); }
void ss_journal_write_double_point(const CtDoublePoint *v) {
  ss_journal_write_double_list(3, &v->x);
}
void ss_journal_write_double_vector(const CtDoubleVector *v) {
  ss_journal_write_double_list(3, &v->x);
}
void ss_journal_write_plane(const CtDouble *v) { ss_journal_write_double_list(4, v); }
void ss_journal_write_matrix(const CtDouble *v) { ss_journal_write_double_list(16, v); }

// Writes the values without brackets, for callers that put them among other arguments or inside
// brackets of their own.
void ss_journal_write_doubles(CtNat32 n, const CtDouble *values) {
  for (CtNat32 k = 0; k < n; k++) ss_journal_write_double(values[k]);
}

void ss_journal_write_floats(CtNat32 n, const CtFloat *values) {
  for (CtNat32 k = 0; k < n; k++) ss_journal_write_float(values[k]);
}

void ss_journal_write_call_pointer(CtString name, const void *pointer) {
  if (!ss_journal_active()) return;
  ss_journal_write_word(name);
  ss_journal_write_pointer(pointer);
  ss_journal_flush_line();
}

/* ---- data statements ---------------------------------------------------- */

/* Moves the line under way aside and starts an empty one. */
static void ss_journal_save(SsJournalState *j) {
  memcpy(j->saved_line, j->line, SS_JOURNAL_LINE - 2);
  j->saved_column = j->column;
  j->column = 0;
  j->line[0] = '\0';
}

static void ss_journal_restore(SsJournalState *j) {
  memcpy(j->line, j->saved_line, SS_JOURNAL_LINE - 2);
  j->column = j->saved_column;
  // The copy stops 2 bytes short of the full line size, so the terminator is put back by hand at
  // the restored column.
  j->line[j->column] = '\0';
}

// A CtData argument cannot be written in place. A statement filling ADV goes out on a line of its
// own first, and the interrupted statement then continues with ADV as the argument: an integer 5
// gives CvDataSetInt32 with ADV and 5, then ADV in the original line.
void ss_journal_write_data(const CtData *value) {
  SsJournalState *j = ss_journal_active();
  if (!j || !j->saved_line || !value) return;
  ss_journal_save(j);
  const CtData *d = value;
  // Read before the type is known; the number has a meaning just in the array cases below, which
  // are the ones that use it.
  CtNat32 count = d->value.array.count;
  switch (d->type) {
    case CV_TYPE_INT32: ss_journal_write_word("CvDataSetInt32 ADV"); ss_journal_write_int32(d->value.i32); break;
    case CV_TYPE_NAT32: ss_journal_write_word("CvDataSetNat32 ADV"); ss_journal_write_nat32(d->value.n32); break;
    case CV_TYPE_FLOAT: ss_journal_write_word("CvDataSetFloat ADV"); ss_journal_write_float(d->value.f32); break;
    case CV_TYPE_DOUBLE: ss_journal_write_word("CvDataSetDouble ADV"); ss_journal_write_double(d->value.f64); break;
    case CV_TYPE_ENUM: ss_journal_write_word("CvDataSetEnum ADV"); ss_journal_write_nat32(d->value.n32); break;
    case CV_TYPE_BOOLEAN: ss_journal_write_word("CvDataSetBoolean ADV"); ss_journal_write_boolean(d->value.i32); break;
    case CV_TYPE_COLOUR: ss_journal_write_word("CvDataSetColour ADV"); ss_journal_write_float_list(3, d->value.floats); break;
    case CV_TYPE_VECTOR: ss_journal_write_word("CvDataSetVector ADV"); ss_journal_write_float_list(3, d->value.floats); break;
    case CV_TYPE_POINT: ss_journal_write_word("CvDataSetPoint ADV"); ss_journal_write_float_list(3, d->value.floats); break;
    case CV_TYPE_STRING: ss_journal_write_word("CvDataSetString ADV"); ss_journal_write_string(d->value.str); break;
    // Typed pointers are all written through the generic setter, so the journal keeps the address
    // and not the pointed-at type.
    case CV_TYPE_POINTER: case CV_TYPE_INT32_PTR: case CV_TYPE_NAT32_PTR: case CV_TYPE_FLOAT_PTR:
    case CV_TYPE_DOUBLE_PTR: case CV_TYPE_ENUM_PTR: case CV_TYPE_BOOLEAN_PTR: case CV_TYPE_COLOUR_PTR:
    case CV_TYPE_VECTOR_PTR: case CV_TYPE_POINT_PTR: case CV_TYPE_DATA_PTR:
      ss_journal_write_word("CvDataSetGenericPtr ADV");
      ss_journal_write_pointer(d->value.ptr);
      break;
    case CV_TYPE_STATUS: ss_journal_write_word("CvDataSetStatus ADV"); ss_journal_write_nat32(d->value.n32); break;
    case CV_TYPE_INT32_ARRAY:
      ss_journal_write_word("CvDataSetInt32Array ADV");
      ss_journal_write_int32_list(count, (const CtInt32 *)d->value.array.elements);
      break;
    case CV_TYPE_NAT32_ARRAY:
      ss_journal_write_word("CvDataSetNat32Array ADV");
      ss_journal_write_nat32_list(count, (const CtNat32 *)d->value.array.elements);
      break;
    case CV_TYPE_FLOAT_ARRAY:
      ss_journal_write_word("CvDataSetFloatArray ADV");
      ss_journal_write_float_list(count, (const CtFloat *)d->value.array.elements);
      break;
    case CV_TYPE_DOUBLE_ARRAY:
      ss_journal_write_word("CvDataSetDoubleArray ADV");
      ss_journal_write_double_list(count, (const CtDouble *)d->value.array.elements);
      break;
    case CV_TYPE_ENUM_ARRAY:
      ss_journal_write_word("CvDataSetEnumArray ADV");
      ss_journal_write_nat32_list(count, (const CtNat32 *)d->value.array.elements);
      break;
    case CV_TYPE_HPOINT: ss_journal_write_word("CvDataSetHPoint ADV"); ss_journal_write_float_list(4, d->value.floats); break;
    case CV_TYPE_BITFIELD: ss_journal_write_word("CvDataSetBitfield ADV"); ss_journal_write_nat32(d->value.n32); break;
    case CV_TYPE_DOUBLE_POINT:
    case CV_TYPE_DOUBLE_VECTOR:
      ss_journal_write_word(d->type == CV_TYPE_DOUBLE_POINT ? "CvDataSetDoublePoint ADV"
                                                             : "CvDataSetDoubleVector ADV");
      ss_journal_write_double_list(3, d->value.doubles);
      break;
    case CV_TYPE_BOUNDS: ss_journal_write_word("CvDataSetBounds ADV"); ss_journal_write_float_list(6, d->value.floats); break;
    default: ss_journal_write_int32(d->value.i32); break;
  }
  // The data statement has to be flushed before the restore, which overwrites the line buffer. ADV
  // comes last because it belongs to the restored line.
  ss_journal_flush_line();
  ss_journal_restore(j);
  ss_journal_write_word("ADV");
}

// Writes up to three statements ahead of the one under way. Three floats at 0x1f give a
// declaration of CtFloat[3] with Pf1000000, an assignment of the bracketed values to that name,
// and a CvDataSetGenericPtr putting the name into ADV.
void ss_journal_declare_array(CtNat32 property, const CtData *value) {
  SsJournalState *j = ss_journal_active();
  if (!j || !j->saved_line || !value) return;
  // The journal is suspended around the enquiry so that its work leaves no text in the middle of
  // this statement. It is resumed just when this suspend reported that it took effect.
  CtBoolean suspended = ss_journal_suspend();
  // With the mark cleared, value writers accept their values and a pointer written next is not
  // taken for the call's result.
  j->statement_start = 0;
  CtString name = nullptr;
  CtDataType type = CV_TYPE_NULL;
  CtNat32 count = 0, size = 0;
  SsPropertyEnquire enquire = (SsPropertyEnquire)CvCallBackGet(SS_CALLBACK_PROPERTY_ENQUIRE);
  // Without a callback the type stays CV_TYPE_NULL and the count 0. No array is declared then, and
  // the pointer alone goes into ADV.
  if (enquire) enquire(property, &name, &type, &count, &size);
  if (suspended) ss_journal_resume();

  ss_journal_save(j);
  const void *elements = value->value.ptr;
  const char *declaration = nullptr;
  switch (type) {
    case CV_TYPE_INT32: declaration = "CtInt32[%d]"; break;
    case CV_TYPE_NAT32: declaration = "CtNat32[%d]"; break;
    case CV_TYPE_FLOAT: declaration = "CtFloat[%d]"; break;
    case CV_TYPE_DOUBLE: declaration = "CtDouble[%d]"; break;
    case CV_TYPE_ENUM: declaration = "CtEnum[%d]"; break;
    case CV_TYPE_INT16: declaration = "CtInt16[%d]"; break;
    case CV_TYPE_NAT16: declaration = "CtNat16[%d]"; break;
    case CV_TYPE_BITFIELD: declaration = "CtBitfield[%d]"; break;
    default: break;
  }
  if (declaration && elements) {
    char word[32];
    snprintf(word, sizeof word, declaration, (int)count);
    ss_journal_write_word(word);
    ss_journal_write_pointer(elements);
    ss_journal_flush_line();
    ss_journal_write_pointer(elements);
    ss_journal_write_word("=");
    switch (type) {
      case CV_TYPE_INT32: ss_journal_write_int32_list(count, (const CtInt32 *)elements); break;
      case CV_TYPE_FLOAT: ss_journal_write_float_list(count, (const CtFloat *)elements); break;
      case CV_TYPE_DOUBLE: ss_journal_write_double_list(count, (const CtDouble *)elements); break;
      case CV_TYPE_INT16: ss_journal_write_int16_list(count, (const CtInt16 *)elements); break;
      case CV_TYPE_NAT16: ss_journal_write_nat16_list(count, (const CtNat16 *)elements); break;
      // Unsigned integers, enums and bitfields arrive here and share the 32-bit unsigned writer.
      default: ss_journal_write_nat32_list(count, (const CtNat32 *)elements); break;
    }
  }
  ss_journal_flush_line();
  ss_journal_write_word("CvDataSetGenericPtr ADV");
  ss_journal_write_pointer(elements);
  ss_journal_flush_line();
  ss_journal_restore(j);
  ss_journal_write_word("ADV");
}

void ss_journal_declare_matrix(const CtDouble *matrix) {
  SsJournalState *j = ss_journal_active();
  if (!matrix) {
    // A null matrix needs no declaration, so NULL is written straight into the current statement.
    ss_journal_write_pointer(nullptr);
    return;
  }
  if (!j || !j->saved_line) return;
  ss_journal_save(j);
  ss_journal_write_word("CtMatrix");
  ss_journal_write_pointer(matrix);
  ss_journal_flush_line();
  ss_journal_write_pointer(matrix);
  ss_journal_write_word("=");
  ss_journal_write_double_list(16, matrix);
  ss_journal_flush_line();
  ss_journal_restore(j);
  // The declaration and the 16 values are out by now, so the resumed statement can refer to the
  // matrix by name, as in "&Pf1000000".
  ss_journal_write_pointer_address(matrix);
}

/* ---- vertex values ------------------------------------------------------ */

/* The bytes a vertex holds of a property, as the constructors read them
 * from its values: its registered size when it is a vertex property, else
 * 0 (an unknown property, or one not stored in vertices, is not read).
 * Without the geometry module to ask, the layout its id names. */
static CtNat32 ss_journal_vertex_size(CtNat32 property) {
  // Vertex properties have ids 0x400 to 0x4FF: 0x40A shifts down to 4 and passes, 0x501 gives 5
  // and is treated as holding nothing.
  if ((property >> 8) != 4) return 0;
  SsPropertyEnquire enquire = (SsPropertyEnquire)CvCallBackGet(SS_CALLBACK_PROPERTY_ENQUIRE);
  if (!enquire) {
    if (property == SS_PROP_VERT_NEXT || property == SS_PROP_VERT_CONVERT) return sizeof(void *);
    if (property == SS_PROP_VERT_SCREEN) return 4 * sizeof(CtFloat);
    if (property == SS_PROP_VERT_PARAMETRICCOORDS || property == SS_PROP_VERT_PARAMETRICCHANGE ||
        property == SS_PROP_VERT_TEXCOORDS)
      return 2 * sizeof(CtFloat);
    return 3 * sizeof(CtFloat);
  }
  CtBoolean suspended = ss_journal_suspend();
  CtNat32 size = 0;
  // A failed enquiry may have left something in size, so it is cleared; a size of 0 keeps the
  // writers from reading the values at all.
  if (enquire(property, nullptr, nullptr, nullptr, &size) != 0) size = 0;
  if (suspended) ss_journal_resume();
  return size;
}

/* How one vertex value of a property is written: pointers, or n floats,
 * never more than the vertex holds of it. */
static void ss_journal_vertex_layout(CtNat32 property, bool *pointers, CtNat32 *floats) {
  // The division rounds down, so 12 bytes give 3 floats and 10 bytes give 2. Flags get neither
  // pointers nor floats and are passed over in the output.
  const CtNat32 size = ss_journal_vertex_size(property);
  *pointers =
      (property == SS_PROP_VERT_NEXT || property == SS_PROP_VERT_CONVERT) && size >= sizeof(void *);
  *floats = *pointers || property == SS_PROP_VERT_FLAGS ? 0 : size / (CtNat32)sizeof(CtFloat);
}

static size_t ss_journal_vertex_stride(CtNat32 property) {
  bool pointers;
  CtNat32 floats;
  ss_journal_vertex_layout(property, &pointers, &floats);
  if (pointers) return sizeof(void *);
  // Flags are not written, yet they take up space in the caller's array, so the step to the next
  // vertex is still one word.
  if (property == SS_PROP_VERT_FLAGS) return sizeof(CtNat32);
  return floats * sizeof(CtFloat);
}

void ss_journal_write_vertex_values(CtNat32 count, CtNat32 property, const void *values) {
  if (!values) return;
  bool pointers;
  CtNat32 floats;
  ss_journal_vertex_layout(property, &pointers, &floats);
  for (CtNat32 k = 0; k < count; k++) {
    if (pointers)
      ss_journal_write_pointer(((const void *const *)values)[k]);
    else
      ss_journal_write_floats(floats, (const CtFloat *)values + (size_t)k * floats);
  }
}

// The input holds one array per property, the output one bracketed group per vertex. Vertex k
// therefore gathers element k of each array in turn, and a null array is skipped in every group.
void ss_journal_write_vertex_lists(CtNat32 count, CtNat32 n, const CtNat32 *properties,
                                   const void *const *values) {
  if (!ss_journal_value_state() || !properties || !values) return;
  for (CtNat32 k = 0; k < count; k++) {
    ss_journal_write_word("[");
    for (CtNat32 i = 0; i < n; i++) {
      const unsigned char *base = (const unsigned char *)values[i];
      if (base)
        ss_journal_write_vertex_values(1, properties[i],
                                       base + k * ss_journal_vertex_stride(properties[i]));
    }
    ss_journal_write_word("]");
  }
}
