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
#include "fd_file.h"

#include <ctime>

// Answers an entry query: the build stamp (15) from `stamp`, the rest
// from the module's entry record.
CtStatus fd_module_answer(const SsModuleEntry *entry, CtNat32 stamp, CtNat32 code, CtData *answer);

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

// Writes the row through "cvdrvimg" (the sink of fd_read_image).
uint32_t fd_image_row(void *image_driver, int32_t y, const uint8_t *rgb);
