/* wn_entry.cpp: the kernel module "cvdrvwin" (id 30), the window display
 * driver: its entry, initialise and terminate, its controls and the table
 * of the slots it answers.
 *
 * The mode is fixed at initialise by CV_CONTROL_DRIVER_MODE: 0 is
 * interactive (a text console, a top-level image window, the mouse), any
 * other value embedded (the driver draws into the caller's window or a
 * child window it makes there, with no console and no mouse). */
#include "wn_vars.h"

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_query.h"
#include "fd_module.h"
#include "id_driver.h"
#include "id_vars.h"

#include <string.h>

// Null before wn_initialise and again after wn_terminate, which is why entry points test it. The
// helpers that read it without a test rely on their callers.
WnState *wn_state = nullptr;

namespace {

// Registration, window creation and unregistration must use the same names. The state keeps
// pointers to these arrays, not copies.
const char kTextClass[] = "cvdrvwin_text";
const char kImageClass[] = "cvdrvwin_image";
const char kChildClass[] = "cvdrvwin_child_image";

// The cast removes the signature check, so a slot function whose parameters change still compiles
// here; whoever calls through the slot must use the function's real type.
#define WN_FN(f) reinterpret_cast<CtFunction>(&(f))

struct WnSlot {
  CtNat32 code;
  CtFunction function;
};

const WnSlot wn_slots[] = {
    {ID_FUNC_DISPLAY_BEGIN, WN_FN(wn_display_begin)},
    {ID_FUNC_DISPLAY_END, WN_FN(wn_display_end)},
    {ID_FUNC_IMAGE_BEGIN, WN_FN(wn_image_begin)},
    {ID_FUNC_IMAGE_END, WN_FN(wn_image_end)},
    {ID_FUNC_CLEAR, WN_FN(wn_clear)},
    {ID_FUNC_SET_FOREGROUND, WN_FN(wn_set_foreground)},
    {ID_FUNC_SET_BACKGROUND, WN_FN(wn_set_background)},
    {ID_FUNC_WRITE_PIXELS, WN_FN(wn_write_pixels)},
    {ID_FUNC_COLOUR_CONVERT, WN_FN(wn_colour_convert)},
    {ID_FUNC_TEXT_INPUT, WN_FN(wn_text_input)},
    {ID_FUNC_TEXT_OUTPUT, WN_FN(wn_text_output)},
    {ID_FUNC_CHECK_INTERRUPT, WN_FN(wn_check_interrupt)},
    {ID_FUNC_DRAW_LINE, WN_FN(wn_draw_line)},
    {ID_FUNC_VIEW_DATA, WN_FN(wn_view_data)},
    {ID_FUNC_REDRAW, WN_FN(wn_redraw)},
    {ID_FUNC_MOUSE_STATE, WN_FN(wn_mouse_state)},
    {ID_FUNC_MOUSE_WAIT, WN_FN(wn_mouse_wait)},
    {ID_FUNC_DIRECT_BEGIN, WN_FN(wn_direct_begin)},
    {ID_FUNC_DIRECT_END, WN_FN(wn_direct_end)},
    {ID_FUNC_DIRECT_BUFFER, WN_FN(wn_direct_buffer)},
    {ID_FUNC_DIRECT_EXTRA, WN_FN(wn_direct_update)},
};

// An unknown code is not an error: the status is 0 and the function is null, so the caller has to
// test the pointer. Slots cannot be replaced, and a set request is turned away with a warning
// status.
CtStatus wn_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  if (set) return CV_STATUS_WARNING_ARGUMENT;
  if (!function) return CV_STATUS_FAILED_ARGUMENT;
  *function = nullptr;
  // The search does not stop at a match, so if a code were listed twice the later row would win.
  for (const WnSlot &slot : wn_slots)
    if (slot.code == code) *function = slot.function;
  return 0;
}

// A scale is taken only while the logical units are 4. In other units it is reported and dropped
// with status 0, so units 4 must be chosen first; choosing them keeps the scale already in force.
CtStatus wn_units_scale(float scale) {
  WnDisplay &d = wn_state->display;
  if (d.logical_units != 4) {
    wn_diag(CV_SEVERITY_WARNING | CV_STATUS_FAILED_ARGUMENT, WN_MSG_UNITS_SCALE_IGNORED, nullptr, 0,
            CV_FALSE);
    return 0;
  }
  d.units_scale = scale;
  return 0;
}

// The first switch takes the controls that need an exact data type, the second those that accept
// what fd_data_integer can turn into an integer. Most values are just stored here; sizes, for
// instance, take effect at the next wn_image_begin.
CtStatus wn_control_set(CtNat32 control, CtData *value) {
  WnState *s = wn_state;
  if (!s || !value) return CV_STATUS_FAILED_ARGUMENT;
  WnDisplay &d = s->display;
  const CtDataType type = CvDataGetType(value);
  int64_t v = 0;
  switch (control) {
  case CV_CONTROL_DRIVER_GAMMA:
    if (type == CV_TYPE_FLOAT)
      s->gamma = CvDataGetFloat(value);
    else if (type == CV_TYPE_DOUBLE)
      s->gamma = CvDataGetDouble(value);
    else
      return CV_STATUS_FAILED_ARGUMENT;
    return 0;
  case CV_CONTROL_DRIVER_DITHER_AMP:
    if (type != CV_TYPE_FLOAT) return CV_STATUS_FAILED_ARGUMENT;
    d.dither_amp = CvDataGetFloat(value);
    // The next wn_image_begin that reaches its conversion step sees this flag, ends the running
    // conversion and begins it again with the new settings.
    s->conversion_changed = CV_TRUE;
    return 0;
  case CV_CONTROL_DRIVER_UNITS_SCALE:
    if (type != CV_TYPE_FLOAT) return CV_STATUS_FAILED_ARGUMENT;
    return wn_units_scale(CvDataGetFloat(value));
  case CV_CONTROL_DRIVER_WINDOW:
  case CV_CONTROL_DRIVER_COLOUR_MAP:
    if (type != CV_TYPE_POINTER) return CV_STATUS_FAILED_ARGUMENT;
    // The else branch is one comma expression, so both palette assignments belong to it, and a
    // null palette also clears palette_supplied. In the caller's window mode, a new parent is
    // adopted only when no window is held yet.
    if (control == CV_CONTROL_DRIVER_WINDOW)
      d.parent = static_cast<HWND>(CvDataGetGenericPtr(value));
    else
      d.palette = static_cast<HPALETTE>(CvDataGetGenericPtr(value)),
      d.palette_supplied = d.palette != nullptr;
    return 0;
  default: break;
  }
  if (!fd_data_integer(value, &v)) return CV_STATUS_FAILED_ARGUMENT;
  switch (control) {
  case CV_CONTROL_DRIVER_CONVERSION:
    d.conversion = CtInt32(v);
    s->conversion_changed = CV_TRUE;
    return 0;
  case CV_CONTROL_DRIVER_WIDTH:
  case CV_CONTROL_DRIVER_HEIGHT:
  case CV_CONTROL_DRIVER_XOFFSET:
  case CV_CONTROL_DRIVER_YOFFSET: {
    // The fields are unsigned but are cast to CtInt32 when the window is made, so larger values
    // would turn negative there. A width or height of 0 is allowed and makes wn_image_begin take
    // the size from the image.
    if (v < 0 || v > 0x7fffffff) return CV_STATUS_FAILED_ARGUMENT;
    CtNat32 *field = control == CV_CONTROL_DRIVER_WIDTH     ? &d.width
                     : control == CV_CONTROL_DRIVER_HEIGHT  ? &d.height
                     : control == CV_CONTROL_DRIVER_XOFFSET ? &d.x_offset
                                                            : &d.y_offset;
    *field = CtNat32(v);
    return 0;
  }
  case CV_CONTROL_DRIVER_RGB_SIZE: d.levels = CtInt32(v); return 0;
  case CV_CONTROL_DRIVER_RGB_R_MULT: d.r_mult = CtInt32(v); return 0;
  case CV_CONTROL_DRIVER_RGB_G_MULT: d.g_mult = CtInt32(v); return 0;
  case CV_CONTROL_DRIVER_RGB_B_MULT: d.b_mult = CtInt32(v); return 0;
  // This has an effect only when the lowest bit of the mode is set as well; make_window tests
  // both.
  case CV_CONTROL_DRIVER_MAKE_CHILD: d.make_child = v != 0; return 0;
  // The scale is recomputed at once, so lines added afterwards use it; points already gathered
  // keep the old scale.
  case CV_CONTROL_DRIVER_LOGICAL_UNITS: return wn_set_logical_units(CtInt32(v));
  default: return CV_STATUS_FAILED_NOT_PROVIDED;
  }
}

// With 256 palette entries and 20 reserved, 236 are free; a colour cube using 216 of them leaves
// 20. Direct access reports all 236, and a device without a palette reports 0.
CtInt32 wn_palette_cells(void) {
  const WnState *s = wn_state;
  const WnDisplay &d = s->display;
  if (!d.palette_device) return 0;
  if (s->direct_active) return d.free_cells;
  return d.free_cells - (d.kind == WN_KIND_CUBE ? d.colours_used : 0);
}

// Mostly the stored settings read back. The name, the RGB base, the capability bits and the
// palette cells have no case in wn_control_set; the last is worked out on each query.
CtStatus wn_control_get(CtNat32 control, CtData *value) {
  WnState *s = wn_state;
  if (!s || !value) return CV_STATUS_FAILED_ARGUMENT;
  const WnDisplay &d = s->display;
  switch (control) {
  case CV_CONTROL_DRIVER_NAME: CvDataSetString(value, "cvdrvwin"); return 0;
  // Gamma may have been set as a double, but it is handed back as a float, so digits can be lost
  // on the way.
  case CV_CONTROL_DRIVER_GAMMA: CvDataSetFloat(value, float(s->gamma)); return 0;
  case CV_CONTROL_DRIVER_CONVERSION: CvDataSetEnum(value, CtEnum(d.conversion)); return 0;
  case CV_CONTROL_DRIVER_WIDTH: CvDataSetNat32(value, d.width); return 0;
  case CV_CONTROL_DRIVER_HEIGHT: CvDataSetNat32(value, d.height); return 0;
  case CV_CONTROL_DRIVER_XOFFSET: CvDataSetNat32(value, d.x_offset); return 0;
  case CV_CONTROL_DRIVER_YOFFSET: CvDataSetNat32(value, d.y_offset); return 0;
  // This is the window the caller supplied, not a top-level or child window made by the driver.
  case CV_CONTROL_DRIVER_WINDOW: CvDataSetGenericPtr(value, d.parent); return 0;
  case CV_CONTROL_DRIVER_COLOUR_MAP: CvDataSetGenericPtr(value, d.palette); return 0;
  case CV_CONTROL_DRIVER_RGB_BASE: CvDataSetInt32(value, 0); return 0;
  case CV_CONTROL_DRIVER_RGB_SIZE: CvDataSetInt32(value, d.levels); return 0;
  case CV_CONTROL_DRIVER_RGB_R_MULT: CvDataSetInt32(value, d.r_mult); return 0;
  case CV_CONTROL_DRIVER_RGB_G_MULT: CvDataSetInt32(value, d.g_mult); return 0;
  case CV_CONTROL_DRIVER_RGB_B_MULT: CvDataSetInt32(value, d.b_mult); return 0;
  case CV_CONTROL_DRIVER_DITHER_AMP: CvDataSetFloat(value, d.dither_amp); return 0;
  case CV_CONTROL_DRIVER_MAKE_CHILD: CvDataSetBoolean(value, d.make_child); return 0;
  case CV_CONTROL_DRIVER_PALETTE_CELLS: CvDataSetInt32(value, wn_palette_cells()); return 0;
  case CV_CONTROL_DRIVER_CAPABILITY: CvDataSetBitfield(value, 3); return 0;
  case CV_CONTROL_DRIVER_LOGICAL_UNITS: CvDataSetEnum(value, CtEnum(d.logical_units)); return 0;
  case CV_CONTROL_DRIVER_UNITS_SCALE: CvDataSetFloat(value, d.units_scale); return 0;
  default: return CV_STATUS_FAILED_NOT_PROVIDED;
  }
}

CtStatus wn_register_classes(void) {
  WnState *s = wn_state;
  WNDCLASSA text{};
  // CS_OWNDC gives each window a private DC whose settings last. The image classes need that too,
  // since make_window gets the DC once and relies on its mapping mode, pen and brush staying set.
  text.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  text.lpfnWndProc = &wn_console_procedure;
  text.hInstance = s->instance;
  text.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  text.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Windows expects a system colour given as a brush to have one added to its index.
  text.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  text.lpszClassName = kTextClass;
  // No background brush is given, so default erasing paints nothing over the picture before a
  // repaint copies it back.
  WNDCLASSA image{};
  image.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
  image.lpfnWndProc = &wn_image_window_procedure;
  image.hInstance = s->instance;
  image.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  image.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  image.lpszClassName = kImageClass;
  // The child class shares the window procedure and styles, and differs in its name and in having
  // no icon.
  WNDCLASSA child = image;
  child.hIcon = nullptr;
  child.lpszClassName = kChildClass;
  // A failure can leave one or two classes registered; wn_initialise then calls
  // wn_unregister_classes, which tries all three names.
  if (!RegisterClassA(&text) || !RegisterClassA(&image) || !RegisterClassA(&child))
    return CV_STATUS_FAILED;
  return 0;
}

// Windows refuses to unregister a class that still has windows, so the windows must be destroyed
// before this is called.
void wn_unregister_classes(void) {
  WnState *s = wn_state;
  UnregisterClassA(kTextClass, s->instance);
  UnregisterClassA(kImageClass, s->instance);
  UnregisterClassA(kChildClass, s->instance);
}

// This has to be the last clean-up step, because the others read wn_state. Setting it to null lets
// wn_initialise run again.
void wn_free_state(void) {
  WnState *s = wn_state;
  mm_free(s->polyline);
  mm_free(s->polygon);
  mm_free(s);
  wn_state = nullptr;
}

/* The screen's figures, from the desktop's device context. */
void wn_note_screen(WnState *s) {
  WnDisplay &d = s->display;
  HDC screen = GetDC(nullptr);
  // The figures then stay at zero, and wn_set_logical_units falls back to its fixed scale.
  if (!screen) return;
  d.screen_width = GetDeviceCaps(screen, HORZRES);
  d.screen_height = GetDeviceCaps(screen, VERTRES);
  d.screen_mm_width = GetDeviceCaps(screen, HORZSIZE);
  d.screen_mm_height = GetDeviceCaps(screen, VERTSIZE);
  d.palette_size = GetDeviceCaps(screen, SIZEPALETTE);
  d.reserved = GetDeviceCaps(screen, NUMRESERVED);
  d.free_cells = d.palette_size - d.reserved;
  // Colour depth may be split over planes: four planes of one bit make 4, one plane of 32 bits
  // makes 32.
  d.bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  d.palette_device = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(nullptr, screen);
}

// The state is built in order: buffers and screen figures, window classes, the console in
// interactive mode, and the driver registration last, so the driver is not offered before its
// windows can be made. A second call fails and leaves the running state alone.
CtStatus wn_initialise(void) {
  if (wn_state) return CV_STATUS_FAILED;
  // Zeroed memory matters: the tests for a missing window, pen, bitmap or palette all count on
  // null at the start.
  WnState *s = static_cast<WnState *>(mm_alloc_zeroed(sizeof(WnState)));
  if (!s) return CV_STATUS_FAILED;
  // Published this early because wn_register_classes and the clean-up functions read it.
  wn_state = s;
  s->instance = GetModuleHandleA(nullptr);
  s->version.dwOSVersionInfoSize = sizeof s->version;
  GetVersionExA(&s->version);
  s->text_class = kTextClass;
  s->image_class = kImageClass;
  s->child_class = kChildClass;
  CtData mode;
  CvDataSetNull(&mode);
  CvControlGet(CV_CONTROL_DRIVER_MODE, &mode);
  // A mode of any type other than bitfield, including one left null, counts as 0, which is
  // interactive.
  s->mode = CvDataGetType(&mode) == CV_TYPE_BITFIELD ? CvDataGetBitfield(&mode) : 0;
  s->mouse_flags = 0x22222;
  s->polygon = static_cast<POINT *>(mm_alloc(sizeof(POINT) * WN_POLYGON_START));
  if (!s->polygon) {
    wn_free_state();
    return CV_STATUS_FAILED_MEMORY;
  }
  s->polygon_capacity = WN_POLYGON_START;
  // These figures let make_window keep a resized top-level window on the screen.
  s->screen_width = GetSystemMetrics(SM_CXSCREEN);
  s->screen_height = GetSystemMetrics(SM_CYSCREEN);
  s->border = GetSystemMetrics(SM_CXBORDER);
  WnDisplay &d = s->display;
  d.background_rgb[0] = d.background_rgb[1] = d.background_rgb[2] = 255;
  d.background_gdi = RGB(255, 255, 255);
  d.conversion = 0;
  d.units_scale = 1.0f;
  wn_note_screen(s);

  CtStatus status = wn_register_classes();
  if (status == 0 && s->mode == 0) {
    const char *title = id_state && id_state->title ? id_state->title : nullptr;
    status = wn_console_create(title);
  }
  if (status == 0) {
    s->driver = id_driver_register(&wn_module_query);
    if (!s->driver) status = CV_STATUS_FAILED;
  }
  // Undone in reverse: console window, then classes, then the state they read. The status is
  // combined with CV_STATUS_FAILED, so the caller gets those bits whatever the step returned.
  if (status) {
    wn_console_destroy();
    wn_unregister_classes();
    wn_free_state();
    return status | CV_STATUS_FAILED;
  }
  return 0;
}

// Direct access ends before the display it works on, and the driver is unregistered before its
// drawing objects go. Without a state there is nothing to do, and that is success.
CtStatus wn_terminate(void) {
  WnState *s = wn_state;
  if (!s) return 0;
  if (s->display_begun) {
    if (s->direct_active) wn_direct_end();
    wn_display_end();
  }
  if (s->driver) id_driver_unregister(s->driver);
  WnDisplay &d = s->display;
  // A pen or brush cannot be deleted while a DC holds it; wn_release_window selects stock objects
  // into the DCs for that reason.
  if (d.pen) DeleteObject(d.pen);
  if (d.frame_pen) DeleteObject(d.frame_pen);
  if (d.brush) DeleteObject(d.brush);
  if (d.background_brush) DeleteObject(d.background_brush);
  wn_console_destroy();
  wn_unregister_classes();
  wn_free_state();
  return 0;
}

// The handlers are cast to the table's types, so a change to their parameters is not caught here.
const SsModuleEntry wn_entry = {
    CV_MODULE_DRV_WIN,
    "cvdrvwin",
    &wn_initialise,
    &wn_terminate,
    nullptr,
    nullptr,
    reinterpret_cast<CtControlSetHandler>(&wn_control_set),
    reinterpret_cast<CtControlGetHandler>(&wn_control_get),
    nullptr,
    reinterpret_cast<CtCallBackHandler>(&wn_slot_access),
    nullptr,
};

} // namespace

// Arguments are added in a fixed order: driver name, control name if given, then the value if
// with_value is set. Message texts must expect them so. A value of 0 can be reported, as the flag
// and not the value decides.
void wn_diag(CtStatus status, CtInt32 number, const char *control, CtInt32 value,
             CtBoolean with_value) {
  ss_diag_begin(status, number, CV_MODULE_DRV_WIN);
  ss_diag_arg_string("cvdrvwin");
  if (control) ss_diag_arg_string(control);
  if (with_value) ss_diag_arg_int(value);
  ss_diag_post();
}

// The build time is answered here as a fixed number; other queries are answered from wn_entry.
// wn_initialise also registers this function as the driver's query.
CtStatus wn_module_query(CtNat32 query, CtData *answer) {
  if (query == CV_QUERY_BUILD_TIME) {
    CvDataSetNat32(answer, 0x31ed5c36u);
    return 0;
  }
  return ss_query_answer(&wn_entry, query, answer);
}
