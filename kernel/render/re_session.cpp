/* re_session.cpp: the real-time renderer's session: open on a driver,
 * configure, prepare (palette, frame buffer, mode tables), clear, show,
 * next buffer and close, and the default entries a closed module hands
 * out. */
#include "re_vars.h"

#include "core/mm_alloc.h"
#include "core/ss_modules.h"
#include "image/id_driver.h"

#include <string.h>

// Runs a rendering session on one driver through the single state block re_state. Opening starts
// the driver's direct output and installs the light functions, configuring records a mode, and
// preparing builds the palette, fetches a frame buffer and sets up that mode. Clearing, showing
// and changing buffers then work on the current frame, each first checking that the direct output
// is still the one opened. Closing ends the output, frees the arrays and puts the default slots
// back, so the same block can be opened again.
ReState *re_state = nullptr;

namespace {

#define RE_FN(f) reinterpret_cast<CtFunction>(&(f))

/* Ambient before an open: its companion word (0x12), else 2. */
CtStatus default_ambient(float) {
  const CtNat32 word = re_state ? re_state->entries[RE_AMBIENT].companion : 0;
  return word ? word : CV_STATUS_FAILED;
}
CtInt32 default_add_light(const CtVector *, float) { return 0; }
/* The drawing and light entries before an open answer 2; each has the
 * type its callers call it through. */
CtStatus default_set_light(CtInt32, const CtVector *, float) { return CV_STATUS_FAILED; }
CtStatus default_flat(const CtRtFlatRequest *) { return CV_STATUS_FAILED; }
CtStatus default_shaded(const CtRtShadedRequest *) { return CV_STATUS_FAILED; }
CtStatus default_lit_flat(const CtRtLitFlatRequest *) { return CV_STATUS_FAILED; }
CtStatus default_lit_shaded(const CtRtLitShadedRequest *) { return CV_STATUS_FAILED; }

// Always writes *out: the value for the four integer-like types, else 0 together with a non-zero
// status. A recognised value is stored even when the driver also reports an error.
CtStatus driver_integer(CtDriver d, CtNat32 control, CtInt32 *out) {
  CtData v;
  CvDataSetNull(&v);
  const CtStatus status = id_driver_module_control_get(d, control, &v);
  switch (CvDataGetType(&v)) {
  case CV_TYPE_INT32: *out = CvDataGetInt32(&v); break;
  case CV_TYPE_NAT32: *out = CtInt32(CvDataGetNat32(&v)); break;
  case CV_TYPE_BITFIELD: *out = CtInt32(CvDataGetBitfield(&v)); break;
  case CV_TYPE_ENUM: *out = CtInt32(CvDataGetEnum(&v)); break;
  default: *out = 0; return status ? status : CV_STATUS_FAILED;
  }
  return status;
}

// Any other type gives 0, which re_open replaces by 1.
float driver_gamma(CtDriver d) {
  CtData v;
  CvDataSetNull(&v);
  id_driver_module_control_get(d, CV_CONTROL_DRIVER_GAMMA, &v);
  if (CvDataGetType(&v) == CV_TYPE_FLOAT) return CvDataGetFloat(&v);
  if (CvDataGetType(&v) == CV_TYPE_DOUBLE) return float(CvDataGetDouble(&v));
  return 0.0f;
}

// Leaves the array pointers dangling, so the caller must free or reset the state straight
// afterwards, as re_free_state and re_close do.
void free_arrays(ReState *s) {
  if (s->mode_release) s->mode_release();
  s->mode_release = nullptr;
  mm_free(s->colours);
  mm_free(s->indices);
  mm_free(s->materials);
  mm_free(s->lights);
  mm_free(s->vertex_intensities);
}

} // namespace

// Frees nothing: on a used state free_arrays must come first, or the memset loses the arrays.
void re_reset(ReState *s) {
  memset(s, 0, sizeof *s);
  for (ReEntry &e : s->entries) e.companion = 0x12;
  s->entries[RE_AMBIENT].function = RE_FN(default_ambient);
  s->entries[RE_ADD_LIGHT].function = RE_FN(default_add_light);
  s->entries[RE_SET_LIGHT].function = RE_FN(default_set_light);
  s->entries[RE_FLAT].function = RE_FN(default_flat);
  s->entries[RE_SHADED].function = RE_FN(default_shaded);
  s->entries[RE_LIT_FLAT].function = RE_FN(default_lit_flat);
  s->entries[RE_LIT_SHADED].function = RE_FN(default_lit_shaded);
}

void re_free_state(void) {
  if (!re_state) return;
  free_arrays(re_state);
  mm_free(re_state);
  re_state = nullptr;
}

CtStatus re_open(CtDriver driver) {
  ReState *s = re_state;
  if (!s) return CV_STATUS_FAILED;
  if (s->open) return CV_STATUS_FAILED_ARGUMENT;
  CtDriver d = driver ? driver : CvDriverGet();
  if (!d || d == CvDriverFindFromName("cvdrvmul")) return CV_STATUS_BAD_ARGUMENT;
  CtInt32 capability = 0;
  CtStatus status = driver_integer(d, CV_CONTROL_DRIVER_CAPABILITY, &capability);
  // Both low bits are required: a capability of 7 passes, 1 or 2 does not.
  if ((capability & 3) != 3) return CV_STATUS_BAD_ARGUMENT | status;
  status = 0;
  status |= id_driver_rt_begin(d);
  s->direct_started = CV_TRUE;
  // A snapshot that re_frame_live later compares with the driver's current value to notice that
  // the output has ended.
  s->direct_ends = id_driver_rt_ends(d);
  CtInt32 cells = 0;
  status |= driver_integer(d, CV_CONTROL_DRIVER_PALETTE_CELLS, &cells);
  s->palette_cells = cells;
  s->gamma = driver_gamma(d);
  // Written as a negation so that a NaN also becomes 1.
  if (!(s->gamma > 0)) s->gamma = 1.0f;
  id_driver_slot(d, 0, ID_FUNC_DIRECT_BUFFER, &s->direct_buffer);
  id_driver_slot(d, 0, ID_FUNC_DIRECT_EXTRA, &s->show);
  s->driver = d; /* the direct output started here ends at close */
  // Only complete success sets open. Otherwise direct_started and driver stay set, which lets
  // re_close end the output of a failed open.
  if (cells > 0 && s->direct_buffer && s->show && status == 0) {
    mm_free(s->colours);
    s->colours = static_cast<ReColour *>(mm_alloc_zeroed(sizeof(ReColour) * size_t(cells)));
    if (!s->colours) {
      status |= CV_STATUS_FAILED_MEMORY;
    } else {
      // Colour 0 exists from the start as a mid-grey ramp, so index 0 is within colour_count
      // before the caller adds a colour.
      ReColour &grey = s->colours[0];
      grey.kind = CV_RT_RAMP;
      grey.red = grey.green = grey.blue = 128;
      grey.value = 0.5f;
      s->colour_count = 1;
      s->kind_count[0] = 1;
      s->open = CV_TRUE;
    }
  }
  // Callers hold copies of these slots: a pointer fetched before the open still leads to the
  // default function and must be fetched again.
  s->entries[RE_AMBIENT].function = RE_FN(re_ambient);
  s->entries[RE_ADD_LIGHT].function = RE_FN(re_add_light);
  s->entries[RE_SET_LIGHT].function = RE_FN(re_set_light);
  return status;
}

CtStatus re_configure(CtInt32 options, CtInt32 mode, CtInt32 flag) {
  ReState *s = re_state;
  if (!s) return CV_STATUS_FAILED;
  if (flag) return CV_STATUS_FAILED_NOT_PROVIDED;
  if (options || mode < 0 || mode > 5) return CV_STATUS_FAILED_ARGUMENT;
  // Only recorded here; the mode's setup runs in re_prepare, so a change after that needs another
  // prepare.
  s->options = options;
  s->mode = mode;
  s->spare = 0;
  return 0;
}

CtStatus re_prepare(void) {
  ReState *s = re_state;
  if (!s || !s->open) return CV_STATUS_FAILED_ARGUMENT;
  if (s->ended) return CV_STATUS_FAILED; /* the direct output is gone */
  CtStatus status = re_allocate_palette();
  if (status) return status;
  s->frame = static_cast<CtImage>(id_driver_rt_get_buffer(s->driver, nullptr));
  if (!s->frame || !s->frame->pixels) status |= CV_STATUS_FAILED;
  if (s->frame && s->frame->pixels) { /* the painters clip to this extent */
    s->pixels = s->frame->pixels;
    // The full extent is kept apart from the frame because re_clear overwrites the frame's own x0
    // to y1 with the cleared rectangle.
    s->last_column = s->frame->x1;
    s->last_row = s->frame->y1;
    s->stride = s->frame->stride;
  }
  if (s->options == 0 && s->mode >= 0 && s->mode <= 5 && status == 0)
    status |= re_configure_mode();
  else if (status == 0)
    status |= CV_STATUS_FAILED_NOT_PROVIDED;
  // From here a newly fetched add-light function stores nothing and answers 0; existing lights can
  // still be changed through RE_SET_LIGHT.
  s->entries[RE_ADD_LIGHT].function = RE_FN(default_add_light);
  if (status == 0) {
    CtData clear;
    CvDataSetNull(&clear);
    CvControlGet(CV_CONTROL_DRIVER_CLEAR, &clear);
    // Read once per prepare; a value that is not boolean counts as no clearing.
    s->clear = CvDataGetType(&clear) == CV_TYPE_BOOLEAN && CvDataGetBoolean(&clear);
    ss_modules_update();
    s->prepared = CV_TRUE;
  }
  return status;
}

// The gate before frame memory is touched. If the count was 4 at open and is 5 now, the output has
// ended: the frame pointers are dropped so nothing writes through them, and ended makes re_prepare
// refuse until the state is reset.
bool re_frame_live(ReState *s) {
  if (!s || !s->prepared) return false;
  if (id_driver_rt_ends(s->driver) == s->direct_ends) return true;
  s->prepared = CV_FALSE;
  s->ended = CV_TRUE;
  s->direct_started = CV_FALSE; /* nothing left to end */
  s->frame = nullptr;
  s->pixels = nullptr;
  return false;
}

CtStatus re_clear(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  ReState *s = re_state;
  // Clearing before a prepare is a harmless no-op answered with 0; only an ended output is an
  // error.
  if (!re_frame_live(s) || !s->frame) return s && s->ended ? CV_STATUS_FAILED : 0;
  /* The rectangle is cut to the frame; one that misses the frame (or is
   * given the wrong way round) is stored as the empty rectangle 0, -1, so
   * that nothing is cleared and showing it copies nothing. */
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > s->last_column) x1 = s->last_column;
  if (y1 > s->last_row) y1 = s->last_row;
  // With last_column 639, a request for 700 to 800 is cut to 700 to 639 and so becomes empty.
  if (x0 > x1 || y0 > y1) x0 = y0 = 0, x1 = y1 = -1;
  if (s->clear && x0 <= x1 && y0 <= y1) {
    const CtNat8 black = CtNat8(s->black);
    // A full clear is one memset over whole strides, including bytes beyond last_column; a partial
    // one must go row by row to spare its neighbours.
    if (x0 == 0 && y0 == 0 && x1 == s->last_column && y1 == s->last_row)
      memset(s->pixels, black, size_t(s->stride) * size_t(s->last_row + 1));
    else
      for (CtInt32 y = y0; y <= y1; y++)
        memset(s->pixels + size_t(y) * size_t(s->stride) + x0, black, size_t(x1 - x0 + 1));
  }
  s->frame->x0 = x0;
  s->frame->x1 = x1;
  s->frame->y0 = y0;
  s->frame->y1 = y1;
  return 0;
}

CtStatus re_next_buffer(void) {
  ReState *s = re_state;
  if (!re_frame_live(s)) return CV_STATUS_FAILED;
  CtImage next = static_cast<CtImage>(id_driver_rt_get_buffer(s->driver, s->frame));
  if (!next || !next->pixels) return CV_STATUS_FAILED;
  // Extent and stride stay as re_prepare read them, so the driver's buffers must share one
  // geometry.
  s->frame = next;
  s->pixels = next->pixels;
  return 0;
}

CtStatus re_show(void) {
  ReState *s = re_state;
  if (!re_frame_live(s)) return CV_STATUS_FAILED;
  return id_driver_rt_extra(s->driver, s->frame);
}

CtStatus re_close(void) {
  ReState *s = re_state;
  if (!s) return CV_STATUS_FAILED;
  CtStatus status = 0;
  if (s->direct_started && s->driver) status |= id_driver_rt_end(s->driver);
  s->direct_started = CV_FALSE;
  // After a failed open the output has been ended above, yet the caller still gets an argument
  // error.
  if (!s->open) {
    s->driver = nullptr;
    return status | CV_STATUS_FAILED_ARGUMENT;
  }
  free_arrays(s);
  re_reset(s);
  return status;
}
