// ci_module.cpp: the kernel module "cvdrvcvi" (id 28): module entry,
// controls and slots of the CVI driver around its codec. Reading replays
// the file's records into the memory image driver "cvdrvimg".
#include "ci_cvi.h"
#include "fd_module.h"
#include "core/ss_handle.h"

namespace {

// Writes and reads CVI files for the driver registry, with one heap block, ci_state, behind the
// writing side. ci_initialise must have run before the display, drawing and control functions are
// called, since they work on that block. An image begin refreshes the file handle, opens the frame
// and starts the writer; rows then pass through both, and the image end lets the frame code finish
// or drop the output. Reading and probing leave the block alone: they take the image's own file,
// find its size, and a read then replays the records as calls on the image driver.
struct CiState {
  CtDriver driver;
  // True between a display begin and its end, so that a repeated begin keeps the colours, mode and
  // file already set.
  bool display_begun;
  CiWriter writer;
  FdFrame frame;
};

// Null before ci_initialise and again after ci_terminate; both test it, so a second start or stop
// does nothing.
CiState *ci_state = nullptr;

CtStatus ci_display_begin() {
  // A new display starts from the defaults; the file is set after.
  if (!ci_state->display_begun) ci_write_reset(&ci_state->writer);
  ci_state->display_begun = true;
  // Cleared on a repeated begin too, unlike the settings above.
  ci_state->writer.image_begun = false;
  return 0;
}

// Only the flag drops here; the writer's settings stay until the next begin resets them.
CtStatus ci_display_end() {
  ci_state->display_begun = false;
  return 0;
}

CtStatus ci_set_mode(CtInt32 mode) {
  ci_state->writer.mode = mode;
  return 0;
}

CtStatus ci_image_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  struct tm now;
  fd_local_time(&now);
  // args holds a pointer to the local `now`, so it is good only for the ci_write_begin call below.
  CiBeginArgs args{fd_driver_flag(CV_CONTROL_DRIVER_SET_AT_ORIGIN),
                   fd_driver_flag(CV_CONTROL_DRIVER_CLEAR), fd_driver_title(), fd_user(), &now};
  // The program may have closed the file since it was set; a handle that fails the check becomes
  // null here and stays null in the writer.
  ci_state->writer.file = fd_live_file(ci_state->writer.file);
  // Must come before the writer puts out a byte: it notes the current offset as the place to cut
  // back to. With the file at 500, a failed picture is cut from 500 on and what lies before it
  // stays.
  fd_frame_begin(&ci_state->frame, ci_state->writer.file, false, y0, y1);
  return fd_frame_begun(&ci_state->frame, ci_write_begin(&ci_state->writer, x0, x1, y0, y1, &args),
                        CI_MODULE_ID, "CVI");
}

// The row number is not passed on, so rows reach the writer simply in the order of the calls.
CtStatus ci_write_row_slot(CtInt32, const CtNat8 *rgb) {
  fd_frame_row(&ci_state->frame);
  return ci_write_row(&ci_state->writer, rgb);
}

CtStatus ci_image_end() {
  struct tm now;
  fd_local_time(&now);
  CiWriter *w = &ci_state->writer;
  // The frame code gets both ways out, finishing the output or dropping it, and the slot answers
  // with its status.
  return fd_frame_end(
      &ci_state->frame, CI_MODULE_ID, "CVI", [&] { return ci_write_end(w, &now); },
      [w] { ci_write_drop(w); });
}

CtStatus ci_foreground(const CtNat8 *rgb) {
  return rgb ? ci_write_foreground(&ci_state->writer, rgb) : CV_STATUS_BAD_ARGUMENT;
}

CtStatus ci_background(const CtNat8 *rgb) {
  return rgb ? ci_write_background(&ci_state->writer, rgb) : CV_STATUS_BAD_ARGUMENT;
}

CtStatus ci_clear() { return ci_write_clear(&ci_state->writer); }

CtStatus ci_draw_line(const CtInt32 *a, const CtInt32 *b) {
  return a && b ? ci_write_line(&ci_state->writer, a[0], a[1], b[0], b[1]) : CV_STATUS_BAD_ARGUMENT;
}

// A failed probe leaves the image as it was, and an image that already has pixels keeps its size
// even after a good one.
CtStatus ci_probe(CtImage image) {
  if (!image || !image->file) return CV_STATUS_FAILED;
  uint32_t w = 0, h = 0;
  const CtStatus st = ci_read_probe(image->file, &w, &h);
  if (st == 0) {
    fd_probe_store_size(image, w, h);
  }
  return st;
}

// The replay's calls, made on "cvdrvimg".
CtDriver img(void *c) { return static_cast<CtDriver>(c); }
// The context of all the rp_ calls is the sink's, which fd_read_image sets to the image driver.
uint32_t rp_begin(void *c, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  return CvDriverImageBegin(img(c), x0, x1, y0, y1);
}
uint32_t rp_end(void *c) { return CvDriverImageEnd(img(c)); }
// A row, clear or line polls the interrupt first: a long file stops at it.
uint32_t rp_row(void *c, int32_t y, const uint8_t *rgb) { return fd_image_row(c, y, rgb); }
uint32_t rp_fg(void *c, const uint8_t *rgb) { return CvDriverSetForeground(img(c), rgb); }
uint32_t rp_bg(void *c, const uint8_t *rgb) { return CvDriverSetBackground(img(c), rgb); }
uint32_t rp_clear(void *c) {
  const uint32_t st = fd_read_poll();
  return st ? st : CvDriverClear(img(c));
}
uint32_t rp_line(void *c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const CtInt32 a[2] = {x1, y1}, b[2] = {x2, y2};
  const uint32_t st = fd_read_poll();
  return st ? st : CvDriverDrawLine(img(c), a, b);
}

// Carries the file and its size through the untyped context of fd_read_image to ci_decode. It
// lives on the stack of ci_read, which outlasts the decoding.
struct Replay {
  /* Holder rule: the kernel's own (one call). */
  FILE *file;
  uint32_t width, height;
};

// The replay begins the whole picture again (fd_read_image has begun it:
// a repeated window changes nothing) and ends and begins windows around
// each image block.
uint32_t ci_decode(void *context, const FdRowSink *sink) {
  const Replay *r = static_cast<const Replay *>(context);
  // Only the sink's context is used; its row function is not needed, as rp_row makes the same
  // fd_image_row call.
  const CiReplay rp{sink->context, rp_begin, rp_end, rp_row, rp_fg, rp_bg, rp_clear, rp_line};
  return ci_read_replay(r->file, r->width, r->height, &rp);
}

CtStatus ci_read(CtImage image) {
  if (!image || !image->file) return CV_STATUS_FAILED;
  // The file's own size: the record's may describe a buffer it came with.
  uint32_t w = 0, h = 0;
  const CtStatus st = ci_read_probe(image->file, &w, &h);
  if (st) return st;
  fd_probe_store_size(image, w, h);
  Replay r{image->file, w, h};
  // The `true` turns the clear control off during the read, as the replay begins several windows
  // on one picture.
  return fd_read_image(image, r.width, r.height, true, ci_decode, &r);
}

CtStatus ci_control_set(CtNat32 control, CtData *value) {
  // The null says this driver has no compression setting, so setting one answers
  // CV_STATUS_FAILED_ARGUMENT.
  return fd_file_control_set(control, value, &ci_state->writer.file, nullptr);
}

CtStatus ci_control_get(CtNat32 control, CtData *value) {
  return fd_file_control_get(control, value, "cvdrvcvi", ".cvi", ci_state->writer.file, nullptr);
}

const FdSlot ci_slots[] = {
    {ID_FUNC_DISPLAY_BEGIN, FD_FN(ci_display_begin)},
    {ID_FUNC_DISPLAY_END, FD_FN(ci_display_end)},
    {ID_FUNC_CLEAR, FD_FN(ci_clear)},
    {ID_FUNC_SET_FOREGROUND, FD_FN(ci_foreground)},
    {ID_FUNC_SET_BACKGROUND, FD_FN(ci_background)},
    {ID_FUNC_DRAW_LINE, FD_FN(ci_draw_line)},
    {ID_FUNC_SET_MODE, FD_FN(ci_set_mode)},
    {ID_FUNC_IMAGE_BEGIN, FD_FN(ci_image_begin)},
    {ID_FUNC_IMAGE_END, FD_FN(ci_image_end)},
    {ID_FUNC_WRITE_ROW, FD_FN(ci_write_row_slot)},
    {ID_FUNC_READ_IMAGE, FD_FN(ci_read)},
    {ID_FUNC_PROBE_IMAGE, FD_FN(ci_probe)},
};

CtStatus ci_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  return fd_slot_access(ci_slots, set, code, function);
}

CtStatus ci_initialise() {
  if (ci_state) return 0;
  // The block comes zero-filled, so the flag is false and the file null before the reset looks at
  // them.
  ci_state = static_cast<CiState *>(fd_alloc(sizeof(CiState)));
  if (!ci_state) return CV_STATUS_FAILED;
  ci_write_reset(&ci_state->writer);
  // A null answer does not fail the start; ci_terminate tests for it before unregistering.
  ci_state->driver = id_driver_register(&ci_module_query);
  return 0;
}

CtStatus ci_terminate() {
  CiState *s = ci_state;
  if (!s) return 0;
  if (s->driver) id_driver_unregister(s->driver);
  ci_write_reset(&s->writer);
  // The address of this field was registered when a file was set, so it has to be withdrawn before
  // the block holding it is freed.
  ss_handle_unplace((void **)&s->writer.file);
  fd_free(s);
  ci_state = nullptr;
  return 0;
}

const SsModuleEntry ci_entry = {
    CV_MODULE_DRV_CVI,
    "cvdrvcvi",
    &ci_initialise,
    &ci_terminate,
    nullptr,
    nullptr,
    reinterpret_cast<CtControlSetHandler>(&ci_control_set),
    reinterpret_cast<CtControlGetHandler>(&ci_control_get),
    nullptr,
    reinterpret_cast<CtCallBackHandler>(&ci_slot_access),
    nullptr,
};

} // namespace

CtStatus ci_module_query(CtNat32 query, CtData *answer) {
  return fd_module_answer(&ci_entry, 0x31ed5bfeu, query, answer);
}
