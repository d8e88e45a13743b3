// fd_file.h: what every image file driver shares: byte packing in both
// byte orders, checked reads from a buffered C stream, the bound on how
// many pixels a file may declare, and the allocation and diagnostic hooks.
//
// The codecs of the file drivers (TIFF, Targa, BMP, CVI, PostScript) are
// written against these helpers only, so that they can be exercised on
// memory streams without the driver registry. A read never trusts a size
// field: every count is checked in 64 bits against the file's length and
// against FD_MAX_IMAGE_BYTES before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cv_status.h"

// Largest picture (width x height x 3 bytes) a reader accepts: larger
// declared sizes are refused before any allocation.
constexpr uint64_t FD_MAX_IMAGE_BYTES = uint64_t(1) << 30;

// Sink of decoded rows: every reader hands each finished row (3 bytes per
// pixel, red, green, blue, the whole image width) with its row number,
// row 0 being the top of the picture. The answer is ORed into the read.
struct FdRowSink {
  void *context;
  uint32_t (*row)(void *context, int32_t y, const uint8_t *rgb);
};

// --- allocation (the kernel allocator once the drivers run as modules) ---
void *fd_alloc(size_t bytes); // zero-filled block or null
void *fd_realloc(void *block, size_t bytes);
void fd_free(void *block); // null allowed

// --- diagnostics ---
// Posts numbered diagnostic `number` of module `module` with an optional
// text argument (the file name, usually) and up to two integer arguments.
void fd_diag(uint32_t severity, int32_t number, int32_t module, const char *text, int int_count = 0,
             int32_t a = 0, int32_t b = 0);

// The same with three text arguments, or two when `c` is null (the hook
// sees them joined by '|').
void fd_diag_texts(uint32_t severity, int32_t number, int32_t module, const char *a, const char *b,
                   const char *c);

// Test hook: every diagnostic is also reported here when set.
typedef void (*FdDiagHook)(uint32_t severity, int32_t number, int32_t module, const char *text,
                           int int_count, int32_t a, int32_t b);
void fd_diag_set_hook(FdDiagHook hook);

// --- packing into memory ---
inline void fd_put16le(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void fd_put32le(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void fd_put32be(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
inline uint32_t fd_get16le(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t fd_get16be(const uint8_t *p) { return uint32_t(p[1]) | uint32_t(p[0]) << 8; }
inline uint32_t fd_get32le(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint32_t fd_get32be(const uint8_t *p) {
  return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// --- checked stream access; each answers CV_STATUS_OK or CV_STATUS_FAILED ---
uint32_t fd_read(FILE *f, void *buffer, size_t bytes);
uint32_t fd_write(FILE *f, const void *buffer, size_t bytes);
// Flushes the stream: CV_STATUS_FAILED when its writes failed, the reason
// noted as a failed fd_write's.
uint32_t fd_flush(FILE *f);
// The errno of the last fd_write that failed (0 when none has).
int fd_last_write_error();
uint32_t fd_seek(FILE *f, int64_t offset, int whence);
// Cuts off what a writer wrote from `from` on (by default the whole file:
// the TIFF and Targa writers start at offset 0) and did not finish, so that
// no reader takes it for a whole picture; a stream that is not a file (a
// memory stream) gets the bytes at `from` zeroed instead. Bytes the stream
// could not flush are dropped, never written after the cut; the stream's
// error indicator is kept.
uint32_t fd_write_abandon(FILE *f, int64_t from = 0);
uint32_t fd_write16le(FILE *f, uint32_t v);
uint32_t fd_write32le(FILE *f, uint32_t v);
uint32_t fd_write32be(FILE *f, uint32_t v);

// Length of the stream in bytes (position kept), or -1.
int64_t fd_file_length(FILE *f);

// True when a picture of width x height (3 bytes per pixel) is within
// FD_MAX_IMAGE_BYTES and neither side is 0.
bool fd_size_acceptable(uint64_t width, uint64_t height);

// The start of the writers that rewind their file (TIFF, Targa): rewinds
// it and takes *width and *height from the window x0..x1, y0..y1
// (inclusive); *status gets the rewind's status. False, with the refusal
// in *status, without a file (CV_STATUS_ERROR_FAILED) or for a side of 0
// or above 65535 (CV_STATUS_FAILED_ARGUMENT: the formats' readers keep
// 16-bit sizes, so a larger window is refused rather than truncated).
bool fd_write_start(FILE *file, int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t *width,
                    uint32_t *height, uint32_t *status);

// Copies at most `room` - 1 bytes of `text` (null: "") and terminates.
void fd_copy_text(char *out, size_t room, const char *text);
