/* co_entry.cpp - the compatibility layer "cvcompat" (id 8): entry query,
 * state, the kernel configuration of old-API applications and the layer's
 * display driver, which passes the kernel's output to the application
 * hooks. */
#include <stdlib.h>
#include <string.h>

#include "core/in_hooks.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_file.h"
#include "core/ss_handle.h"
#include "core/ss_interrupt.h"
#include "core/ss_modules.h"
#include "core/ss_query.h"
#include "co_vars.h"
#include "image/id_driver.h"

CoState *co_state = nullptr;

namespace {

constexpr const char *kRelease = "Corvane compatibility layer 2.1";

/* ---- The layer's display driver ---- */

CtStatus co_image_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  CoState *s = co_state;
  in_appl_write_block(s->display, x0, y0, x1 - x0 + 1, y1 - y0 + 1, (CtInt32)s->output_scale,
                      s->clear);
  return 0;
}

CtStatus co_image_end(void) {
  in_appl_flush(co_state->display);
  return 0;
}

CtStatus co_clear(void) {
  co_state->clear = 1;
  return 0;
}

/* A row of pixel values, called through the write-row slot's type. The
 * application's pair hook gets the row number; the row's address, which a
 * 32-bit hook took as its second value, does not fit it and is given as 0. */
CtStatus co_write_row(CtInt32 y, const CtNat8 *row) {
  (void)row;
  in_appl_hook_pair(y, 0);
  return 0;
}

CtStatus co_check_interrupt(void) {
  if (!in_appl_query_flag()) return 0;
  ss_interrupt_note();
  return CV_STATUS_INTERRUPTED;
}

CtStatus co_draw_line(const CtInt32 *a, const CtInt32 *b) {
  in_appl_draw_line(a[0], a[1], b[0], b[1], co_state->edge_kind);
  return 0;
}

CtStatus co_edge_flag(CtEdgeFlag kind) {
  switch (kind) {
  case 1:
  case 2:
  case 4:
  case 8:
  case 16:
  case 32: co_state->edge_kind = (CtInt32)kind; break;
  default: break;
  }
  return 0;
}

/* A display begins and ends with nothing to do (the registry's default
 * would report the slot as not provided, a failure for CvInitialise). */
CtStatus co_display(void) { return 0; }

CtFunction co_driver_function(CtNat32 code) {
  switch (code) {
  case ID_FUNC_DISPLAY_BEGIN:
  case ID_FUNC_DISPLAY_END: return (CtFunction)co_display;
  case ID_FUNC_IMAGE_BEGIN: return (CtFunction)co_image_begin;
  case ID_FUNC_IMAGE_END: return (CtFunction)co_image_end;
  case ID_FUNC_CLEAR: return (CtFunction)co_clear;
  case ID_FUNC_WRITE_ROW: return (CtFunction)co_write_row;
  case ID_FUNC_CHECK_INTERRUPT: return (CtFunction)co_check_interrupt;
  case ID_FUNC_DRAW_LINE: return (CtFunction)co_draw_line;
  case ID_FUNC_EDGE_FLAG: return (CtFunction)co_edge_flag;
  default: return nullptr;
  }
}

CtStatus co_driver_slot(CtBoolean set, CtCallBack code, CtFunction *function) {
  if (set) return CV_STATUS_WARNING_ARGUMENT;
  if (!function) return CV_STATUS_FAILED_ARGUMENT;
  *function = co_driver_function(code);
  return 0;
}

/* The layer has no controls, as module or as driver. */
CtStatus co_control_set(CtControl, CtData *) { return CV_STATUS_FAILED_NOT_PROVIDED; }
CtStatus co_control_get(CtControl, CtData *) { return CV_STATUS_FAILED_NOT_PROVIDED; }

/* ---- Start and stop ---- */

CtStatus co_stop(void);

CtStatus co_start(void) {
  CoState *s = (CoState *)mm_alloc_zeroed(sizeof *s);
  if (!s) return CV_STATUS_FAILED;
  co_state = s;
  s->uv_bounds[0] = 0.0, s->uv_bounds[1] = 1.0, s->uv_bounds[2] = 0.0, s->uv_bounds[3] = 1.0;
  s->display = 1, s->edge_kind = 2, s->output_scale = 1.0;
  s->render_mode = 0, s->execute = CV_EXECUTE_REN_WIREFRAME, s->clear = 0;
  s->view = nullptr;
  /* The layer's lists are roots of the handle records: a program that
   * destroys one (it may, through CvPrimitiveListGet or CvLightListGet)
   * leaves the layer naming nothing rather than a dead ring. */
  ss_handle_root(&s->prim_list);
  ss_handle_root(&s->collections);
  ss_handle_root(&s->light_list);
  CtStatus status = 0;
  s->version = (char *)mm_alloc(strlen(kRelease) + 1);
  if (s->version)
    strcpy(s->version, kRelease);
  else
    status |= CV_STATUS_FAILED_MEMORY;
  status |= co_composites_start(s);
  s->token_capacity = CV_COMPAT_TOKENS_MAX;
  s->token_props = (CtProp *)mm_alloc(CV_COMPAT_TOKENS_MAX * sizeof(CtProp));
  s->token_values = (CtData *)mm_alloc(CV_COMPAT_TOKENS_MAX * sizeof(CtData));
  if (!s->token_props || !s->token_values) status |= CV_STATUS_FAILED_MEMORY;
  if (status & CV_STATUS_FAILED) co_stop();
  return status;
}

CtStatus co_stop(void) {
  CoState *s = co_state;
  if (!s) return 0;
  mm_free(s->token_props);
  mm_free(s->token_values);
  co_composites_stop(s);
  mm_free(s->prims);
  if (s->prim_list) CvPrimitiveReferenceDestroy(s->prim_list, CV_FALSE);
  if (s->collections) CvPrimitiveReferenceDestroy(s->collections, CV_FALSE);
  co_caches_free(s);
  mm_free(s->lights);
  if (s->light_list) CvShaderReferenceDestroy(s->light_list, CV_FALSE);
  ss_handle_unroot(&s->prim_list);
  ss_handle_unroot(&s->collections);
  ss_handle_unroot(&s->light_list);
  mm_free(s->picks);
  mm_free(s->version);
  mm_free(s);
  co_state = nullptr;
  return 0;
}

const SsModuleEntry co_entry = {
    CV_MODULE_COMPAT, "cvcompat",     co_start, co_stop,        nullptr,
    nullptr, /* no update, no purge */
    co_control_set,   co_control_get, nullptr,  co_driver_slot, nullptr,
};

/* The modules of an old-API application, in registration order; a null
 * entry is a module this build lacks. */
const CtEntryQuery kModules[] = {
    mm_module_query, vc_module_query, pg_module_query, pi_module_query, si_module_query,
    rt_module_query, wf_module_query, st_module_query, ba_module_query, sr_module_query,
    ar_module_query, go_module_query, gs_module_query, xf_module_query, hl_module_query,
    sf_module_query, fa_module_query, im_module_query, pt_module_query, tr_module_query,
    id_module_query, ci_module_query, bm_module_query, tg_module_query, tf_module_query,
    co_module_query,
};

/* Holder rule: the kernel's own. */
FILE *co_messages = nullptr;

} // namespace

CtStatus co_module_query(CtNat32 code, CtData *answer) {
  if (code == CV_QUERY_BUILD_TIME) {
    CvDataSetNat32(answer, 0x31ed5bc6u);
    return 0;
  }
  return ss_query_answer(&co_entry, code, answer);
}

void co_unsupported(CtString name) {
  ss_diag_begin(CV_SEVERITY_DEBUG, CO_MSG_UNSUPPORTED, CV_MODULE_COMPAT);
  ss_diag_arg_string(name);
  ss_diag_post();
}

CtStatus co_kernel_start(void) {
  CtStatus status = ss_system_open();
  if (status & CV_STATUS_FAILED) return status;
  if (const char *dir = getenv("CV_DIR")) {
    char path[4096];
    int n = snprintf(path, sizeof path, "%s/messages/english/diagnos", dir);
    co_messages = n > 0 && (size_t)n < sizeof path ? ss_file_open(path, CV_FILE_READ) : nullptr;
    CtData value;
    CvDataSetGenericPtr(&value, co_messages);
    CvControlSet(CV_CONTROL_MESSAGES_FILE, &value);
  }
  if (const char *debug = getenv("CV_DEBUG")) {
    CtData value;
    CvDataSetNat32(&value, (CtNat32)strtol(debug, nullptr, 10));
    CvControlSet(CV_CONTROL_DEBUG, &value);
  }
  for (CtEntryQuery q : kModules)
    if (q) ss_module_register(q);
  return ss_modules_initialise();
}

CtStatus co_kernel_stop(void) {
  CtStatus status = ss_system_close();
  if (co_messages) {
    CvFileClose(co_messages);
    co_messages = nullptr;
  }
  return status;
}

CtStatus CvInitialise(void) {
  CtStatus status = co_kernel_start();
  if ((status & CV_STATUS_FAILED) || !co_state) return status | CV_STATUS_FAILED;
  co_state->driver = id_driver_register(co_module_query);
  return CvDriverSet(co_state->driver);
}

CtStatus CvTerminate(void) {
  if (co_state && co_state->driver) {
    id_driver_unregister(co_state->driver);
    co_state->driver = nullptr;
  }
  return co_kernel_stop();
}

CtString CvGetVersion(void) { return co_state ? co_state->version : nullptr; }
