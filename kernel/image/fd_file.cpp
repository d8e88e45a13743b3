// fd_file.cpp: checked stream access, allocation and diagnostics shared by
// the image file drivers.
#include "fd_file.h"

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_interrupt.h"
#include "core/ss_wait.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdio_ext.h>
#include <unistd.h>

// Gives the file drivers stream calls that answer with a status word instead of errno. Reads and
// writes go through the waiting calls of the core; an interrupted write or flush empties the
// stream's buffer, while any other failure of theirs leaves its reason in one variable that
// fd_last_write_error reads. The packed integer writers go through fd_write and so behave alike.
// fd_write_abandon takes back an unfinished picture, and diagnostics go to the kernel first and
// then to the hook, if one is set.
static FdDiagHook fd_hook = nullptr;
// Shared by all streams and not cleared by a later success; fd_flush stores its reason here as
// well.
static int fd_write_error = 0; /* errno of the last failed fd_write */

void *fd_alloc(size_t bytes) {
  // A request for 0 bytes asks for 1, so a caller can read null as a failed allocation.
  void *block = mm_alloc(bytes ? bytes : 1);
  if (block) memset(block, 0, bytes ? bytes : 1);
  return block;
}

// Bytes added by growing are not zeroed here, unlike those of fd_alloc.
void *fd_realloc(void *block, size_t bytes) { return mm_realloc(block, bytes ? bytes : 1); }

void fd_free(void *block) { mm_free(block); }

void fd_diag_set_hook(FdDiagHook hook) { fd_hook = hook; }

void fd_diag(uint32_t severity, int32_t number, int32_t module, const char *text, int int_count,
             int32_t a, int32_t b) {
  ss_diag_begin(severity, number, module);
  ss_diag_arg_string(text);
  if (int_count > 0) ss_diag_arg_int(a);
  if (int_count > 1) ss_diag_arg_int(b);
  ss_diag_post();
  if (fd_hook) fd_hook(severity, number, module, text, int_count, a, b);
}

void fd_diag_texts(uint32_t severity, int32_t number, int32_t module, const char *a, const char *b,
                   const char *c) {
  ss_diag_begin(severity, number, module);
  ss_diag_arg_string(a);
  ss_diag_arg_string(b);
  if (c) ss_diag_arg_string(c);
  ss_diag_post();
  if (fd_hook) {
    // Only the hook sees this shortened form. "CVI", "full" and null give "CVI|full|", with the
    // last bar kept; longer texts are cut at 255 characters.
    char joined[256];
    snprintf(joined, sizeof joined, "%s|%s|%s", a ? a : "", b ? b : "", c ? c : "");
    fd_hook(severity, number, module, joined, 0, 0, 0);
  }
}

// A read or write of a pipe or FIFO waits hearing the interrupt, which
// fails it; a write then drops what the stream holds. A signal that was no
// interrupt lets the call go on.
uint32_t fd_read(FILE *f, void *buffer, size_t bytes) {
  size_t got = 0;
  // An interrupt also comes back as CV_STATUS_FAILED, and the count read is not reported, so the
  // buffer should not be used after a failure.
  return ss_wait_read(f, buffer, bytes, &got) == 0 ? CV_STATUS_OK : CV_STATUS_FAILED;
}

// Without the purge a later flush or close would try to write the held bytes again; clearing the
// error leaves the stream usable.
static uint32_t fd_write_cut(FILE *f) {
  clearerr(f);
  __fpurge(f);
  return CV_STATUS_INTERRUPTED;
}

uint32_t fd_write(FILE *f, const void *buffer, size_t bytes) {
  size_t put = 0;
  const CtStatus status = ss_wait_write(f, buffer, bytes, &put);
  if (status == CV_STATUS_INTERRUPTED) return fd_write_cut(f);
  if (status == 0) return CV_STATUS_OK;
  fd_write_error = errno;
  return CV_STATUS_FAILED;
}

uint32_t fd_flush(FILE *f) {
  for (;;) {
    if (ss_wait_flushable(f) != 0) return fd_write_cut(f);
    const bool failed = fflush(f) != 0;
    // A flush can succeed while the error flag still stands from an earlier write; that counts as
    // a failure too.
    if (!failed && !ferror(f)) return CV_STATUS_OK;
    // In that case errno does not belong to this call, so 0 is taken and the reason noted earlier
    // is kept.
    const int reason = failed ? errno : 0;
    if (reason == EINTR && ss_interrupt_retry(f)) continue;
    if (reason == EINTR) return fd_write_cut(f);
    if (reason != 0) fd_write_error = reason;
    return CV_STATUS_FAILED;
  }
}

int fd_last_write_error() { return fd_write_error; }

uint32_t fd_seek(FILE *f, int64_t offset, int whence) {
  // Only an absolute offset must not be negative; relative seeks may go backwards.
  if (whence == SEEK_SET && offset < 0) return CV_STATUS_FAILED;
  return fseeko(f, off_t(offset), whence) == 0 ? CV_STATUS_OK : CV_STATUS_FAILED;
}

uint32_t fd_write_abandon(FILE *f, int64_t from) {
  if (!f) return CV_STATUS_FAILED;
  // What the stream still holds (a flush that failed leaves it there) is
  // dropped: written after the cut it would make the file whole-looking
  // again, or sparse.
  const bool flushed = fflush(f) == 0;
  if (!flushed) __fpurge(f);
  const int fd = fileno(f);
  // ftruncate leaves the file position alone, hence the seek: after a cut from 900 back to 500,
  // the next write would otherwise start at 900 and leave a gap.
  if (fd >= 0 && ftruncate(fd, off_t(from)) == 0) return fd_seek(f, from, SEEK_SET);
  // If the stream could not be flushed before, zeros written through it are not attempted.
  if (!flushed) return CV_STATUS_FAILED;
  static const uint8_t zeros[8] = {};
  uint32_t st = fd_seek(f, from, SEEK_SET);
  st |= fd_write(f, zeros, sizeof zeros);
  return st | (fflush(f) != 0 ? CV_STATUS_FAILED : CV_STATUS_OK);
}

uint32_t fd_write16le(FILE *f, uint32_t v) {
  uint8_t b[2];
  fd_put16le(b, v);
  return fd_write(f, b, 2);
}

uint32_t fd_write32le(FILE *f, uint32_t v) {
  uint8_t b[4];
  fd_put32le(b, v);
  return fd_write(f, b, 4);
}

uint32_t fd_write32be(FILE *f, uint32_t v) {
  uint8_t b[4];
  fd_put32be(b, v);
  return fd_write(f, b, 4);
}

int64_t fd_file_length(FILE *f) {
  off_t here = ftello(f);
  if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(f);
  if (fseeko(f, here, SEEK_SET) != 0) return -1;
  return int64_t(end);
}

bool fd_size_acceptable(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0 || width > 0xffffffffu || height > 0xffffffffu) return false;
  return width * height * 3 <= FD_MAX_IMAGE_BYTES;
}

bool fd_write_start(FILE *file, int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t *width,
                    uint32_t *height, uint32_t *status) {
  if (!file) {
    *status = CV_STATUS_ERROR_FAILED;
    return false;
  }
  const uint32_t seek = fd_seek(file, 0, SEEK_SET);
  // Both ends belong to the window, so 0..639 is 640 wide. The 64-bit sum keeps extreme int32 ends
  // from overflowing.
  const int64_t w = int64_t(x1) - x0 + 1, h = int64_t(y1) - y0 + 1;
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535) {
    *status = CV_STATUS_FAILED_ARGUMENT;
    return false;
  }
  *width = uint32_t(w);
  *height = uint32_t(h);
  *status = seek;
  // True means only that the window was accepted; a failed rewind is still in *status, so callers
  // must look at both.
  return true;
}

void fd_copy_text(char *out, size_t room, const char *text) {
  // With no room not even the terminator is written. With room for 8, a text of 10 bytes gives 7
  // bytes and the 0.
  if (room == 0) return;
  size_t n = text ? strlen(text) : 0;
  if (n > room - 1) n = room - 1;
  if (n) memcpy(out, text, n);
  out[n] = 0;
}
