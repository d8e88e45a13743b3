/* ha_print.cpp - the harness's output: everything goes to the current
 * driver's text output. */
#include <string.h>

#include "ha_vars.h"

// Prints text, numbers, lists, handles and argument tables; the other functions come down to
// ha_print, the one place that calls the driver. Longer output is put together from several calls,
// so a line is complete only after its newline. The list printers take a null array as empty and
// print "[]".
void ha_print(CtString text) { CvDriverTextOutput(nullptr, text); }

void ha_newline(void) { ha_print("\n"); }

// Sends blanks in pieces of up to 64, so 100 goes out as 64 and 36. Zero or a negative count
// prints nothing, which ha_print_args relies on for long names.
void ha_spaces(CtInt32 n) {
  char text[65];
  while (n > 0) {
    const CtInt32 k = n < 64 ? n : 64;
    memset(text, ' ', (size_t)k);
    text[k] = 0;
    ha_print(text);
    n -= k;
  }
}

void ha_print_int(CtInt32 i) {
  char text[16];
  snprintf(text, sizeof text, "%d", i);
  ha_print(text);
}

void ha_print_float(CtDouble f) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", f);
  ha_print(text);
}

void ha_print_boolean(CtInt32 b) { ha_print(b ? "TRUE" : "FALSE"); }

// A null string prints as an empty pair of quotes.
void ha_print_string(CtString s) {
  ha_print("\"");
  if (s) ha_print(s);
  ha_print("\"");
}

void ha_print_floats(CtInt32 n, const CtFloat *values) {
  ha_print("[");
  for (CtInt32 k = 0; values && k < n; k++) {
    ha_print_float(values[k]);
    if (k < n - 1) ha_print(" ");
  }
  ha_print("]");
}

void ha_print_ints(CtInt32 n, const CtInt32 *values) {
  ha_print("[");
  for (CtInt32 k = 0; values && k < n; k++) {
    ha_print_int(values[k]);
    if (k < n - 1) ha_print(" ");
  }
  ha_print("]");
}

// Prints the number and, if the handle has an identifier, its name in parentheses, as in 7(ball).
// Negative handles, such as the -1 of a failed create, print as NULL.
void ha_print_handle(CtInt32 h) {
  if (h < 0) {
    ha_print("NULL");
    return;
  }
  ha_print_int(h);
  if (CtString name = ha_identifier_name(h)) {
    ha_print("(");
    ha_print(name);
    ha_print(")");
  }
}

void ha_print_handles(CtInt32 n, const CtInt32 *handles) {
  ha_print("[");
  for (CtInt32 k = 0; handles && k < n; k++) {
    if (k) ha_print(" ");
    ha_print_handle(handles[k]);
  }
  ha_print("]");
}

// The buffer need not end in a zero at n, so each piece of up to 256 bytes is copied and
// terminated before printing. At least n bytes must be readable.
void ha_print_prefix(const char *buffer, CtInt32 n) {
  if (!buffer || n <= 0) return;
  char text[257];
  for (CtInt32 at = 0; at < n;) {
    const CtInt32 k = n - at < 256 ? n - at : 256;
    memcpy(text, buffer + at, (size_t)k);
    text[k] = 0;
    ha_print(text);
    at += k;
  }
}

// The caret stands n columns behind the "? "; a negative n means that there is no place to point
// at.
void ha_error_marker(CtInt32 n) {
  if (n < 0) {
    ha_print("\a?\n\n");
    return;
  }
  ha_print("\a? ");
  ha_spaces(n);
  ha_print("^\n\n");
}

void ha_print_args(CtInt32 count, CtString *names, const CtInt32 *types, void **values) {
  char text[128];
  snprintf(text, sizeof text, "%-20s%-15s%s\n", "name", "type", "value");
  ha_print(text);
  for (CtInt32 k = 0; names && types && values && k < count; k++) {
    ha_print("\"");
    ha_print(names[k]);
    ha_print("\"");
    // Name, two quotes and padding fill the 20 columns of the heading: "colour" takes 8 and gets
    // 12 blanks. Names over 18 characters get none.
    ha_spaces(18 - (CtInt32)strlen(names[k]));
    const void *v = values[k];
    CtInt32 word = 0;
    // Copied as raw bytes because the type is not known yet; case 3 reads the same bytes as a
    // float. A null value counts as 0.
    if (v) memcpy(&word, v, sizeof word);
    switch (types[k]) {
    case 1: snprintf(text, sizeof text, "%-15s%d", "integer", word), ha_print(text); break;
    case 3: {
      CtFloat f;
      memcpy(&f, &word, sizeof f);
      snprintf(text, sizeof text, "%-15s%f", "float", (double)f);
      ha_print(text);
      break;
    }
    case 6:
      snprintf(text, sizeof text, "%-15s", "boolean"), ha_print(text), ha_print_boolean(word);
      break;
    case 7:
    case 8:
      snprintf(text, sizeof text, "%-15s", types[k] == 7 ? "colour" : "vector");
      ha_print(text);
      ha_print_floats(3, (const CtFloat *)v);
      break;
    case 10:
      snprintf(text, sizeof text, "%-15s", "string");
      ha_print(text);
      // For a string the entry points to a string pointer, not to the characters, hence the extra
      // step.
      ha_print_string(v ? *(CtString const *)v : nullptr);
      break;
    case 11: {
      snprintf(text, sizeof text, "%-15s", "handle");
      ha_print(text);
      void *p = v ? *(void *const *)v : nullptr;
      /* The value is an object: shown by the handle it has (or gets). */
      ha_print_handle(ha_handle_of(p, HA_KIND_ANY));
      break;
    }
    default: snprintf(text, sizeof text, "%-15s%d", "enumeration", word), ha_print(text); break;
    }
    ha_print("\n");
  }
}
