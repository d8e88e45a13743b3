/* cn_console.cpp: the console driver "cvdrvcon", the text console of a
 * program run from a terminal.
 *
 * Text output goes to standard output; text input reads one line from
 * standard input, newline kept; the interrupt check shares the null
 * driver's SIGINT flag, so one Ctrl-C stops one poll. Every other slot
 * keeps the null driver's function, except that starting and ending the
 * display succeed: a console is always there. */
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <string.h>

#include "id_vars.h"

#include "core/ss_interrupt.h"

/* After a write of standard output failed: true when a signal that was
 * no interrupt cut it short (write on). An interrupt drops what is left of
 * the text and what the stream holds, and *status answers it; any other
 * failure leaves the text unwritten as before. */
static bool cn_write_again(CtStatus *status) {
  if (errno != EINTR) return false;
  if (ss_interrupt_retry(stdout)) return true;
  clearerr(stdout);
  __fpurge(stdout);
  *status = CV_STATUS_INTERRUPTED;
  return false;
}

/* A write into a pipe nobody reads waits; Ctrl-C ends the wait. */
static CtStatus cn_text_output(const char *text) {
  if (text == nullptr) return 0;
  CtStatus status = 0;
  size_t left = strlen(text);
  while (left > 0) {
    const size_t put = fwrite(text, 1, left, stdout);
    text += put;
    left -= put;
    if (left > 0 && !cn_write_again(&status)) return status;
  }
  while (fflush(stdout) != 0 && cn_write_again(&status)) {}
  return status;
}

/* Waits until standard input has something to read; false when an
 * interrupt came first. The ending signals are held while the flag is
 * looked at and let through only by the wait itself (ppoll), so one that
 * comes between the prompt and the wait is not lost to a read that then
 * waits on. */
static bool cn_wait_for_input(void) {
  if (stdin->_IO_read_ptr < stdin->_IO_read_end) return true; /* a line already read in */
  sigset_t ending, before;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  if (sigprocmask(SIG_BLOCK, &ending, &before) != 0) return true;
  bool input = true;
  for (;;) {
    if (ss_interrupt_poll()) {
      input = false;
      break;
    }
    pollfd wait = {fileno(stdin), POLLIN, 0};
    if (ppoll(&wait, 1, nullptr, &before) >= 0 || errno != EINTR) break;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return input;
}

/* At most size - 1 characters of one line; its length, -1 at end of input.
 * A signal that cuts the wait short reads on; an interrupt (answered by
 * the poll) gives an empty line, and the prompt comes back. */
static CtInt32 cn_text_input(char *buffer, CtInt32 size) {
  if (buffer == nullptr || size <= 0) return -1;
  if (!cn_wait_for_input()) {
    buffer[0] = '\0';
    return 0;
  }
  while (fgets(buffer, size, stdin) == nullptr) {
    if (!ferror(stdin) || errno != EINTR) return -1;
    if (!ss_interrupt_retry(stdin)) {
      clearerr(stdin);
      buffer[0] = '\0';
      return 0;
    }
  }
  return (CtInt32)strlen(buffer);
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
