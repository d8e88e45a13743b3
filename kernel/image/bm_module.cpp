// bm_module.cpp: the kernel module "cvdrvbmp" (id 38): module entry,
// controls and slots of the BMP driver around its codec.
#include "bm_bmp.h"
#include "fd_module.h"
#include "core/ss_handle.h"

namespace {

// Joins the driver slots of the module to the BMP codec through one state block, bm_state, which
// exists between bm_initialise and bm_terminate and which the image slots use without testing it.
// An image is written as begin, rows, end: the writer collects the pixels and the file receives
// them at the end. Reading goes through the probe, which fills the reader that the decoder then
// takes as its context. bm_module_query gives out the entry table that leads to all of this.
struct BmState {
  CtDriver driver;
  /* Holder rule: a place. */
  FILE *file;
  BmWriter writer;
  FdFrame frame;
  BmReader reader;
};

BmState *bm_state = nullptr;

CtStatus bm_nothing() { return 0; }
CtStatus bm_nothing_colour(const CtNat8 *) { return 0; }
CtStatus bm_nothing_mode(CtInt32) { return 0; }

CtStatus bm_image_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  // The result is stored back so that frame and writer work on the same file. If it is null,
  // bm_write_begin answers CV_STATUS_ERROR_FAILED and that status goes into fd_frame_begun.
  bm_state->file = fd_live_file(bm_state->file);
  fd_frame_begin(&bm_state->frame, bm_state->file, false, y0, y1);
  return fd_frame_begun(&bm_state->frame,
                        bm_write_begin(&bm_state->writer, bm_state->file, x0, x1, y0, y1),
                        BM_MODULE_ID, "BMP");
}

// y is in the window's own coordinates, y0 to y1 as given at image begin; bm_write_row refuses
// others.
CtStatus bm_write_row_slot(CtInt32 y, const CtNat8 *rgb) {
  fd_frame_row(&bm_state->frame);
  return bm_write_row(&bm_state->writer, y, rgb);
}

// Two ways to finish: the first callback writes the file and then frees the pixels, the second
// frees them and writes nothing.
CtStatus bm_image_end() {
  BmWriter *w = &bm_state->writer;
  return fd_frame_end(
      &bm_state->frame, BM_MODULE_ID, "BMP", [w] { return bm_write_end(w); },
      [w] { bm_write_release(w); });
}

CtStatus bm_probe(CtImage image) {
  if (!image || !image->file) return CV_STATUS_ERROR;
  uint32_t w = 0, h = 0;
  const CtStatus st = bm_read_probe(&bm_state->reader, image->file, image->file_name, &w, &h);
  if (st == 0) {
    fd_probe_store_size(image, w, h);
  }
  return st;
}

uint32_t bm_decode(void *context, const FdRowSink *sink) {
  return bm_read_decode(static_cast<BmReader *>(context), sink);
}

// The probe must come first: it leaves width and height in the reader, and bm_decode continues
// from that same reader.
CtStatus bm_read(CtImage image) {
  const CtStatus st = bm_probe(image);
  if (st) return st;
  return fd_read_image(image, bm_state->reader.width, bm_state->reader.height, true, bm_decode,
                       &bm_state->reader);
}

CtStatus bm_control_set(CtNat32 control, CtData *value) {
  return fd_file_control_set(control, value, &bm_state->file, nullptr);
}

CtStatus bm_control_get(CtNat32 control, CtData *value) {
  return fd_file_control_get(control, value, "cvdrvbmp", ".bmp", bm_state->file, nullptr);
}

const FdSlot bm_slots[] = {
    {ID_FUNC_DISPLAY_BEGIN, FD_FN(bm_nothing)},
    {ID_FUNC_DISPLAY_END, FD_FN(bm_nothing)},
    {ID_FUNC_CLEAR, FD_FN(bm_nothing)},
    {ID_FUNC_SET_FOREGROUND, FD_FN(bm_nothing_colour)},
    {ID_FUNC_SET_BACKGROUND, FD_FN(bm_nothing_colour)},
    {ID_FUNC_SET_MODE, FD_FN(bm_nothing_mode)},
    {ID_FUNC_IMAGE_BEGIN, FD_FN(bm_image_begin)},
    {ID_FUNC_IMAGE_END, FD_FN(bm_image_end)},
    {ID_FUNC_WRITE_ROW, FD_FN(bm_write_row_slot)},
    {ID_FUNC_READ_IMAGE, FD_FN(bm_read)},
    {ID_FUNC_PROBE_IMAGE, FD_FN(bm_probe)},
};

CtStatus bm_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  return fd_slot_access(bm_slots, set, code, function);
}

CtStatus bm_initialise() {
  if (bm_state) return 0;
  // No constructor runs on this memory, yet the first bm_write_begin frees writer.image, so that
  // pointer has to start out null.
  bm_state = static_cast<BmState *>(fd_alloc(sizeof(BmState)));
  if (!bm_state) return CV_STATUS_FAILED;
  bm_state->driver = id_driver_register(&bm_module_query);
  return 0;
}

CtStatus bm_terminate() {
  BmState *s = bm_state;
  if (!s) return 0;
  if (s->driver) id_driver_unregister(s->driver);
  bm_write_release(&s->writer);
  // The file field is a registered place inside the state, so it is given up before the state is
  // freed.
  ss_handle_unplace((void **)&s->file);
  fd_free(s);
  bm_state = nullptr;
  return 0;
}

const SsModuleEntry bm_entry = {
    CV_MODULE_DRV_BMP,
    "cvdrvbmp",
    &bm_initialise,
    &bm_terminate,
    nullptr,
    nullptr,
    reinterpret_cast<CtControlSetHandler>(&bm_control_set),
    reinterpret_cast<CtControlGetHandler>(&bm_control_get),
    nullptr,
    reinterpret_cast<CtCallBackHandler>(&bm_slot_access),
    nullptr,
};

} // namespace

CtStatus bm_module_query(CtNat32 query, CtData *answer) {
  return fd_module_answer(&bm_entry, 0x31ed5c09u, query, answer);
}
