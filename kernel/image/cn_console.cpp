/* cn_console.cpp: the console driver "cvdrvcon", the text console of a
 * program run from a terminal.
 *
 * Text output goes to standard output; text input reads one line from
 * standard input, newline kept; the interrupt check shares the null
 * driver's SIGINT flag, so one Ctrl-C stops one poll. Every other slot
 * keeps the null driver's function, except that starting and ending the
 * display succeed: a console is always there. */
#include <errno.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <string.h>

#include "id_vars.h"

#include "core/ss_interrupt.h"
#include "core/ss_wait.h"

/* An interrupt drops what is left of the text and what the stream holds. */
static CtStatus cn_cut(void) {
  clearerr(stdout);
  __fpurge(stdout);
  return CV_STATUS_INTERRUPTED;
}

/* A write into a pipe nobody reads waits; Ctrl-C ends the wait, whenever
 * it comes. Any other failure leaves the text unwritten as before. */
static CtStatus cn_text_output(const char *text) {
  if (text == nullptr) return 0;
  size_t put = 0;
  const CtStatus status = ss_wait_write(stdout, text, strlen(text), &put);
  if (status == CV_STATUS_INTERRUPTED) return cn_cut();
  if (status != 0) return 0;
  for (;;) {
    if (ss_wait_flushable(stdout) != 0) return cn_cut();
    if (fflush(stdout) == 0 || errno != EINTR) return 0;
    if (!ss_interrupt_retry(stdout)) return cn_cut();
  }
}

/* At most size - 1 characters of one line; its length, -1 at end of input.
 * The wait for the line hears the interrupt whenever it comes; a signal
 * that was no interrupt reads on; an interrupt gives an empty line, and
 * the prompt comes back. */
static CtInt32 cn_text_input(char *buffer, CtInt32 size) {
  if (buffer == nullptr || size <= 0) return -1;
  buffer[0] = '\0';
  if (size == 1) return 0;
  CtStatus status = 0;
  const size_t got = ss_wait_gets(buffer, (size_t)size, stdin, &status);
  if (status == CV_STATUS_INTERRUPTED) {
    clearerr(stdin);
    buffer[0] = '\0';
    return 0;
  }
  return got == 0 ? -1 : (CtInt32)strlen(buffer);
}

static CtStatus cn_display(void) { return 0; }

static CtStatus cn_control_get(CtNat32 control, CtData *value) {
  if (value == nullptr) return CV_STATUS_BAD_ARGUMENT;
  if (control == CV_CONTROL_DRIVER_NAME) {
    CvDataSetString(value, "cvdrvcon");
    return 0;
  }
  CvDataSetInt32(value, 0);
  return CV_STATUS_NOT_PROVIDED;
}

static CtStatus cn_control_set(CtNat32, CtData *) { return CV_STATUS_NOT_PROVIDED; }

static CtStatus cn_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  if (set || function == nullptr) return 0; /* accepted, nothing changes */
  switch (code) {
  case ID_FUNC_DISPLAY_BEGIN:
  case ID_FUNC_DISPLAY_END: *function = reinterpret_cast<CtFunction>(&cn_display); break;
  case ID_FUNC_TEXT_OUTPUT: *function = reinterpret_cast<CtFunction>(&cn_text_output); break;
  case ID_FUNC_TEXT_INPUT: *function = reinterpret_cast<CtFunction>(&cn_text_input); break;
  case ID_FUNC_CHECK_INTERRUPT:
    *function = reinterpret_cast<CtFunction>(&id_null_check_interrupt);
    break;
  default: *function = nullptr; break; /* the null driver's */
  }
  return 0;
}

CtStatus cn_driver_query(CtNat32 query, CtData *answer) {
  switch (query) {
  case CV_QUERY_CONTROL_SET:
    CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&cn_control_set));
    return 0;
  case CV_QUERY_CONTROL_GET:
    CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&cn_control_get));
    return 0;
  case CV_QUERY_INITIALISE:
  case CV_QUERY_TERMINATE:
    CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&cn_display));
    return 0;
  case CV_QUERY_NAME: CvDataSetString(answer, "cvdrvcon"); return 0;
  case CV_QUERY_CALLBACK:
    CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&cn_slot_access));
    return 0;
  default: return id_module_query_common(query, answer);
  }
}

CtDriver CvDriverRegister(CtEntryQuery entry) {
  return entry ? id_driver_register(entry) : nullptr;
}
