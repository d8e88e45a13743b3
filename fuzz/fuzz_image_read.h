// fuzz_image_read.h: what the image reader targets share: a kernel opened
// once with the driver module and a chosen set of file driver modules, and
// one input read through CvImageRead from a scratch file.
#pragma once

#include "cv.h"

#include <cstddef>
#include <cstdint>

// Opens the kernel with the memory manager, the driver module and the
// given file driver modules (null-terminated list); diagnostics are
// swallowed. Exits the process when the kernel does not start.
void fz_kernel_start(const CtEntryQuery *drivers);

// Writes the bytes to the scratch file named with `suffix` (".tif", ...)
// and reads it back with CvImageRead; a picture read is destroyed.
void fz_read_image(const uint8_t *data, size_t size, const char *suffix);
