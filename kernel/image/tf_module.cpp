// tf_module.cpp: the kernel module "cvdrvtif" (id 40): module entry,
// controls and slots of the TIFF driver around its codec.
#include "fd_module.h"
#include "core/ss_handle.h"
#include "tf_tiff.h"

#include <cstdlib>

namespace {

// Connects the TIFF codec to the kernel's driver slots and controls through one shared state.
// tf_initialise creates that state and tf_terminate destroys it; the slots and controls use
// tf_state without a null check, so they may run only between the two. Writing goes from
// tf_image_begin through the row slot to tf_image_end, all on the one writer, while reading goes
// from tf_probe to tf_read on the one reader.
struct TfState {
  CtDriver driver;
  /* Holder rule: a place. */
  FILE *file;
  int compression;
  TfWriter writer;
  FdFrame frame;
  TfReader reader;
  const void *probed_file;
  const char *probed_name;
};

TfState *tf_state = nullptr;

CtStatus tf_nothing() { return 0; }

CtStatus tf_image_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  TfState *s = tf_state;
  struct tm now;
  fd_local_time(&now);
  const char *arch = getenv("CV_ARCH");
  TfWriteTexts texts{fd_driver_title(), fd_user(), arch ? arch : CV_RELEASE_TEXT, &now};
  s->file = fd_live_file(s->file);
  // Checked before the frame begins, so a refusal leaves the frame and writer untouched. The codec
  // fills in strip offsets and counts at positions kept in the writer, which needs a file that can
  // seek.
  if (CtStatus refused = fd_file_needs_seek(s->file, TF_MODULE_ID, "TIFF")) return refused;
  fd_frame_begin(&s->frame, s->file, true, y0, y1);
  const CtStatus st = tf_write_begin(&s->writer, s->file, s->compression, x0, x1, y0, y1, &texts);
  return fd_frame_begun(&s->frame, st, TF_MODULE_ID, "TIFF");
}

CtStatus tf_image_end() {
  TfWriter *w = &tf_state->writer;
  return fd_frame_end(
      &tf_state->frame, TF_MODULE_ID, "TIFF", [w] { return tf_write_end(w); },
      [w] { tf_write_release(w); });
}

CtStatus tf_write_row_slot(CtInt32 y, const CtNat8 *rgb) {
  // The frame is told of the row before the writer sees it, so rows the writer turns away as
  // outside the window are reported too.
  fd_frame_row(&tf_state->frame);
  return tf_write_row(&tf_state->writer, y, rgb);
}

CtStatus tf_probe(CtImage image) {
  TfState *s = tf_state;
  if (!image || !image->file) return CV_STATUS_FAILED;
  uint32_t w = 0, h = 0;
  // Cleared before parsing, so that a failed probe cannot be taken for a usable one by tf_read.
  s->probed_file = nullptr;
  const CtStatus st = tf_read_probe(&s->reader, image->file, &w, &h);
  if (st) return st;
  fd_probe_store_size(image, w, h);
  s->probed_file = image->file;
  s->probed_name = image->file_name;
  return 0;
}

uint32_t tf_decode(void *context, const FdRowSink *sink) {
  return tf_read_decode(static_cast<TfReader *>(context), sink);
}

CtStatus tf_read(CtImage image) {
  TfState *s = tf_state;
  if (!image || !image->file) return CV_STATUS_FAILED;
  // The probe just before, of this file under this name, is reused.
  if (s->probed_file != image->file || s->probed_name != image->file_name || !s->reader.accepted) {
    const CtStatus st = tf_probe(image);
    if (st) return st;
  }
  // The probe result serves one read only; the next read without a fresh probe parses the file
  // again.
  s->probed_file = nullptr;
  return fd_read_image(image, s->reader.width, s->reader.height, false, tf_decode, &s->reader);
}

// The helper gets the addresses of both fields; the writer receives their values at the next
// tf_image_begin.
CtStatus tf_control_set(CtNat32 control, CtData *value) {
  return fd_file_control_set(control, value, &tf_state->file, &tf_state->compression);
}

CtStatus tf_control_get(CtNat32 control, CtData *value) {
  return fd_file_control_get(control, value, "cvdrvtif", ".tif", tf_state->file,
                             &tf_state->compression);
}

const FdSlot tf_slots[] = {
    {ID_FUNC_DISPLAY_BEGIN, FD_FN(tf_nothing)},    {ID_FUNC_DISPLAY_END, FD_FN(tf_nothing)},
    {ID_FUNC_IMAGE_END, FD_FN(tf_image_end)},      {ID_FUNC_IMAGE_BEGIN, FD_FN(tf_image_begin)},
    {ID_FUNC_WRITE_ROW, FD_FN(tf_write_row_slot)}, {ID_FUNC_READ_IMAGE, FD_FN(tf_read)},
    {ID_FUNC_PROBE_IMAGE, FD_FN(tf_probe)},
};

CtStatus tf_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  return fd_slot_access(tf_slots, set, code, function);
}

CtStatus tf_initialise() {
  if (tf_state) return 0;
  // Only driver is set below, so the rest relies on fd_alloc's zero fill: the first probe frees
  // the reader's old arrays and texts, which must then be null.
  tf_state = static_cast<TfState *>(fd_alloc(sizeof(TfState)));
  if (!tf_state) return CV_STATUS_FAILED;
  tf_state->driver = id_driver_register(&tf_module_query);
  return 0;
}

// Writer, reader and the file's place all lie inside the state, so each is released before the
// state itself is freed. Clearing tf_state lets a later tf_initialise start anew.
CtStatus tf_terminate() {
  TfState *s = tf_state;
  if (!s) return 0;
  if (s->driver) id_driver_unregister(s->driver);
  tf_write_release(&s->writer);
  tf_read_release(&s->reader);
  ss_handle_unplace((void **)&s->file);
  fd_free(s);
  tf_state = nullptr;
  return 0;
}

const SsModuleEntry tf_entry = {
    CV_MODULE_DRV_TIF,
    "cvdrvtif",
    &tf_initialise,
    &tf_terminate,
    nullptr,
    nullptr,
    reinterpret_cast<CtControlSetHandler>(&tf_control_set),
    reinterpret_cast<CtControlGetHandler>(&tf_control_get),
    nullptr,
    reinterpret_cast<CtCallBackHandler>(&tf_slot_access),
    nullptr,
};

} // namespace

CtStatus tf_module_query(CtNat32 query, CtData *answer) {
  return fd_module_answer(&tf_entry, 0x31ed5c20u, query, answer);
}
