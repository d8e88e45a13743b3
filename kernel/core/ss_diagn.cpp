/* ss_diagn.cpp - the pending diagnostic, the default formatter and the
 * default text writer.
 *
 * The formatter has two forms: a numeric line naming module, message number
 * and arguments when no usable messages file is set, and the message's own
 * text with its directives filled in when one is. Each directive is matched
 * against the tag of the argument it takes; a directive that does not fit
 * its argument prints "?" and still consumes it, so that a "%s" over an
 * integer never reads through the integer. post hands a copy of the pending
 * diagnostic to the callback, so that a diagnostic posted from inside the
 * text output cannot disturb the one being written. The callback is never
 * entered again from its own work: a diagnostic posted while it runs (by a
 * kernel call the program's callback makes, say) is refused, and the
 * kernel's own notice of lost text (442) follows once it has returned. */
#include "ss_diagn.h"

#include <string.h>

#include "mm_alloc.h"
#include "ss_file.h"
#include "ss_handle.h"
#include "ss_msgs.h"
#include "ss_vars.h"

#define SS_ID_FUNC_TEXT_OUTPUT 0x1A0017u /* the image driver's text output slot */

/* ---- pending diagnostic ------------------------------------------------ */

CtInt32 ss_diag_begin(CtStatus status, CtInt32 number, CtInt32 module) {
  if (ss_state) {
    ss_state->pending.status = status;
    ss_state->pending.number = number;
    ss_state->pending.module = module;
    ss_state->pending.count = 0;
  }
  return module;
}

static CtData *ss_diag_next_slot(void) {
  if (!ss_state || ss_state->pending.count >= SS_DIAG_MAX_ARGS) return nullptr;
  return &ss_state->pending.arguments[ss_state->pending.count++];
}

void ss_diag_arg_int(CtInt32 value) {
  if (CtData *d = ss_diag_next_slot()) CvDataSetInt32(d, value);
}

void ss_diag_arg_nat(CtNat32 value) {
  if (CtData *d = ss_diag_next_slot()) CvDataSetNat32(d, value);
}

void ss_diag_arg_double(CtDouble value) {
  if (CtData *d = ss_diag_next_slot()) CvDataSetDouble(d, value);
}

void ss_diag_arg_string(CtString value) {
  if (!value) return;
  if (CtData *d = ss_diag_next_slot()) CvDataSetString(d, value);
}

void ss_diag_arg_pointer(const void *value) {
  if (CtData *d = ss_diag_next_slot()) CvDataSetGenericPtr(d, const_cast<void *>(value));
}

void ss_diag_post(void) {
  if (!ss_state || !ss_state->diagnostic_callback || ss_state->posting) return;
  SsDiagnostic posted = ss_state->pending;
  ss_state->posting = 1;
  ss_state->diagnostic_callback(posted.status, posted.number, posted.module, posted.count,
                                posted.arguments);
  /* The callback may have stopped the system module. */
  if (!ss_state) return;
  ss_state->posting = 0;
  if (ss_state->announce_lost && ss_state->diagnostic_callback) {
    ss_state->announce_lost = 0;
    ss_diag_begin(CV_SEVERITY_WARNING, SS_MSG_TEXT_LOST, CV_MODULE_SYSTEM);
    ss_diag_post();
  }
}

/* ---- text output ------------------------------------------------------- */

static void ss_diag_send(CtString text) {
  if (ss_state && ss_state->text_output) ss_state->text_output(text);
}

CtStatus ss_diag_write_default(CtString text) {
  if (!ss_state) return 0;
  if (ss_state->diagnostic_file) {
    fprintf(ss_state->diagnostic_file, "%s", text);
    return 0;
  }
  CtTextFunc driver = (CtTextFunc)CvCallBackGet(SS_ID_FUNC_TEXT_OUTPUT);
  if (!driver) {
    ss_state->lost = 1;
    return 0;
  }
  ss_state->text_output = driver;
  driver(text);
  if (ss_state->lost) {
    ss_state->lost = 0;
    if (ss_state->posting) {
      ss_state->announce_lost = 1;
    } else {
      ss_diag_begin(CV_SEVERITY_WARNING, SS_MSG_TEXT_LOST, CV_MODULE_SYSTEM);
      ss_diag_post();
    }
  }
  return 0;
}

void ss_diag_select_output(void) {
  if (!ss_state) return;
  CtTextFunc driver = nullptr;
  if (!ss_state->diagnostic_file) driver = (CtTextFunc)CvCallBackGet(SS_ID_FUNC_TEXT_OUTPUT);
  ss_state->text_output = driver ? driver : ss_diag_write_default;
}

/* ---- messages file ----------------------------------------------------- */

/* The text of message n (escapes and directives still in it), or null. */
static const char *ss_diag_lookup(CtInt32 n) {
  FILE *f = ss_state->messages_file;
  char *line = ss_state->read_line;
  char digits[16];
  snprintf(digits, sizeof digits, "%d", (int)n);
  size_t ndigits = strlen(digits);
  rewind(f);
  bool line_start = true;
  while (fgets(line, SS_DIAG_LINE, f)) {
    size_t len = strlen(line);
    bool whole = len > 0 && line[len - 1] == '\n';
    bool at_start = line_start;
    line_start = whole || feof(f);
    if (!at_start) continue; /* the tail of an over-long line */
    const char *p = line;
    while (*p == '0') p++;
    if (strncmp(p, digits, ndigits) != 0) continue;
    p += ndigits;
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') continue;
    while (*p == ' ' || *p == '\t') p++;
    return p;
  }
  return nullptr;
}

static void ss_diag_reload(void) {
  ss_state->reload = 0;
  ss_state->loaded = 0;
  if (!ss_state->messages_file) return;
  static const CtInt32 required[] = {1, 2, 3, 5};
  ss_state->loaded = 1;
  for (CtInt32 n : required)
    if (!ss_diag_lookup(n)) ss_state->loaded = 0;
}

/* ---- the numeric form -------------------------------------------------- */

static void ss_diag_numeric(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                            const CtData *arguments) {
  char piece[64];
  if (status & CV_SEVERITY_ERROR)
    ss_diag_send("ERROR: ");
  else if (status & CV_SEVERITY_WARNING)
    ss_diag_send("WARNING: ");
  else if (status & CV_SEVERITY_DEBUG)
    ss_diag_send("DEBUG: ");
  ss_diag_send(" Module ");
  snprintf(piece, sizeof piece, "%d", (int)module);
  ss_diag_send(piece);
  ss_diag_send(", diagnostic code ");
  snprintf(piece, sizeof piece, "%d", (int)number);
  ss_diag_send(piece);
  if (count <= 0) {
    ss_diag_send("\n");
    return;
  }
  ss_diag_send(" [");
  for (CtInt32 k = 0; k < count && k < SS_DIAG_MAX_ARGS; k++) {
    const CtData *a = &arguments[k];
    switch (a->type) {
      case CV_TYPE_INT32: snprintf(piece, sizeof piece, " %d", (int)a->value.i32); break;
      case CV_TYPE_NAT32: snprintf(piece, sizeof piece, " %u", (unsigned)a->value.n32); break;
      case CV_TYPE_FLOAT: snprintf(piece, sizeof piece, " %g", (double)a->value.f32); break;
      case CV_TYPE_DOUBLE: snprintf(piece, sizeof piece, " %g", a->value.f64); break;
      case CV_TYPE_POINTER: snprintf(piece, sizeof piece, " %p", a->value.ptr); break;
      case CV_TYPE_STRING: {
        /* One piece: a blank and the string between double quotes. */
        char *quoted = ss_state->compose_line;
        snprintf(quoted, SS_DIAG_LINE, " \"%s\"", a->value.str ? a->value.str : "<null string>");
        ss_diag_send(quoted);
        continue;
      }
      default: snprintf(piece, sizeof piece, " ?"); break;
    }
    ss_diag_send(piece);
  }
  ss_diag_send(" ]\n");
}

/* ---- the messages-file form -------------------------------------------- */

/* A bounded line: characters past 255 are cut. A cut line still ends
 * with the line end its text ends with, in place of its last character, so
 * that the next message starts a line of its own. */
typedef struct SsLine {
  char *text;
  size_t length;
  bool cut;  /* characters were dropped */
  char last; /* the last character the text asked for, kept or not */
} SsLine;

static void ss_line_put(SsLine *line, const char *s, size_t n) {
  if (n > 0) line->last = s[n - 1];
  size_t room = SS_DIAG_LINE - 1 - line->length;
  if (n > room) {
    n = room;
    line->cut = true;
  }
  memcpy(line->text + line->length, s, n);
  line->length += n;
  line->text[line->length] = '\0';
}

static void ss_line_char(SsLine *line, char c) { ss_line_put(line, &c, 1); }

static bool ss_tag_is_integer(CtDataType t) {
  return t == CV_TYPE_INT32 || t == CV_TYPE_NAT32 || t == CV_TYPE_ENUM || t == CV_TYPE_BOOLEAN ||
         t == CV_TYPE_STATUS || t == CV_TYPE_BITFIELD || t == CV_TYPE_INT16 || t == CV_TYPE_NAT16;
}

static bool ss_tag_is_pointer(CtDataType t) {
  return t == CV_TYPE_STRING || (t >= CV_TYPE_POINTER && t <= CV_TYPE_POINT_PTR) ||
         t == CV_TYPE_FUNCTION || t == CV_TYPE_DATA_PTR;
}

/* One directive over one argument; false when the argument does not fit. */
static bool ss_diag_directive(SsLine *line, char conversion, bool zero, int width,
                              const CtData *a) {
  char out[SS_DIAG_LINE + 64];
  switch (conversion) {
    case 'd':
    case 'u':
    case 'x': {
      if (!ss_tag_is_integer(a->type)) return false;
      CtNat32 word = a->value.n32;
      if (conversion == 'd')
        snprintf(out, sizeof out, zero ? "%0*d" : "%*d", width, (int)(CtInt32)word);
      else if (conversion == 'u')
        snprintf(out, sizeof out, zero ? "%0*u" : "%*u", width, (unsigned)word);
      else
        snprintf(out, sizeof out, zero ? "%0*x" : "%*x", width, (unsigned)word);
      break;
    }
    case 'f':
    case 'g': {
      double v;
      if (a->type == CV_TYPE_FLOAT)
        v = a->value.f32;
      else if (a->type == CV_TYPE_DOUBLE)
        v = a->value.f64;
      else
        return false;
      snprintf(out, sizeof out, conversion == 'f' ? "%f" : "%g", v);
      break;
    }
    case 'p':
      if (!ss_tag_is_pointer(a->type)) return false;
      snprintf(out, sizeof out, "%p", a->value.ptr);
      break;
    case 's':
      if (a->type != CV_TYPE_STRING) return false;
      snprintf(out, sizeof out, "%-*.*s", width, SS_DIAG_LINE,
               a->value.str ? a->value.str : "<null string>");
      break;
    default: return false;
  }
  ss_line_put(line, out, strlen(out));
  return true;
}

static char ss_diag_escape(char c) {
  switch (c) {
    case '"': case '\'': case '?': case '\\': return c;
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return 0;
  }
}

static void ss_diag_compose(SsLine *line, CtInt32 number, const char *text, CtInt32 count,
                            const CtData *arguments) {
  CtInt32 n = number < 0 ? -number : number;
  char head[8] = {(char)('0' + n / 1000 % 10), (char)('0' + n / 100 % 10),
                  (char)('0' + n / 10 % 10), (char)('0' + n % 10), ':', ' ', 0, 0};
  ss_line_put(line, head, 6);
  CtInt32 next = 0;
  for (const char *p = text; *p;) {
    if (*p == '\\') {
      if (!p[1]) break;
      if (char c = ss_diag_escape(p[1])) ss_line_char(line, c);
      p += 2;
      continue;
    }
    if (*p != '%') {
      ss_line_char(line, *p++);
      continue;
    }
    p++;
    bool zero = *p == '0';
    if (zero) p++;
    int width = 0;
    while (*p >= '0' && *p <= '9') {
      if (width < SS_DIAG_LINE) width = width * 10 + (*p - '0');
      p++;
    }
    if (width > SS_DIAG_LINE) width = SS_DIAG_LINE;
    char conversion = *p;
    if (!conversion) break;
    p++;
    if (!strchr("duxfgps", conversion)) continue; /* writes nothing, takes no argument */
    if (next >= count || next >= SS_DIAG_MAX_ARGS) {
      ss_line_char(line, '?');
      continue;
    }
    if (!ss_diag_directive(line, conversion, zero, width, &arguments[next])) ss_line_char(line, '?');
    next++;
  }
  if (line->cut && line->last == '\n' && line->length > 0) line->text[line->length - 1] = '\n';
}

CtStatus ss_diag_format(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                        CtData *arguments) {
  if (!ss_state || (status & ss_state->filter) == 0) return 0;
  if (ss_state->reload || (ss_state->loaded && !ss_state->messages_file)) ss_diag_reload();
  if (!ss_state->loaded) {
    ss_diag_numeric(status, number, module, count, arguments);
    return 0;
  }
  const char *text = ss_diag_lookup(number);
  if (!text) {
    char piece[32];
    ss_diag_send("Message without text:");
    snprintf(piece, sizeof piece, " %d\n", (int)number);
    ss_diag_send(piece);
    return 0;
  }
  /* The text lies in the read buffer; compose into the other one. */
  SsLine line = {ss_state->compose_line, 0, false, 0};
  line.text[0] = '\0';
  ss_diag_compose(&line, number, text, count, arguments);
  ss_diag_send(line.text);
  return 0;
}

FILE *ss_diag_messages_from_dir(const char *dir) {
  char path[4096];
  int n = snprintf(path, sizeof path, "%s/messages/english/diagnos", dir);
  FILE *messages = n > 0 && (size_t)n < sizeof path ? ss_file_open(path, CV_FILE_READ) : nullptr;
  CtData value;
  CvDataSetGenericPtr(&value, messages);
  CvControlSet(CV_CONTROL_MESSAGES_FILE, &value);
  return messages;
}

/* ---- life and controls ------------------------------------------------- */

/* The messages file was closed: the texts are read again from the next
 * one set. */
static void ss_diag_messages_emptied(void) { ss_state->reload = 1; }

/* The diagnostic file was closed: diagnostics go where they went before
 * it was set, to the file the program set first when there is one. */
static void ss_diag_file_emptied(void) {
  if (FILE *first = ss_state->diagnostic_file_first) {
    ss_handle_place_set((void **)&ss_state->diagnostic_file_first, nullptr);
    ss_handle_place_set((void **)&ss_state->diagnostic_file, first);
  }
  ss_diag_select_output();
}

/* A diagnostic file set: the one it replaces is kept as the first while
 * none is; null (the driver's text output asked for) keeps none. */
static void ss_diag_file_set(FILE *file) {
  FILE *now = ss_state->diagnostic_file, *first = ss_state->diagnostic_file_first;
  if (!file || file == first)
    first = nullptr;
  else if (!first && now && now != file)
    first = now;
  ss_handle_place_set((void **)&ss_state->diagnostic_file_first, first);
  ss_handle_place_set((void **)&ss_state->diagnostic_file, file);
}

CtStatus ss_diag_open(void) {
  if (!ss_state) return CV_STATUS_ERROR_MEMORY;
  ss_state->read_line = (char *)mm_alloc(SS_DIAG_LINE);
  ss_state->compose_line = (char *)mm_alloc(SS_DIAG_LINE);
  if (!ss_state->read_line || !ss_state->compose_line) return CV_STATUS_ERROR_MEMORY;
  ss_state->read_line[0] = ss_state->compose_line[0] = '\0';
  ss_state->filter = 0xFFFFFFFFu;
  ss_handle_place((void **)&ss_state->messages_file, SS_KIND_FILE, ss_diag_messages_emptied);
  ss_handle_place((void **)&ss_state->diagnostic_file, SS_KIND_FILE, ss_diag_file_emptied);
  ss_handle_place((void **)&ss_state->diagnostic_file_first, SS_KIND_FILE, nullptr);
  ss_diag_select_output();
  return 0;
}

CtStatus ss_diag_close(void) {
  if (!ss_state) return 0;
  ss_handle_unplace((void **)&ss_state->messages_file);
  ss_handle_unplace((void **)&ss_state->diagnostic_file);
  ss_handle_unplace((void **)&ss_state->diagnostic_file_first);
  mm_free(ss_state->read_line);
  mm_free(ss_state->compose_line);
  ss_state->read_line = ss_state->compose_line = nullptr;
  ss_state->text_output = nullptr;
  return 0;
}

CtStatus ss_diag_control_set(CtControl id, CtData *value) {
  switch (id) {
    case CV_CONTROL_MESSAGES_FILE:
      ss_handle_place_set((void **)&ss_state->messages_file, value->value.ptr);
      ss_state->reload = 1;
      return 0;
    case CV_CONTROL_DIAGNOSTIC_FILE:
      ss_diag_file_set((FILE *)value->value.ptr);
      ss_diag_select_output();
      return 0;
    case CV_CONTROL_DIAGNOSTIC_FILTER:
      ss_state->filter = value->value.n32;
      return 0;
    default: return CV_STATUS_UNHANDLED;
  }
}

CtStatus ss_diag_control_get(CtControl id, CtData *out) {
  switch (id) {
    case CV_CONTROL_MESSAGES_FILE: CvDataSetGenericPtr(out, ss_state->messages_file); return 0;
    case CV_CONTROL_DIAGNOSTIC_FILE: CvDataSetGenericPtr(out, ss_state->diagnostic_file); return 0;
    case CV_CONTROL_DIAGNOSTIC_FILTER: CvDataSetNat32(out, ss_state->filter); return 0;
    default: return CV_STATUS_UNHANDLED;
  }
}
