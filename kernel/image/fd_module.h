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

// Writes the row through "cvdrvimg" (the sink of fd_read_image).
uint32_t fd_image_row(void *image_driver, int32_t y, const uint8_t *rgb);
