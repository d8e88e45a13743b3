/* sr_entry.cpp - the scanline renderer module "cvrenstd" (id 12): entry
 * query, initialise, terminate, update, controls, executes and callbacks.
 *
 * The output type is refused at set when it is none of the four CtOutput
 * values, so a frame always has a row writer and a pixel size. */
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_modules.h"
#include "core/ss_diagn.h"
#include "core/ss_query.h"
#include "sr_link.h"
#include "sr_msgs.h"
#include "sr_pixel.h"
#include "sr_scan.h"

// With 16 x 16 samples per pixel, a byte channel sums to at most 256 * 255 = 65280, which still
// fits the 16-bit accumulator of the byte averager. A factor of 17 could reach 289 * 255 = 73695
// and wrap, so raising this limit means widening those sums first.
#define SR_SCALE_MAX 16u

// Takes the place of a missing bounds callback and ignores the transform. The caller may pass the
// same bounds as input and output.
static CtStatus sr_copy_bounds(CtBounds *out, const CtBounds *b, CtTransform) {
  if (out != b) *out = *b;
  return 0;
}

// Keeps addresses, not copies, so the frame loop reads the window, resolution and projection as
// they stand at the moment of use. A parameter whose query answers nonzero leaves a null pointer.
static void sr_fetch_view_params(void) {
  SrState *s = sr_state;
  CtData d;
  s->resolution = CvViewParamGet(CV_VIEW_PARAM_RESOLUTION, &d) ? nullptr : (const CtNat32 *)d.value.ptr;
  s->window = CvViewParamGet(CV_VIEW_PARAM_CLIP_IMAGE, &d) ? nullptr : (const CtNat32 *)d.value.ptr;
  s->clip_screen = CvViewParamGet(CV_VIEW_PARAM_CLIP_SCREEN, &d) ? nullptr : (const CtFloat *)d.value.ptr;
  s->eye = CvViewParamGet(CV_VIEW_PARAM_FROM, &d) ? nullptr : (const CtFloat *)d.value.ptr;
  s->projection = CvViewParamGet(CV_VIEW_PARAM_PROJECTION, &d) ? nullptr : (const CtEnum *)d.value.ptr;
  s->matrices = CvViewParamGet(CV_VIEW_PARAM_MATRICES, &d) ? nullptr : (const CtDouble *)d.value.ptr;
}

// Runs once from sr_initialise and again as the module's update entry. Without a state it answers
// 0 and does nothing.
static CtStatus sr_update(void) {
  SrState *s = sr_state;
  if (!s) return 0;
  s->check_interrupt = (SrDriverVoid)CvCallBackGet(ID_FUNC_CHECK_INTERRUPT);
  s->image_begin = (SrDriverImageBegin)CvCallBackGet(ID_FUNC_IMAGE_BEGIN);
  s->image_end = (SrDriverVoid)CvCallBackGet(ID_FUNC_IMAGE_END);
  s->write_row = (SrDriverRow)CvCallBackGet(ID_FUNC_WRITE_ROW);
  s->write_row_float = (SrDriverRowFloat)CvCallBackGet(ID_FUNC_WRITE_ROW_FLOAT);
  s->write_row_rgba = (SrDriverRowFloat)CvCallBackGet(ID_FUNC_WRITE_ROW_RGBA);
  s->set_mode = (SrDriverSetMode)CvCallBackGet(ID_FUNC_SET_MODE);
  s->bounds_transform = (SrBoundsTransform)CvCallBackGet(0xf0002u);
  // Callers can rely on bounds_transform never being null after an update.
  if (!s->bounds_transform) s->bounds_transform = sr_copy_bounds;
  sr_link_fetch_globals();
  // sr_execute writes through this pointer without testing it, so an update must come before any
  // render.
  s->status_word = ss_status_word(&s->status_stand_in);
  s->raytracer = CvModuleIsInitialised(CV_MODULE_RAY, CV_FALSE) == 0;
  // The addresses are fetched again only while the resolution is still unknown; once that is
  // found, later updates keep all six pointers.
  if (!s->resolution) sr_fetch_view_params();
  return 0;
}

// Only a failed allocation of the state returns at once. Later failures are ORed into the status
// and leave sr_state in place, with null members that sr_terminate and sr_execute test for.
static CtStatus sr_initialise(void) {
  sr_state = (SrState *)mm_alloc(sizeof(SrState));
  if (!sr_state) return CV_STATUS_WARNING_MEMORY;
  // The zeroes matter: sr_update tests resolution for null, and the three stage pointers must read
  // as null if the scan build is skipped.
  std::memset(sr_state, 0, sizeof(SrState));
  SrState *s = sr_state;
  /* The expansion contents; the plain one lacks the vertex normal. */
  CtProp props[15] = {CV_PROP_PRIM_POLYS,     CV_PROP_PRIM_VERTS,     CV_PROP_PRIM_BOUNDS,
                      CV_PROP_PRIM_TRANSFORM, CV_PROP_PRIM_MATERIAL,  CV_PROP_PRIM_TEXSPACE,
                      CV_PROP_POLY_PRIM,      CV_PROP_POLY_VREFS,     CV_PROP_POLY_VREFSCLIP,
                      CV_PROP_POLY_NEXT,      CV_PROP_POLY_NVERTS,    CV_PROP_POLY_PLANE,
                      CV_PROP_VERT_WORLD,     CV_PROP_VERT_SCREEN,    CV_PROP_VERT_NORMAL};
  s->contents_normals = CvContentsMatch(15, props);
  // The same array with its last entry cut off, so CV_PROP_VERT_NORMAL must stay last in props.
  s->contents_plain = CvContentsMatch(14, props);
  CtStatus status = 0;
  sr_fetch_view_params();
  status |= sr_update();
  s->stage_pool = CvFreeListCreate(SR_POOL_STAGE, sizeof(SrStage));
  if (!s->stage_pool) status |= CV_STATUS_WARNING_MEMORY;
  s->vertex_capacity = 0, s->vertices = nullptr;
  // The stages are built only when everything before has succeeded, the stage pool included.
  if (!status) status |= sr_scan_build();
  s->row_output = nullptr;
  s->scale = 1;
  s->output = CV_OUTPUT_RGB_NAT8;
  // With start 1 and interval 10, the row loop polls for an interrupt at rows 1, 12, 23 and so on:
  // the countdown is tested before it is decremented, so a poll comes every interval + 1 rows.
  SrStage *stages[3] = {s->flat, s->gouraud, s->phong};
  for (SrStage *st : stages)
    if (st) st->interrupt_start = 1, st->interrupt_interval = 10;
  // Must follow the assignment of output, from which the store, the fill and the pixel size are
  // chosen.
  sr_choose_pixel_functions();
  return status;
}

// The stages go first, while the pool and the state still exist, and the state goes last. Clearing
// sr_state makes the other entries answer as not initialised.
static CtStatus sr_terminate(void) {
  SrState *s = sr_state;
  if (!s) return 0;
  sr_scan_destroy();
  mm_free(s->vertices);
  if (s->stage_pool) CvFreeListDestroy(s->stage_pool);
  mm_free(s);
  sr_state = nullptr;
  return 0;
}

/* The stage and field an INT control addresses. */
static CtNat32 *sr_int_control(CtControl id) {
  SrState *s = sr_state;
  SrStage *st = nullptr;
  switch (id) {
  case CV_CONTROL_FLAT_INT_INIT: case CV_CONTROL_FLAT_INT_INC: st = s->flat; break;
  case CV_CONTROL_GOURAUD_INT_INIT: case CV_CONTROL_GOURAUD_INT_INC: st = s->gouraud; break;
  case CV_CONTROL_PHONG_INT_INIT: case CV_CONTROL_PHONG_INT_INC: st = s->phong; break;
  default: return nullptr;
  }
  // A stage that was never built has no field to address, so its controls end up as unhandled.
  if (!st) return nullptr;
  // The low bit of the id selects the field: odd ids address the start count, even ids the
  // interval.
  return (id & 1) ? &st->interrupt_start : &st->interrupt_interval;
}

static CtStatus sr_control_set(CtControl id, CtData *value) {
  SrState *s = sr_state;
  if (!s || !value) return CV_STATUS_UNHANDLED;
  if (CtNat32 *field = sr_int_control(id)) {
    *field = value->value.n32;
    return 0;
  }
  if (id == CV_CONTROL_SCAN_IMAGE_SCALE) {
    CtNat32 n = value->value.n32;
    // Too large a factor is limited, not refused: asking for 20 posts the message, stores 16 and
    // answers 0.
    if (n > SR_SCALE_MAX) {
      ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, SR_MSG_SCALE_LIMITED, CV_MODULE_SCANLINE);
      ss_diag_arg_nat(n);
      ss_diag_arg_nat(SR_SCALE_MAX);
      ss_diag_post();
      n = SR_SCALE_MAX;
    }
    s->scale = n;
    return 0;
  }
  if (id == CV_CONTROL_SCAN_OUTPUT) {
    CtOutput out = value->value.n32;
    // A refused type leaves the previous output and its pixel functions in force.
    if (!sr_output_pixel_size(out)) {
      ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SR_MSG_BAD_OUTPUT, CV_MODULE_SCANLINE);
      ss_diag_arg_nat(out);
      ss_diag_post();
      return CV_STATUS_WARNING_ARGUMENT;
    }
    s->output = out;
    // The store, fill and pixel size must change together with the output type, or rows would be
    // laid out for the wrong format.
    sr_choose_pixel_functions();
    return 0;
  }
  return CV_STATUS_UNHANDLED;
}

static CtStatus sr_control_get(CtControl id, CtData *out) {
  SrState *s = sr_state;
  if (!s || !out) return CV_STATUS_UNHANDLED;
  if (CtNat32 *field = sr_int_control(id)) {
    CvDataSetNat32(out, *field);
    return 0;
  }
  if (id == CV_CONTROL_SCAN_IMAGE_SCALE) {
    CvDataSetNat32(out, s->scale);
    return 0;
  }
  if (id == CV_CONTROL_SCAN_OUTPUT) {
    CvDataSetEnum(out, s->output);
    return 0;
  }
  return CV_STATUS_UNHANDLED;
}

static CtStatus sr_execute(CtExecute id) {
  SrState *s = sr_state;
  if (!s) return CV_STATUS_WARNING_NOT_INITIALISED;
  SrStage *stage = id == CV_EXECUTE_REN_FLAT      ? s->flat
                   : id == CV_EXECUTE_REN_GOURAUD ? s->gouraud
                   : id == CV_EXECUTE_REN_PHONG   ? s->phong
                                                  : nullptr;
  // Covers both an id that is none of the three renders and a stage that was not built.
  if (!stage) return CV_STATUS_WARNING_ARGUMENT;
  *s->status_word = 0;
  // Every early return lies above this line, so each save is matched by the restore after the
  // frame, even when the frame fails.
  sr_link_controls_save();
  s->execute = id;
  CtStatus status = sr_render_frame(stage);
  sr_link_controls_restore();
  return status;
}

static CtStatus sr_callback(CtBoolean set, CtCallBack id, CtFunction *fn) {
  SrState *s = sr_state;
  if (!s || !fn) return CV_STATUS_WARNING_ARGUMENT;
  switch (id) {
  // While a row output is set, the frame loop sends its rows there instead of to the driver and
  // does not oversample.
  case SR_CALLBACK_ROW_OUTPUT:
    if (set) s->row_output = (SrRowWriter)*fn;
    else *fn = (CtFunction)s->row_output;
    return 0;
  // A store or fill set here lasts until sr_choose_pixel_functions next runs, which happens in
  // each rendered frame and on each change of output type.
  case SR_CALLBACK_PIXEL_STORE:
    if (set) s->pixel_store = (SrPixelStore)*fn;
    else *fn = (CtFunction)s->pixel_store;
    return 0;
  case SR_CALLBACK_BACKGROUND_FILL:
    if (set) s->background_fill = (SrBackgroundFill)*fn;
    else *fn = (CtFunction)s->background_fill;
    return 0;
  }
  // A query for an unknown id hands back null along with the warning, so the caller's variable
  // holds no stale function.
  if (!set) *fn = nullptr;
  return CV_STATUS_WARNING_ARGUMENT;
}

static const SsModuleEntry sr_entry = {
    CV_MODULE_SCANLINE, "cvrenstd",
    sr_initialise,      sr_terminate,
    sr_update,          nullptr, /* no purge */
    sr_control_set,     sr_control_get,
    sr_execute,         sr_callback,
    nullptr,
};

CtStatus sr_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&sr_entry, 0x31eded25u, code, answer);
}
