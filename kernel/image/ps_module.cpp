// ps_module.cpp: the kernel module "cvdrvps" (id 41): module entry,
// controls and slots of the PostScript driver around its writer. It is a
// writer only: its probe answers 256, so CvImageRead never chooses it.
#include "fd_module.h"
#include "core/ss_handle.h"
#include "ps_postscript.h"

// The driver module's projection of screen points (bound weakly there to
// the view module).
CtStatus id_project_screen_to_image(const CtHPoint *point, CtInt32 out[2]);

namespace {

// Record shared by the slots and controls. The slot functions get no context argument, so those
// that draw reach the writer through ps_state without testing it, and may run only between
// ps_initialise and ps_terminate. An image passes through display begin, image begin, its rows and
// image end, with frame kept in step beside the writer.
struct PsState {
  CtDriver driver;
  PsWriter writer;
  FdFrame frame;
};

PsState *ps_state = nullptr;

CtStatus ps_display_begin_slot() { return ps_display_begin(&ps_state->writer); }
CtStatus ps_display_end_slot() { return ps_display_end(&ps_state->writer); }
CtStatus ps_set_mode(CtInt32) { return 0; }
CtStatus ps_probe(CtImage) { return CV_STATUS_NOT_PROVIDED; }

CtStatus ps_image_begin_slot(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  // The result of fd_live_file replaces the stored pointer before anything else happens, so the
  // frame and the writer work on the same file for this image.
  ps_state->writer.file = fd_live_file(ps_state->writer.file);
  fd_frame_begin(&ps_state->frame, ps_state->writer.file, false, y0, y1);
  const CtStatus st =
      ps_image_begin(&ps_state->writer, x0, x1, y0, y1, fd_driver_title(), fd_user());
  return fd_frame_begun(&ps_state->frame, st, PS_MODULE_ID, "PostScript");
}

CtStatus ps_write_row_slot(CtInt32 y, const CtNat8 *rgb) {
  fd_frame_row(&ps_state->frame);
  return ps_write_row(&ps_state->writer, y, rgb);
}
CtStatus ps_image_end_slot() {
  PsWriter *w = &ps_state->writer;
  // Both ways to close the image are handed over: the first writes the trailer and flushes, the
  // second forgets the document without touching the file.
  return fd_frame_end(
      &ps_state->frame, PS_MODULE_ID, "PostScript", [w] { return ps_image_end(w); },
      [w] { ps_image_drop(w); });
}

CtStatus ps_draw_line_slot(const CtInt32 *a, const CtInt32 *b) {
  // The null test matters because the writer itself calls ps_draw_line with two null points to
  // flush its pending polyline. A caller's null is therefore an error here and cannot act as a
  // flush.
  return a && b ? ps_draw_line(&ps_state->writer, a, b) : CV_STATUS_BAD_ARGUMENT;
}

// Turns an array of point pointers into flat x, y pairs for the writer. The flags must name
// exactly one kind of point, image or screen, and at least one of the bits 0x200 (fill) and 0x400
// (outline); otherwise nothing is drawn and CV_STATUS_NOT_PROVIDED is returned.
CtStatus ps_view_data_slot(CtNat32 flags, CtInt32 count, const CtViewData *points) {
  const bool image = (flags & CV_VIEW_DATA_IMAGE_POINTS) != 0,
             screen = (flags & CV_VIEW_DATA_SCREEN_POINTS) != 0;
  if ((flags & 0x600) == 0 || image == screen || count < 0 || !points)
    return CV_STATUS_NOT_PROVIDED;
  // One spare pair keeps the request above zero bytes when count is 0, and widening to size_t
  // before adding avoids integer overflow. A count of 3 asks for 8 values, 32 bytes.
  int32_t *xy = static_cast<int32_t *>(fd_alloc(sizeof(int32_t) * 2 * (size_t(count) + 1)));
  if (!xy) return CV_STATUS_FAILED_MEMORY;
  CtStatus st = 0;
  // The first missing or unprojectable point ends the loop with its status, and the shape is then
  // not drawn at all rather than drawn in part.
  for (CtInt32 i = 0; i < count && st == 0; ++i) {
    if (image) {
      const CtInt32 *p = points->image_points ? points->image_points[i] : nullptr;
      if (!p) {
        st = CV_STATUS_BAD_ARGUMENT;
        break;
      }
      xy[2 * i] = p[0];
      xy[2 * i + 1] = p[1];
    } else {
      const CtHPoint *p = points->screen_points ? points->screen_points[i] : nullptr;
      st = p ? id_project_screen_to_image(p, xy + 2 * i) : CV_STATUS_BAD_ARGUMENT;
    }
  }
  if (st == 0) st = ps_view_data(&ps_state->writer, flags, count, xy);
  // Freed on success and failure alike, so ps_view_data must not keep the pointer beyond its call.
  fd_free(xy);
  return st;
}

CtStatus ps_line_width_slot(float width) { return ps_line_width(&ps_state->writer, width); }
CtStatus ps_dash_slot(const float *values, CtInt32 pairs) {
  return ps_dash_pattern(&ps_state->writer, values, pairs);
}

// Answers CV_STATUS_FAILED_ARGUMENT for a missing or unsuitable value and CV_STATUS_UNHANDLED for
// a control it does not know. A null value is tested first, so it fails even with an unknown
// control.
CtStatus ps_control_set(CtNat32 control, CtData *value) {
  PsWriter *w = &ps_state->writer;
  if (!value) return CV_STATUS_FAILED_ARGUMENT;
  const CtDataType type = CvDataGetType(value);
  int64_t v = 0;
  switch (control) {
  case CV_CONTROL_DRIVER_GAMMA:
    if (type != CV_TYPE_DOUBLE) return CV_STATUS_FAILED_ARGUMENT;
    w->gamma_control = CvDataGetDouble(value);
    return 0;
  case CV_CONTROL_DRIVER_WIDTH:
  case CV_CONTROL_DRIVER_HEIGHT:
  case CV_CONTROL_DRIVER_XOFFSET:
  case CV_CONTROL_DRIVER_YOFFSET: {
    // The upper limit keeps width and height within int, because the document code converts them
    // to int when it prints them. A new extent is a minimum: image begin can enlarge it, and the
    // first display begin after a display end resets it to 1 by 1.
    if (!fd_data_integer(value, &v) || v < 0 || v > 0x7fffffff) return CV_STATUS_FAILED_ARGUMENT;
    uint32_t *field = control == CV_CONTROL_DRIVER_WIDTH     ? &w->W
                      : control == CV_CONTROL_DRIVER_HEIGHT  ? &w->H
                      : control == CV_CONTROL_DRIVER_XOFFSET ? &w->x_offset
                                                             : &w->y_offset;
    *field = uint32_t(v);
    return 0;
  }
  case CV_CONTROL_DRIVER_FILE:
    if (type != CV_TYPE_POINTER) return CV_STATUS_FAILED_ARGUMENT;
    fd_file_place_set(&w->file, static_cast<FILE *>(CvDataGetGenericPtr(value)));
    return 0;
  case CV_CONTROL_DRIVER_LOGICAL_UNITS:
    if (!fd_data_integer(value, &v)) return CV_STATUS_FAILED_ARGUMENT;
    return ps_set_logical_units(w, int32_t(v));
  case CV_CONTROL_DRIVER_UNITS_SCALE:
    if (type != CV_TYPE_FLOAT) return CV_STATUS_FAILED_ARGUMENT;
    return ps_set_units_scale(w, CvDataGetFloat(value));
  case CV_CONTROL_DRVPS_ENCAPSULATED:
    if (!fd_data_integer(value, &v)) return CV_STATUS_FAILED_ARGUMENT;
    w->encapsulated = v != 0;
    return 0;
  default: return CV_STATUS_UNHANDLED;
  }
}

// Width and height are read from the live writer, so they may differ from what was set: after a
// width of 300 and an image with x1 of 639, the answer is 640.
CtStatus ps_control_get(CtNat32 control, CtData *value) {
  const PsWriter *w = &ps_state->writer;
  if (!value) return CV_STATUS_FAILED_ARGUMENT;
  switch (control) {
  case CV_CONTROL_DRIVER_NAME: CvDataSetString(value, "cvdrvps"); return 0;
  case CV_CONTROL_DRIVER_FILE_SUFFIX: CvDataSetString(value, ".ps"); return 0;
  case CV_CONTROL_DRIVER_GAMMA: CvDataSetDouble(value, w->gamma_control); return 0;
  case CV_CONTROL_DRIVER_WIDTH: CvDataSetNat32(value, w->W); return 0;
  case CV_CONTROL_DRIVER_HEIGHT: CvDataSetNat32(value, w->H); return 0;
  case CV_CONTROL_DRIVER_XOFFSET: CvDataSetNat32(value, w->x_offset); return 0;
  case CV_CONTROL_DRIVER_YOFFSET: CvDataSetNat32(value, w->y_offset); return 0;
  case CV_CONTROL_DRIVER_FILE: CvDataSetGenericPtr(value, w->file); return 0;
  case CV_CONTROL_DRIVER_LOGICAL_UNITS: CvDataSetEnum(value, CtEnum(w->logical_units)); return 0;
  case CV_CONTROL_DRIVER_UNITS_SCALE: CvDataSetFloat(value, w->units_scale); return 0;
  case CV_CONTROL_DRVPS_ENCAPSULATED: CvDataSetBoolean(value, w->encapsulated ? 1 : 0); return 0;
  default: return CV_STATUS_UNHANDLED;
  }
}

// Functions with different signatures share one table type, so the compiler cannot tell whether an
// entry fits its code. Check the parameter list by hand when adding or changing one.
const FdSlot ps_slots[] = {
    {ID_FUNC_DISPLAY_BEGIN, FD_FN(ps_display_begin_slot)},
    {ID_FUNC_DISPLAY_END, FD_FN(ps_display_end_slot)},
    {ID_FUNC_IMAGE_BEGIN, FD_FN(ps_image_begin_slot)},
    {ID_FUNC_IMAGE_END, FD_FN(ps_image_end_slot)},
    {ID_FUNC_WRITE_ROW, FD_FN(ps_write_row_slot)},
    {ID_FUNC_PROBE_IMAGE, FD_FN(ps_probe)},
    {ID_FUNC_DRAW_LINE, FD_FN(ps_draw_line_slot)},
    {ID_FUNC_SET_MODE, FD_FN(ps_set_mode)},
    {ID_FUNC_VIEW_DATA, FD_FN(ps_view_data_slot)},
    {ID_FUNC_LINE_WIDTH, FD_FN(ps_line_width_slot)},
    {ID_FUNC_DASH_PATTERN, FD_FN(ps_dash_slot)},
};

CtStatus ps_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  return fd_slot_access(ps_slots, set, code, function);
}

// The state comes first: registering may make the driver current at once.
CtStatus ps_initialise() {
  if (ps_state) return 0;
  ps_state = static_cast<PsState *>(fd_alloc(sizeof(PsState)));
  if (!ps_state) {
    fd_diag(CV_SEVERITY_ERROR, 100, PS_MODULE_ID,
            "Memory allocation for internal variables failed");
    return CV_STATUS_ERROR_MEMORY;
  }
  // A failure here frees the record and clears ps_state, so a later start begins again from
  // nothing.
  if (ps_writer_init(&ps_state->writer) != 0) {
    fd_diag(CV_SEVERITY_ERROR, 100, PS_MODULE_ID, "Memory allocation for internal context failed");
    fd_free(ps_state);
    ps_state = nullptr;
    return CV_STATUS_ERROR_MEMORY;
  }
  ps_state->driver = id_driver_register(&ps_module_query);
  if (!ps_state->driver) {
    fd_diag(CV_SEVERITY_ERROR, 100, PS_MODULE_ID, "Driver creation failed");
    return CV_STATUS_ERROR_MEMORY;
  }
  return 0;
}

CtStatus ps_terminate() {
  PsState *s = ps_state;
  if (!s) return 0;
  // Unregistering comes first, while ps_state and its writer still exist, since the driver's slots
  // work through them.
  if (s->driver) id_driver_unregister(s->driver);
  ps_writer_release(&s->writer);
  // The field's address was given to fd_file_place_set, so it has to be withdrawn while the record
  // still exists; after fd_free it would point into released memory.
  ss_handle_unplace((void **)&s->writer.file);
  fd_free(s);
  ps_state = nullptr;
  return 0;
}

const SsModuleEntry ps_entry = {
    CV_MODULE_DRV_PS,
    "cvdrvps",
    &ps_initialise,
    &ps_terminate,
    nullptr,
    nullptr,
    reinterpret_cast<CtControlSetHandler>(&ps_control_set),
    reinterpret_cast<CtControlGetHandler>(&ps_control_get),
    nullptr,
    reinterpret_cast<CtCallBackHandler>(&ps_slot_access),
    nullptr,
};

} // namespace

// ps_initialise registers the driver with this same function, so module and driver are described
// by the one entry above.
CtStatus ps_module_query(CtNat32 query, CtData *answer) {
  return fd_module_answer(&ps_entry, 0x31ed5c2bu, query, answer);
}

// Change this between images, not during one: the image header fixes one or three bytes per pixel,
// and each row reads the flag again. A change after the header would send rows of the wrong
// length.
CtStatus ps_driver_grey(CtBoolean grey) {
  if (!ps_state) return CV_STATUS_NOT_STARTED;
  ps_state->writer.grey = grey != 0;
  return 0;
}
