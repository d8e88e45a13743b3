/* id_null.cpp: the null driver "cvdrvnul" and the interrupt signal.
 *
 * The null driver is current whenever nothing else is. Its functions do
 * nothing and answer that they are not provided (258, DRAW_LINE 256); they
 * are also what the framework copies into the empty slots of drivers
 * registered later. Its one working function is the interrupt check.
 *
 * The SIGINT handler is installed with sigaction and only raises a
 * lock-free atomic flag: nothing else is async-signal-safe here. The poll
 * that consumes the flag posts notice 414 on the kernel's thread. The
 * handler is installed without SA_RESTART: a wait on a FIFO or a pipe
 * (core/ss_wait.h, which polls the flag with the signal held and lets it
 * in only by the wait itself) returns EINTR, and the call fails as
 * interrupted rather than waiting on. The
 * host's previous SIGINT disposition is saved at install and restored
 * exactly at stop, so a handler of the host program survives the kernel.
 * A host that ignores SIGINT keeps it ignored (the kernel then installs
 * nothing), and a handler the host installs while the kernel runs is left
 * in place at stop.
 */
#include "id_vars.h"

#include "core/ss_interrupt.h"

#include <atomic>
#include <signal.h>
#include <string.h>


/* File scope on purpose: the handler must never reach the module state,
 * which may be freed at any moment the handler could run. */
static std::atomic<CtInt32> id_interrupt_flag{0};
static_assert(std::atomic<CtInt32>::is_always_lock_free, "the interrupt flag must be lock-free");

static struct sigaction id_previous_sigint;
static CtInt32 id_sigint_installed = 0;

static void id_null_interrupt_handler(int signal_number) {
  if (signal_number == SIGINT) id_interrupt_flag.store(1, std::memory_order_relaxed);
}

void id_diag_interrupt(void) {
  ss_diag_begin(0, ID_MSG_INTERRUPT, (CtInt32)CV_MODULE_DRIVER);
  ss_diag_post();
}

CtStatus id_null_check_interrupt(void) {
  if (id_interrupt_flag.exchange(0, std::memory_order_relaxed) != 0) {
    id_diag_interrupt();
    ss_interrupt_note();
    return CV_STATUS_INTERRUPTED;
  }
  return 0;
}

/* ---- the null driver's functions, one per slot signature ---- */
static CtStatus nu_void(void) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_strip(CtInt32) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_image_begin(CtInt32, CtInt32, CtInt32, CtInt32) {
  return CV_STATUS_FAILED_NOT_PROVIDED;
}
static CtStatus nu_index(CtNat32) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_colour(const CtNat8 *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_colour_float(const float *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_pixels(CtInt32, const CtNat32 *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_row(CtInt32, const CtNat8 *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_row_float(CtInt32, const float *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_line_to_image(const CtInt32 *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_line_to_world(const CtPoint *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_line_to_screen(const CtHPoint *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_colour_convert(CtNat8 *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtInt32 nu_text_input(char *, CtInt32) { return -1; }
static CtStatus nu_text_output(const char *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_image(CtImage) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_pointer(void *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_draw_line(const CtInt32 *, const CtInt32 *) { return CV_STATUS_NOT_PROVIDED; }
static CtStatus nu_draw_line_world(const CtPoint *, const CtPoint *) {
  return CV_STATUS_FAILED_NOT_PROVIDED;
}
static CtStatus nu_draw_line_screen(const CtHPoint *, const CtHPoint *) {
  return CV_STATUS_FAILED_NOT_PROVIDED;
}
static CtStatus nu_edge_flag(CtEdgeFlag) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_set_mode(CtInt32) { return 0; }
static CtStatus nu_reserved_21(void *, CtInt32, void *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_view_data(CtNat32, CtInt32, const CtViewData *) {
  return CV_STATUS_FAILED_NOT_PROVIDED;
}
static CtStatus nu_mouse_state(CtNat32 *, CtInt32 *, CtInt32 *) {
  return CV_STATUS_FAILED_NOT_PROVIDED;
}
static CtStatus nu_mouse_wait(CtNat32 *, CtInt32 *, CtInt32 *, CtNat32 *) {
  return CV_STATUS_FAILED_NOT_PROVIDED;
}
static CtStatus nu_palette(const CtNat8 *, CtInt32 *, CtInt32) {
  return CV_STATUS_FAILED_NOT_PROVIDED;
}
static void *nu_buffer(void *) { return nullptr; }
static CtStatus nu_primitive_begin(void *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_primitive_end(void *, void *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_line_width(float) { return CV_STATUS_FAILED_NOT_PROVIDED; }
static CtStatus nu_dash_pattern(const float *, CtInt32) { return CV_STATUS_FAILED_NOT_PROVIDED; }

#define NU(f) reinterpret_cast<CtFunction>(&(f))

CtFunction id_null_function(CtNat32 code) {
  switch (code) {
  case ID_FUNC_DISPLAY_BEGIN:
  case ID_FUNC_DISPLAY_END:
  case ID_FUNC_IMAGE_END:
  case ID_FUNC_POLYLINE_END:
  case ID_FUNC_CLEAR:
  case ID_FUNC_REDRAW:
  case ID_FUNC_RESET:
  case ID_FUNC_DIRECT_BEGIN:
  case ID_FUNC_DIRECT_END: return NU(nu_void);
  case ID_FUNC_IMAGE_BEGIN: return NU(nu_image_begin);
  case ID_FUNC_POLYLINE_BEGIN: return NU(nu_strip);
  case ID_FUNC_FOREGROUND_INDEX:
  case ID_FUNC_BACKGROUND_INDEX: return NU(nu_index);
  case ID_FUNC_SET_FOREGROUND:
  case ID_FUNC_SET_BACKGROUND: return NU(nu_colour);
  case ID_FUNC_FOREGROUND_FLOAT:
  case ID_FUNC_BACKGROUND_FLOAT: return NU(nu_colour_float);
  case ID_FUNC_WRITE_PIXELS: return NU(nu_pixels);
  case ID_FUNC_WRITE_ROW: return NU(nu_row);
  case ID_FUNC_WRITE_ROW_FLOAT:
  case ID_FUNC_WRITE_ROW_FLOAT_RGBA: return NU(nu_row_float);
  case ID_FUNC_LINE_TO_IMAGE: return NU(nu_line_to_image);
  case ID_FUNC_LINE_TO_WORLD: return NU(nu_line_to_world);
  case ID_FUNC_LINE_TO_SCREEN: return NU(nu_line_to_screen);
  case ID_FUNC_COLOUR_CONVERT: return NU(nu_colour_convert);
  case ID_FUNC_TEXT_INPUT: return NU(nu_text_input);
  case ID_FUNC_TEXT_OUTPUT: return NU(nu_text_output);
  case ID_FUNC_READ_IMAGE:
  case ID_FUNC_PROBE_IMAGE: return NU(nu_image);
  case ID_FUNC_CHECK_INTERRUPT: return NU(id_null_check_interrupt);
  case ID_FUNC_RESERVED_1B:
  case ID_FUNC_DIRECT_EXTRA: return NU(nu_pointer);
  case ID_FUNC_DRAW_LINE: return NU(nu_draw_line);
  case ID_FUNC_DRAW_LINE_WORLD: return NU(nu_draw_line_world);
  case ID_FUNC_DRAW_LINE_SCREEN: return NU(nu_draw_line_screen);
  case ID_FUNC_EDGE_FLAG: return NU(nu_edge_flag);
  case ID_FUNC_SET_MODE: return NU(nu_set_mode);
  case ID_FUNC_RESERVED_21: return NU(nu_reserved_21);
  case ID_FUNC_VIEW_DATA: return NU(nu_view_data);
  case ID_FUNC_MOUSE_STATE: return NU(nu_mouse_state);
  case ID_FUNC_MOUSE_WAIT: return NU(nu_mouse_wait);
  case ID_FUNC_DIRECT_PALETTE: return NU(nu_palette);
  case ID_FUNC_DIRECT_BUFFER: return NU(nu_buffer);
  case ID_FUNC_PRIMITIVE_BEGIN: return NU(nu_primitive_begin);
  case ID_FUNC_PRIMITIVE_END: return NU(nu_primitive_end);
  case ID_FUNC_LINE_WIDTH: return NU(nu_line_width);
  case ID_FUNC_DASH_PATTERN: return NU(nu_dash_pattern);
  default: return nullptr;
  }
}

/* ---- controls, slot access and entry of "cvdrvnul" ---- */
static CtStatus nu_control_get(CtNat32 control, CtData *value) {
  if (value == nullptr) return CV_STATUS_BAD_ARGUMENT;
  if (control == CV_CONTROL_DRIVER_NAME) {
    CvDataSetString(value, "cvdrvnul");
    return 0;
  }
  CvDataSetInt32(value, 0);
  return CV_STATUS_NOT_PROVIDED;
}

static CtStatus nu_control_set(CtNat32, CtData *) { return CV_STATUS_NOT_PROVIDED; }

static CtStatus nu_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  if (set || function == nullptr) return 0; /* accepted, nothing changes */
  *function = id_code_is_slot(code) ? id_null_function(code) : nullptr;
  return 0;
}

static CtStatus nu_nothing(void) { return 0; }

static CtStatus nu_module_query(CtNat32 query, CtData *answer) {
  switch (query) {
  case 1: CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&nu_control_set)); return 0;
  case 2: CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&nu_control_get)); return 0;
  case 5:
  case 9: CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&nu_nothing)); return 0;
  case 6: CvDataSetString(answer, "cvdrvnul"); return 0;
  case 12: CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&nu_slot_access)); return 0;
  default: return id_module_query_common(query, answer);
  }
}

CtStatus id_null_driver_start(void) {
  IdState *s = id_state;
  CtDriver driver = id_driver_register(&nu_module_query);
  if (driver == nullptr) return CV_STATUS_FAILED;
  s->null_driver = driver;
  CtStatus status = CvDriverSet(driver);

  /* A flag raised before this kernel started belongs to nobody. */
  id_interrupt_flag.store(0, std::memory_order_relaxed);
  struct sigaction current;
  if (!id_sigint_installed && sigaction(SIGINT, nullptr, &current) == 0 &&
      ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_IGN)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = &id_null_interrupt_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    if (sigaction(SIGINT, &action, &id_previous_sigint) == 0) id_sigint_installed = 1;
  }
  return status;
}

CtStatus id_null_driver_stop(void) {
  struct sigaction current;
  if (id_sigint_installed && sigaction(SIGINT, nullptr, &current) == 0 &&
      (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == &id_null_interrupt_handler)
    sigaction(SIGINT, &id_previous_sigint, nullptr);
  id_sigint_installed = 0;
  return 0;
}
