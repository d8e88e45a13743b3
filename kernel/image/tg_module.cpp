// tg_module.cpp: the kernel module "cvdrvtga" (id 39): module entry,
// controls and slots of the Targa driver around its codec.
#include "fd_module.h"
#include "core/ss_handle.h"
#include "tg_targa.h"

namespace {

// Connects the kernel's image slots to the Targa codec through one heap-allocated state, which
// initialise creates and terminate frees; the slots use it without a null check, so they may run
// only between the two. Image begin opens a frame and hands file and compression to the writer,
// rows then pass through in arrival order, and image end closes both. Reading goes through the
// probe, whose result stays in the reader until a read uses it.
struct TgState {
  CtDriver driver;
  /* Holder rule: a place. */
  FILE *file;
  int compression;
  TgWriter writer;
  FdFrame frame;
  TgReader reader;
};

TgState *tg_state = nullptr;

CtStatus tg_nothing() { return 0; }

CtStatus tg_image_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  tg_state->file = fd_live_file(tg_state->file);
  if (CtStatus refused = fd_file_needs_seek(tg_state->file, TG_MODULE_ID, "Targa")) return refused;
  fd_frame_begin(&tg_state->frame, tg_state->file, true, y0, y1);
  const CtStatus st = tg_write_begin(&tg_state->writer, tg_state->file, tg_state->compression, x0,
                                     x1, y0, y1, fd_driver_title());
  return fd_frame_begun(&tg_state->frame, st, TG_MODULE_ID, "Targa");
}

// The row number is ignored: the writer stores rows in arrival order, so the caller must send the
// top row first.
CtStatus tg_write_row_slot(CtInt32, const CtNat8 *rgb) {
  fd_frame_row(&tg_state->frame);
  return tg_write_row(&tg_state->writer, rgb);
}

CtStatus tg_image_end() {
  struct tm now;
  fd_local_time(&now);
  TgWriter *w = &tg_state->writer;
  // Releasing after a completed tg_write_end is harmless, because the first release leaves the
  // line pointer null.
  return fd_frame_end(
      &tg_state->frame, TG_MODULE_ID, "Targa", [&] { return tg_write_end(w, fd_user(), &now); },
      [w] { tg_write_release(w); });
}

CtStatus tg_probe(CtImage image) {
  if (!image || !image->file) return CV_STATUS_FAILED;
  uint32_t w = 0, h = 0;
  const CtStatus st = tg_read_probe(&tg_state->reader, image->file, image->file_name, &w, &h);
  if (st == 0) {
    fd_probe_store_size(image, w, h);
  }
  return st;
}

uint32_t tg_decode(void *context, const FdRowSink *sink) {
  return tg_read_decode(static_cast<TgReader *>(context), sink);
}

CtStatus tg_read(CtImage image) {
  TgReader *r = &tg_state->reader;
  if (!image || !image->file) return CV_STATUS_FAILED;
  // A probe already accepted for this same file is reused; otherwise the header is probed now, as
  // tg_read_decode refuses a file without a matching key.
  if (r->probed_key != image->file) {
    const CtStatus st = tg_probe(image);
    if (st) return st;
  }
  const CtStatus st = fd_read_image(image, r->width, r->height, false, tg_decode, r);
  // Dropped whatever the outcome, so the next read probes again even if the same FILE pointer
  // comes back.
  r->probed_key = nullptr;
  return st;
}

// The writer copies both values at image begin, so a change here reaches it only with the next
// image.
CtStatus tg_control_set(CtNat32 control, CtData *value) {
  return fd_file_control_set(control, value, &tg_state->file, &tg_state->compression);
}

CtStatus tg_control_get(CtNat32 control, CtData *value) {
  return fd_file_control_get(control, value, "cvdrvtga", ".tga", tg_state->file,
                             &tg_state->compression);
}

const FdSlot tg_slots[] = {
    {ID_FUNC_DISPLAY_BEGIN, FD_FN(tg_nothing)},    {ID_FUNC_DISPLAY_END, FD_FN(tg_nothing)},
    {ID_FUNC_IMAGE_BEGIN, FD_FN(tg_image_begin)},  {ID_FUNC_IMAGE_END, FD_FN(tg_image_end)},
    {ID_FUNC_WRITE_ROW, FD_FN(tg_write_row_slot)}, {ID_FUNC_READ_IMAGE, FD_FN(tg_read)},
    {ID_FUNC_PROBE_IMAGE, FD_FN(tg_probe)},
};

CtStatus tg_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  return fd_slot_access(tg_slots, set, code, function);
}

CtStatus tg_initialise() {
  if (tg_state) return 0;
  tg_state = static_cast<TgState *>(fd_alloc(sizeof(TgState)));
  if (!tg_state) return CV_STATUS_FAILED;
  // Run-length is the default; 0 selects raw rows.
  tg_state->compression = 1;
  tg_state->driver = id_driver_register(&tg_module_query);
  return 0;
}

CtStatus tg_terminate() {
  TgState *s = tg_state;
  if (!s) return 0;
  if (s->driver) id_driver_unregister(s->driver);
  tg_write_release(&s->writer);
  // The file holder lies inside the state, so it must be given up before that memory is freed.
  ss_handle_unplace((void **)&s->file);
  fd_free(s);
  tg_state = nullptr;
  return 0;
}

const SsModuleEntry tg_entry = {
    CV_MODULE_DRV_TGA,
    "cvdrvtga",
    &tg_initialise,
    &tg_terminate,
    nullptr,
    nullptr,
    reinterpret_cast<CtControlSetHandler>(&tg_control_set),
    reinterpret_cast<CtControlGetHandler>(&tg_control_get),
    nullptr,
    reinterpret_cast<CtCallBackHandler>(&tg_slot_access),
    nullptr,
};

} // namespace

CtStatus tg_module_query(CtNat32 query, CtData *answer) {
  return fd_module_answer(&tg_entry, 0x31ed5c15u, query, answer);
}
