/* ci_print.cpp - values written through the current driver's text output,
 * by their tag, one line each. Pointers print as "0x" and at least eight
 * hexadecimal digits. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "ci_interp.h"
#include "core/ss_interrupt.h"
#include "image/id_driver.h"

// Turns tagged values into text and hands it to the driver's text output, with a null first
// argument. Scalars, records and pointers are formatted in one fixed line buffer, while arrays are
// gathered into chunks so that a long one can be interrupted between two outputs. One entry prints
// what a CtData holds; the other takes its pointer, reads the value it addresses and, for records
// and nested CtData, goes back through the first. The tag alone decides how the memory is read, so
// it must match what is stored.
void ci_text_output(CtString text) { CvDriverTextOutput(nullptr, text); }

static void ci_printf_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The buffer bounds a line to 511 characters and the terminator, whatever the length of a string
// argument.
static void ci_printf_line(const char *format, ...) {
  char line[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  ci_text_output(line);
}

static void ci_print_pointer(const void *p) {
  // The width is a minimum: 0x1234 prints as 0x00001234, null as 0x00000000, and a longer address
  // keeps all its digits.
  ci_printf_line("0x%08llx\n", (unsigned long long)(uintptr_t)p);
}

/* One element of an array value as text. */
static int ci_format_element(char *out, size_t room, CtNat32 type, const void *e, CtNat32 k) {
  switch (type) {
  case CV_TYPE_INT32_ARRAY:
  case CV_TYPE_ENUM_ARRAY: return snprintf(out, room, "%d", ((const CtInt32 *)e)[k]);
  case CV_TYPE_NAT32_ARRAY: return snprintf(out, room, "%u", ((const CtNat32 *)e)[k]);
  case CV_TYPE_FLOAT_ARRAY: return snprintf(out, room, "%g", (double)((const CtFloat *)e)[k]);
  case CV_TYPE_DOUBLE_ARRAY: return snprintf(out, room, "%g", ((const CtDouble *)e)[k]);
  case 37: return snprintf(out, room, "%d", ((const CtInt16 *)e)[k]);
  case 38: return snprintf(out, room, "%u", ((const CtNat16 *)e)[k]);
  case 47: return snprintf(out, room, "%u", ((const CtNat8 *)e)[k]);
  // Pointer arrays arrive here, as the one array tag ci_print_value sends to the list printer that
  // has no case above.
  default: return snprintf(out, room, "%p", ((void *const *)e)[k]);
  }
}

/* The elements go out a few kilobytes at a time, and an interrupt between
 * two of those ends the list where it stands (the statement is then
 * interrupted). */
static void ci_print_list(const CtData *v) {
  // ELEMENT is the spare room past CHUNK. At worst an element begins with used at 4095: its space
  // takes that place, and the text with its NUL has the 64 bytes from 4096 to 4159, the last of
  // the buffer.
  enum { CHUNK = 4096, ELEMENT = 64 };
  char text[CHUNK + ELEMENT];
  const CtNat32 n = v->value.array.count;
  const void *e = v->value.array.elements;
  size_t used = (size_t)snprintf(text, sizeof text, "[");
  /* An output that waited on a full pipe may have answered the interrupt
   * itself, and then drops the rest: the list ends there too. */
  const CtNat32 mark = ss_interrupt_count();
  // Null elements print as "[]" whatever the count says.
  for (CtNat32 k = 0; e && k < n; k++) {
    // The text is already terminated here by the snprintf of the element before. Starting again at
    // 0 loses no separator, since the next element still writes its space first.
    if (used >= CHUNK) {
      ci_text_output(text);
      used = 0;
      // Compared before asking the driver: if the count moved during the output, the interrupt was
      // already answered there, and not even a newline is added.
      if (ss_interrupt_count() != mark) return;
      if (id_driver_check_interrupt(nullptr) == CV_STATUS_INTERRUPTED) {
        ci_text_output("\n");
        return;
      }
    }
    // This overwrites the NUL of the previous element; the snprintf that follows writes a new one.
    if (k) text[used++] = ' ';
    const int wrote = ci_format_element(text + used, ELEMENT, (CtNat32)v->type, e, k);
    used += wrote > 0 ? (size_t)wrote : 0;
  }
  snprintf(text + used, sizeof text - used, "]\n");
  ci_text_output(text);
}

void ci_print_value(const CtData *v) {
  // Both are views of the bytes inside the value itself, so forming them before the tag is known
  // reads nothing.
  const CtFloat *f = v->value.floats;
  const CtDouble *d = v->value.doubles;
  switch ((CtNat32)v->type) {
  case CV_TYPE_INT32: ci_printf_line("%d\n", v->value.i32); break;
  case CV_TYPE_NAT32:
  case CV_TYPE_ENUM:
  case CV_TYPE_STATUS: ci_printf_line("%u\n", v->value.n32); break;
  case CV_TYPE_FLOAT: ci_printf_line("%g\n", (double)v->value.f32); break;
  case CV_TYPE_DOUBLE: ci_printf_line("%g\n", v->value.f64); break;
  case CV_TYPE_BOOLEAN: ci_text_output(v->value.i32 ? "TRUE\n" : "FALSE\n"); break;
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT:
    ci_printf_line("[%g %g %g]\n", (double)f[0], (double)f[1], (double)f[2]);
    break;
  case CV_TYPE_STRING: ci_printf_line("%s\n", v->value.str ? v->value.str : "(null)"); break;
  case CV_TYPE_HPOINT:
    ci_printf_line("[%g %g %g %g]\n", (double)f[0], (double)f[1], (double)f[2], (double)f[3]);
    break;
  case CV_TYPE_DOUBLE_POINT:
  case CV_TYPE_DOUBLE_VECTOR: ci_printf_line("[%g %g %g]\n", d[0], d[1], d[2]); break;
  case CV_TYPE_BOUNDS:
    ci_printf_line("[%g %g %g %g %g %g]\n", (double)f[0], (double)f[1], (double)f[2], (double)f[3],
                   (double)f[4], (double)f[5]);
    break;
  // Only the low byte of the first word counts, the place where ci_read_scalar stores a literal of
  // this code.
  case 45: ci_printf_line("%u\n", v->value.words[0] & 0xff); break;
  case CV_TYPE_DATA_PTR:
  case 35:
  case 36:
  case 46: ci_print_pointer(v->value.ptr); break;
  case CV_TYPE_INT32_ARRAY:
  case CV_TYPE_NAT32_ARRAY:
  case CV_TYPE_FLOAT_ARRAY:
  case CV_TYPE_DOUBLE_ARRAY:
  case CV_TYPE_ENUM_ARRAY:
  case CV_TYPE_POINTER_ARRAY:
  case 37:
  case 38:
  case 47: ci_print_list(v); break;
  default:
    // Tags in this range that have a case above never get here. What is left of it prints as an
    // address, and any tag outside it as a signed integer.
    if (v->type >= CV_TYPE_POINTER && v->type <= CV_TYPE_POINT_PTR)
      ci_print_pointer(v->value.ptr);
    else
      ci_printf_line("%d\n", v->value.i32);
    break;
  }
}

// A value tag and its pointer tag share a branch, since for both value.ptr is taken as the address
// of such a value: INT32 here follows the pointer, where ci_print_value prints the number held.
// The memory must be readable at the tag's size. A null pointer prints nothing, except for strings
// and the default.
void ci_print_through(const CtData *v) {
  const void *p = v->value.ptr;
  switch ((CtNat32)v->type) {
  case CV_TYPE_INT32:
  case CV_TYPE_INT32_PTR:
    if (p) ci_printf_line("%d\n", *(const CtInt32 *)p);
    break;
  case CV_TYPE_NAT32:
  case CV_TYPE_ENUM:
  case CV_TYPE_NAT32_PTR:
  case CV_TYPE_ENUM_PTR:
  case CV_TYPE_STATUS:
    if (p) ci_printf_line("%u\n", *(const CtNat32 *)p);
    break;
  case CV_TYPE_FLOAT:
  case CV_TYPE_FLOAT_PTR:
    if (p) ci_printf_line("%g\n", (double)*(const CtFloat *)p);
    break;
  case CV_TYPE_DOUBLE:
  case CV_TYPE_DOUBLE_PTR:
    if (p) ci_printf_line("%g\n", *(const CtDouble *)p);
    break;
  case CV_TYPE_BOOLEAN:
  case CV_TYPE_BOOLEAN_PTR:
    if (p) ci_text_output(*(const CtBoolean *)p ? "TRUE\n" : "FALSE\n");
    break;
  case 45:
  case 46:
    if (p) ci_printf_line("%u\n", *(const CtNat8 *)p);
    break;
  // A string is not followed a step further: the value's own pointer is already the text.
  case CV_TYPE_STRING: ci_printf_line("%s\n", v->value.str ? v->value.str : "(null)"); break;
  case CV_TYPE_DATA:
  case CV_TYPE_DATA_PTR:
    // This goes one level down only, as ci_print_value shows a nested data pointer as an address.
    if (p) ci_print_value((const CtData *)p);
    break;
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT:
  case CV_TYPE_HPOINT:
  case CV_TYPE_BOUNDS:
  case CV_TYPE_DOUBLE_POINT:
  case CV_TYPE_DOUBLE_VECTOR:
    if (p) {
      // ci_print_value expects a record inside a CtData, so the bytes are copied into a local one
      // under the same tag. Bounds, for example, bring six floats, printed as one bracketed line.
      CtData record = {};
      record.type = v->type;
      memcpy(&record.value, p, ci_type_size(v->type));
      ci_print_value(&record);
    }
    break;
  default: ci_printf_line("%p\n", p); break;
  }
}
