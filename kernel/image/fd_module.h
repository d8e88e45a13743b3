// fd_module.h: what the image file driver modules share as kernel modules:
// the entry answers with each module's own build stamp, reading the
// generic driver controls, the environment and the clock, and the
// reader's side of the contract with CvImageRead: decoded rows delivered
// into the image record through the memory image driver "cvdrvimg".
#pragma once

#include "cv.h"
#include "cv_driver.h"
#include "cv_file_drivers.h"
#include "cv_image.h"
#include "core/ss_query.h"
#include "image/id_driver.h"
#include "image/id_image.h"
#include "fd_file.h"

#include <ctime>

// Answers an entry query: the build stamp (15) from `stamp`, the rest
// from the module's entry record.
CtStatus fd_module_answer(const SsModuleEntry *entry, CtNat32 stamp, CtNat32 code, CtData *answer);

// One function a driver hands the registry, by function code.
struct FdSlot {
  CtNat32 code;
  CtFunction function;
};
#define FD_FN(f) reinterpret_cast<CtFunction>(&(f))

// The slot-access function of every file driver: the function for `code`
// from the driver's table, null for a code it does not answer (the
// registry then keeps its default). The slots of a file driver cannot be
// replaced through its module: a set answers 0x20000012.
CtStatus fd_slot_access(const FdSlot *slots, size_t count, CtInt32 set, CtNat32 code,
                        CtFunction *function);
template <size_t N>
CtStatus fd_slot_access(const FdSlot (&slots)[N], CtInt32 set, CtNat32 code, CtFunction *function) {
  return fd_slot_access(slots, N, set, code, function);
}

// The controls of a plain file writer: the output file and, for a format
// that has one (`compression` not null), the compression switch 0 or 1.
// Anything else answers 18 and changes nothing.
CtStatus fd_file_control_set(CtNat32 control, CtData *value, FILE **file, int *compression);
// Reads the same controls, and the driver's name and file suffix.
CtStatus fd_file_control_get(CtNat32 control, CtData *value, const char *name, const char *suffix,
                             FILE *file, const int *compression);

// An integer from a control value of an integer, enumeration or boolean type.
bool fd_data_integer(const CtData *value, int64_t *out);
// The current driver title, or null when unset or empty.
const char *fd_driver_title();
// A boolean generic driver control (false when unreadable).
bool fd_driver_flag(CtControl control);
// The value of USER, or null when unset or empty.
const char *fd_user();
void fd_local_time(struct tm *out);

// Decodes an image into `image` through "cvdrvimg": allocates its pixels
// when it has none, begins the display and the whole window (0..w-1,
// 0..h-1), runs `decode` with a sink that writes each row, ends both.
// With `clear_off` the driver's CLEAR is switched off for the read and
// restored. Answers the ORed statuses.
CtStatus fd_read_image(CtImage image, uint32_t width, uint32_t height, bool clear_off,
                       uint32_t (*decode)(void *context, const FdRowSink *sink), void *context);

// Stores a probed size into the image record, unless the record already
// has pixels: their buffer was sized by the record's own width and
// height, which must keep describing it (the read then lands clipped to
// that buffer).
void fd_probe_store_size(CtImage image, uint32_t width, uint32_t height);

// The picture a file driver writes from image begin to image end. A
// renderer that is interrupted stops its rows and ends the image all the
// same; the driver then must not close the picture as if it were whole. An
// interrupt answered since image begin (or the kernel status word turning
// interrupted meanwhile) marks the frame interrupted: at image end the
// driver's writer is dropped instead of closing its picture, the bytes the
// frame wrote are cut off the file (a file it began is left empty), warning
// FD_MSG_INTERRUPTED says so and the end answers CV_STATUS_FAILED.
constexpr int32_t FD_MSG_INTERRUPTED = 631;
struct FdFrame {
  /* Holder rule: the kernel's own (one frame). */
  FILE *file;
  int64_t start;        // where the frame's bytes begin in the file
  CtNat32 interrupts;   // the kernel's interrupt count at image begin
  bool was_interrupted; // the status word's interrupt bit then
  bool open;
  uint32_t rows, height;
};
// At image begin, before the writer's own begin: `rewinds` for a writer
// that starts its file over (its bytes begin at 0), else they begin where
// the file stands.
void fd_frame_begin(FdFrame *frame, FILE *file, bool rewinds, int32_t y0, int32_t y1);
// The driver's file, or null (and 484 posted) when the kernel knows it
// closed since it was set: the writers then fail as without a file.
FILE *fd_live_file(FILE *file);
/* A driver's output FILE is a place of the handle records (emptied when
 * its file is closed; the driver's terminate lets go of it). */
void fd_file_place_set(FILE **place, FILE *file);
inline void fd_frame_row(FdFrame *frame) { ++frame->rows; }
// True when the open frame was interrupted: its bytes are then cut off and
// the warning posted. The frame is closed either way.
bool fd_frame_abandoned(FdFrame *frame, int32_t module, const char *driver);
// At image end: `finish` closes the writer's picture and answers its
// status; `drop` frees what the writer holds, writing nothing. `module`
// and `driver` (its format's name) are the warning's.
//
// A frame whose file could not be written (a write, or the flush after the
// writer's close, failed: a full disk, /dev/full) is a failed frame as
// well: what it wrote is cut off the file (a file it began is left empty),
// error FD_MSG_WRITE_FAILED names the driver and the reason, and the end
// answers CV_STATUS_ERROR_FAILED. The stream keeps its error, so that
// closing the file answers a failure too.
constexpr int32_t FD_MSG_WRITE_FAILED = 632;
// Before a writer that goes back over what it wrote (TIFF's offsets,
// Targa's footer) begins: a file it cannot seek in (a pipe, a FIFO, a
// terminal) is refused before a byte is written, error
// FD_MSG_WRITE_FAILED naming the driver and the reason, and the begin
// answers CV_STATUS_ERROR_FAILED. 0 for a seekable file or none.
CtStatus fd_file_needs_seek(FILE *file, int32_t module, const char *driver);
// True when the frame's file holds a write error (a failed flush included):
// its bytes are then cut off and the error posted.
bool fd_frame_write_failed(FdFrame *frame, int32_t module, const char *driver);
// At image begin, after the writer's own begin, which answered `status`:
// a begin that failed for a write error fails as a frame whose file could
// not be written, its error posted.
CtStatus fd_frame_begun(FdFrame *frame, CtStatus status, int32_t module, const char *driver);
// A frame closed whole is remembered (its file, where its bytes begin, its
// frame number) until the execute that drew it has answered: an execute
// that failed after the image ended (a renderer whose set-up or a later
// step failed) has what each of its frames wrote cut off the file (a file
// a frame began is left empty), and warning FD_MSG_RENDER_FAILED names the
// driver. The kernel's frame hook, set at the first image begin.
constexpr int32_t FD_MSG_RENDER_FAILED = 635;
void fd_frame_closed(const FdFrame *frame, int32_t module, const char *driver);
template <typename Finish, typename Drop>
CtStatus fd_frame_end(FdFrame *frame, int32_t module, const char *driver, Finish finish,
                      Drop drop) {
  const bool open = frame->open;
  if (fd_frame_abandoned(frame, module, driver)) {
    drop();
    return CV_STATUS_FAILED;
  }
  if (open && fd_frame_write_failed(frame, module, driver)) {
    drop();
    return CV_STATUS_ERROR_FAILED;
  }
  const CtStatus status = finish();
  if (open && fd_frame_write_failed(frame, module, driver)) return CV_STATUS_ERROR_FAILED;
  if (open && !(status & (CV_STATUS_FAILED | CV_STATUS_INTERRUPTED)))
    fd_frame_closed(frame, module, driver);
  return status;
}

// What a reader's long loop asks every row or record: CV_STATUS_INTERRUPTED
// when the interrupt poll answered an interrupt (the read then stops).
uint32_t fd_read_poll();

// Writes the row through "cvdrvimg" (the sink of fd_read_image), unless
// the read was interrupted (fd_read_poll).
uint32_t fd_image_row(void *image_driver, int32_t y, const uint8_t *rgb);
