/* ci_input.cpp - where statements come from: the stack of command files,
 * the reading loop with its '\' continuations, the console, and one text
 * passed by a program.
 *
 * The statement buffer starts at 1024 bytes and doubles whenever a line
 * does not fit (a long line is never cut) or a continued line leaves
 * fewer than 512 bytes after it.
 *
 * An interrupt, whether the poll after a line answers it or a statement's
 * call (a render, say) was interrupted, is posted (501) and ends every
 * command file being read: a script never goes on past an interrupted
 * statement, and its run answers 64. At the console the prompt comes
 * back instead. */
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "ci_interp.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_file.h"
#include "core/ss_interrupt.h"
#include "core/ss_wait.h"
#include "image/id_driver.h"

enum { CI_LINE_START = 1024, CI_LINE_ROOM = 512 };

static const char ci_command_name[] = "text passed to CvInterpreterProcessCommand\n";

CiCommandFile *ci_file_push(CtString name, FILE *file, CtInt32 close, CiCommandFile *older) {
  CiCommandFile *r = (CiCommandFile *)CvFreeListAllocate(ci_state->files);
  if (!r) return nullptr;
  r->name = ci_strdup(name);
  r->file = file;
  r->close_on_pop = close;
  r->lines = 0;
  r->newer = nullptr;
  r->older = older;
  if (older) older->newer = r;
  ci_state->top = r;
  return r;
}

void ci_file_pop(void) {
  CiCommandFile *r = ci_state->top;
  if (!r) return;
  if (r->close_on_pop && r->file) CvFileClose(r->file);
  mm_free(r->name);
  if (r->older) r->older->newer = nullptr;
  ci_state->top = r->older;
  CvFreeListDeallocate(ci_state->files, r);
}

static void ci_post_location(CtNat32 with_name, CtNat32 without_name, CtStatus status) {
  CiCommandFile *r = ci_state ? ci_state->top : nullptr;
  if (!r || r->lines == 0) return;
  ss_diag_begin(status, (CtInt32)(r->name ? with_name : without_name), CV_MODULE_INTERP);
  ss_diag_arg_nat(r->lines);
  if (r->name) ss_diag_arg_string(r->name);
  ss_diag_post();
}

void ci_report_position(void) {
  ci_post_location(CI_MSG_LOCATION, CI_MSG_LOCATION_NO_NAME, CV_STATUS_FAILED);
}

void ci_report_info_position(void) {
  ci_post_location(CI_MSG_INFO_LOCATION, CI_MSG_INFO_LOCATION_NO_NAME, CV_SEVERITY_INFORMATION);
}

/* The statement buffer, made at its first size before the first line is
 * read, whichever way reading starts (a file, the console, a "source" in
 * a text passed by a program). */
static bool ci_line_ready(void) {
  if (ci_state->line) return true;
  ci_state->line = (char *)mm_alloc(CI_LINE_START);
  if (!ci_state->line) return false;
  ci_state->line_size = CI_LINE_START;
  return true;
}

static bool ci_grow_line(size_t size) {
  char *line = (char *)mm_realloc(ci_state->line, size);
  if (!line) return false;
  ci_state->line = line;
  ci_state->line_size = size;
  return true;
}

/* Reads one whole line at offset, growing the buffer until its newline
 * (or the end of input) is read. The characters read, -1 at the end of
 * input, -2 when the buffer cannot grow. */
static void ci_interrupted(void);

static long ci_read_line(FILE *file, size_t offset) {
  size_t at = offset;
  for (;;) {
    size_t room = ci_state->line_size - at;
    char *into = ci_state->line + at;
    long got;
    if (file) {
      /* A read of a pipe or FIFO waits hearing the interrupt, which ends
       * the file; another signal reads on. */
      CtStatus status = 0;
      const size_t read = ss_wait_gets(into, room, file, &status);
      if (status == CV_STATUS_INTERRUPTED) {
        ci_interrupted();
        return -1;
      }
      got = read > 0 ? (long)strlen(into) : -1;
    } else {
      got = CvDriverTextInput(nullptr, into, (CtInt32)room);
      if (got >= 0) into[got] = '\0';
    }
    if (got < 0) return at > offset ? (long)(at - offset) : -1;
    at += (size_t)got;
    if ((got > 0 && into[got - 1] == '\n') || (size_t)got < room - 1) return (long)(at - offset);
    if (!ci_grow_line(ci_state->line_size * 2)) return -2;
  }
}

/* The last character of the text in the buffer, stepping back over line
 * ends and blanks; the buffer's start at the least. */
static size_t ci_last_character(size_t length) {
  size_t k = length ? length - 1 : 0;
  while (k > 0 && strchr("\n\r ", ci_state->line[k])) k--;
  return k;
}

static void ci_count_line(FILE *file, size_t from) {
  if (ci_state->top) ci_state->top->lines++;
  if (ci_state->feedback && file) ci_text_output(ci_state->line + from);
}

/* The bottom record of the stack reads the console. */
static bool ci_console_at_bottom(void) {
  const CiCommandFile *r = ci_state->top;
  while (r && r->older) r = r->older;
  return r && !r->file;
}

static void ci_post_interrupted(CtNat32 lines, CtString name) {
  ss_diag_begin(CV_STATUS_FAILED, CI_MSG_INTERRUPTED, CV_MODULE_INTERP);
  ss_diag_arg_nat(lines);
  ss_diag_arg_string(name);
  ss_diag_post();
}

/* Posts the interrupt and ends the file being read, and with it every
 * file (ci_after_nested_file); reading the console goes on. */
static void ci_interrupted(void) {
  CiCommandFile *r = ci_state->top;
  ci_state->interrupts_posted = ss_interrupt_count();
  ci_post_interrupted(r ? r->lines : 0, r && r->name ? r->name : "stdin");
  if (r && !r->file) return; /* typed at the console: the prompt comes back */
  ci_state->read_error = CV_TRUE;
  ci_state->stop = CV_TRUE;
  if (!ci_console_at_bottom()) ci_state->interrupted = CV_TRUE;
}

bool ci_command_interrupted(CtNat32 mark) {
  const bool polled = id_driver_check_interrupt(nullptr) == CV_STATUS_INTERRUPTED;
  const CtNat32 now = ss_interrupt_count();
  if (!polled && (now == mark || now == ci_state->interrupts_posted)) return false;
  if (ci_state->stop) return true;
  ci_interrupted();
  return true;
}

static CtStatus ci_line_growth_failed(void) {
  ci_report_position();
  ss_diag_begin(CV_SEVERITY_ERROR, CI_MSG_LINE_GROWTH, CV_MODULE_INTERP);
  ss_diag_post();
  return CV_STATUS_FAILED;
}

CtStatus ci_run(FILE *file) {
  if (!ci_line_ready()) return ci_line_growth_failed();
  if (!file) ci_text_output("> ");
  while (!ci_state->stop) {
    long got = ci_read_line(file, 0);
    if (got == -2) return ci_line_growth_failed();
    if (got < 0) break;
    if (file && id_driver_check_interrupt(nullptr) == CV_STATUS_INTERRUPTED) {
      ci_interrupted();
      break;
    }
    ci_count_line(file, 0);
    size_t length = (size_t)got;
    size_t last = ci_last_character(length);
    while (ci_state->line[last] == '\\') {
      ci_state->line[last] = ' ';
      size_t from = last + 1;
      long more = ci_read_line(file, from);
      if (more == -2) return ci_line_growth_failed();
      if (more < 0) {
        ci_state->line[from] = '\0';
        length = from;
        break;
      }
      ci_count_line(file, from);
      length = from + (size_t)more;
      last = ci_last_character(length);
      if (ci_state->line_size - last < CI_LINE_ROOM && !ci_grow_line(ci_state->line_size * 2))
        return ci_line_growth_failed();
    }
    /* A statement during which an interrupt was answered (and not posted
     * yet, by a file it ran) was interrupted. */
    const CtNat32 mark = ss_interrupt_count();
    ci_execute_statement(ci_state->line);
    const CtNat32 now = ss_interrupt_count();
    if (now != mark && now != ci_state->interrupts_posted && !ci_state->stop) {
      ci_interrupted();
      if (ci_state->stop) break;
    }
    if (ci_state->top && !ci_state->top->file && !ci_state->stop) ci_text_output("> ");
  }
  return CV_STATUS_OK;
}

/* The four bytes that open a binary command file. They are read as any
 * other read of the file (a pipe's wait hears the interrupt, which leaves
 * *interrupted set) and, when they open no binary file, given back: a file
 * that cannot be rewound (a pipe, a FIFO) gets them back into its stream,
 * so that its first line is read whole. */
static bool ci_is_binary_file(FILE *file, bool *interrupted) {
  unsigned char head[4];
  size_t n = 0;
  *interrupted = ss_wait_read(file, head, 4, &n) == CV_STATUS_INTERRUPTED;
  if (n == 4 && head[0] == 0xFE && head[1] == 'C' && head[2] == 'V' && head[3] == 'B') return true;
  clearerr(file);
  if (n > 0 && fseeko(file, 0, SEEK_SET) != 0)
    while (n > 0) ungetc(head[--n], file);
  return false;
}

CtBoolean ci_may_nest(CtString name) {
  CtNat32 depth = 0;
  for (const CiCommandFile *r = ci_state->top; r; r = r->older) depth++;
  if (depth < CI_MAX_NESTING) return CV_TRUE;
  ci_report_position();
  ss_diag_begin(CV_STATUS_ERROR_FAILED, CI_MSG_NESTING, CV_MODULE_INTERP);
  ss_diag_arg_nat(CI_MAX_NESTING);
  ss_diag_arg_string(name);
  ss_diag_post();
  ci_state->nesting_refused = ci_state->quit = ci_state->stop = CV_TRUE;
  return CV_FALSE;
}

/* The run reads the console: its bottom record has no file and is no
 * statement a program passed. A file it cannot run is said, and the
 * session goes on as after any failed statement typed there. */
static bool ci_console_run(void) {
  const CiCommandFile *r = ci_state->top;
  while (r && r->older) r = r->older;
  return r && !r->file && !(r->name && !strcmp(r->name, ci_command_name));
}

void ci_fail_run(void) {
  if (ci_state && !ci_console_run()) ci_state->source_failed = CV_TRUE;
}

FILE *ci_open_source(CtString name) {
  FILE *f = ss_file_open(name, CV_FILE_READ);
  struct stat status;
  if (f && fstat(fileno(f), &status) == 0 && S_ISDIR(status.st_mode)) {
    CvFileClose(f);
    ci_report_position();
    ss_diag_begin(CV_STATUS_FAILED, CI_MSG_UNREADABLE, CV_MODULE_INTERP);
    ss_diag_arg_string(name);
    ss_diag_arg_string(strerror(EISDIR));
    ss_diag_post();
    if (!ci_console_run()) ci_state->source_failed = CV_TRUE;
    return nullptr;
  }
  if (!f) {
    ci_report_position();
    ci_diag_string(CI_MSG_OPEN, name);
    if (!ci_console_run()) ci_state->source_failed = CV_TRUE;
  }
  return f;
}

CtStatus ci_process_input(void) {
  FILE *file = ci_state->top ? ci_state->top->file : nullptr;
  bool interrupted = false;
  if (file && ci_is_binary_file(file, &interrupted)) return ci_run_binary(file);
  if (interrupted) {
    ci_interrupted();
    return CV_STATUS_OK;
  }
  return ci_run(file);
}

/* After the bottom record of a run is popped: a file refused for its depth
 * or one to run that could not be read fails the run, and an interrupt anywhere in it makes the run answer
 * interrupted. */
static CtStatus ci_end_of_run(CtStatus status) {
  if (ci_state->top) return status;
  if ((ci_state->nesting_refused || ci_state->source_failed) && status == CV_STATUS_OK)
    status = CV_STATUS_FAILED;
  ci_state->nesting_refused = ci_state->source_failed = CV_FALSE;
  if (ci_state->interrupted) status = CV_STATUS_INTERRUPTED;
  ci_state->interrupted = CV_FALSE;
  return status;
}

CtStatus ci_process_file(CtString name, FILE *file) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!ci_line_ready()) return CV_STATUS_FAILED_MEMORY;
  ci_state->stop = CV_FALSE;
  if (!ci_file_push(name, file, 0, ci_state->top)) return CV_STATUS_FAILED_MEMORY;
  CtStatus status = ci_process_input();
  ci_file_pop();
  if (!ci_state->top) ci_state->quit = CV_FALSE; /* quit ends one whole run, not the next */
  return ci_end_of_run(status);
}

CtStatus CvInterpreterProcessFile(CtString name, FILE *file) { return ci_process_file(name, file); }

CtStatus CvInterpreterProcessCommand(char *text) {
  if (!ci_state) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!ci_file_push(ci_command_name, nullptr, 0, ci_state->top)) return CV_STATUS_FAILED_MEMORY;
  const CtNat32 mark = ss_interrupt_count();
  CtStatus status = ci_execute_statement(text);
  ci_file_pop();
  const CtNat32 now = ss_interrupt_count();
  if (now != mark) {
    if (now != ci_state->interrupts_posted) ci_post_interrupted(1, "the command text");
    ci_state->interrupts_posted = now;
    status = CV_STATUS_INTERRUPTED;
  }
  return ci_end_of_run(status); /* quit is left for the caller to see */
}
