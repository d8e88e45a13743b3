// fd_module.cpp: module plumbing shared by the image file drivers.
#include "fd_module.h"
#include "core/ss_file.h"
#include "core/ss_control.h"
#include "core/ss_handle.h"

#include "core/ss_interrupt.h"
#include "core/ss_modules.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Carries a picture written to a file from begin to end, and holds the query, control and reading
// code the drivers have in common. fd_frame_begin notes the file offset and the interrupt state;
// the later checks compare against these and, on an interrupt or a failed write, cut the file back
// to that offset. Frames closed whole are remembered in a small ring, so that a callback can still
// cut them when their execute fails. fd_read_image works the other way: it aims the image driver
// at the caller's image, lets a decoder feed it and puts the clear control back.
bool status_interrupted() {
  CtStatus stand_in = 0;
  return (*ss_status_word(&stand_in) & CV_STATUS_INTERRUPTED) != 0;
}

// The frames closed whole lately, by the drivers enabled together (a few
// at most): each is looked at when its execute fails.
struct ClosedFrame {
  /* Holder rule: a place (looked at only inside the execute that drew it,
   * while no file it writes can close). */
  FILE *file;
  int64_t start;
  // The frame number at the time of closing, which cut_failed_frames compares with the first one
  // that failed.
  CtNat32 number;
  int32_t module;
  const char *driver;
};
// A ring: the ninth closed frame takes the place of the first.
ClosedFrame g_closed[8];
size_t g_closed_next = 0;

void cut_failed_frames(CtNat32 first) {
  for (ClosedFrame &c : g_closed) {
    // The signed difference keeps the order right when the numbers wrap: frame 2 against first
    // 0xfffffffe gives 4 and is cut, frame 5 against first 7 gives -2 and is left.
    if (!c.file || CtInt32(c.number - first) < 0) continue;
    fd_write_abandon(c.file, c.start);
    fd_diag(CV_SEVERITY_WARNING, FD_MSG_RENDER_FAILED, c.module, c.driver);
    // Emptying the entry keeps a later failure from cutting the same file again.
    c = ClosedFrame{};
  }
}

} // namespace

void fd_frame_closed(const FdFrame *frame, int32_t module, const char *driver) {
  // Without a file there is nothing to cut, so no place in the ring is used up.
  if (!frame->file) return;
  g_closed[g_closed_next++ % std::size(g_closed)] =
      ClosedFrame{frame->file, frame->start, ss_frame_number(), module, driver};
}

void fd_file_place_set(FILE **place, FILE *file) {
  // The place is registered before the file goes in. It must then stay at its address until it is
  // withdrawn, as ci_terminate does before freeing its state.
  ss_handle_place((void **)place, SS_KIND_FILE, nullptr);
  ss_handle_place_set((void **)place, file);
}

FILE *fd_live_file(FILE *file) {
  return ss_handle_check_foreign(file, SS_KIND_FILE, "image output") ? nullptr : file;
}

void fd_frame_begin(FdFrame *frame, FILE *file, bool rewinds, int32_t y0, int32_t y1) {
  // A driver that rewinds starts at 0; others start at the current position. ftello gives -1 on a
  // pipe, which is turned into 0 below.
  const int64_t here = file && !rewinds ? int64_t(ftello(file)) : 0;
  *frame = FdFrame{};
  frame->file = file;
  frame->start = here < 0 ? 0 : here;
  frame->interrupts = ss_interrupt_count();
  // An interrupt already standing at the begin must not condemn this frame, so only a bit that
  // appears later counts.
  frame->was_interrupted = status_interrupted();
  frame->open = true;
  frame->height = uint32_t(int64_t(y1) - y0 + 1);
  // Set at each begin, so the callback is in place before any frame can be closed.
  ss_frame_failed_set(cut_failed_frames);
}

// True only when the file has been cut. The frame is marked closed first, so a second call for it
// answers false.
bool fd_frame_abandoned(FdFrame *frame, int32_t module, const char *driver) {
  if (!frame->open) return false;
  frame->open = false;
  const bool interrupted =
      ss_interrupted_since(frame->interrupts) || (status_interrupted() && !frame->was_interrupted);
  if (!interrupted || !frame->file) return false;
  fd_diag(CV_SEVERITY_WARNING, FD_MSG_INTERRUPTED, module, driver, 2, int32_t(frame->rows),
          int32_t(frame->height));
  fd_write_abandon(frame->file, frame->start);
  return true;
}

bool fd_frame_write_failed(FdFrame *frame, int32_t module, const char *driver) {
  FILE *file = frame->file;
  if (!file) return false;
  // Cleared so that the value read after a failed flush comes from that flush.
  errno = 0;
  const bool flush_failed = fflush(file) != 0;
  int reason = flush_failed ? errno : 0;
  if (!flush_failed && !ferror(file)) return false;
  // The flush may have gone well with the error flag left by an earlier write; the reason is then
  // the last one noted, or EIO when there is none.
  if (reason == 0) reason = fd_last_write_error();
  if (reason == 0) reason = EIO;
  // The reason is already saved, as the calls made in cutting the file can change errno.
  fd_write_abandon(file, frame->start);
  fd_diag_texts(CV_SEVERITY_ERROR, FD_MSG_WRITE_FAILED, module, driver, strerror(reason), nullptr);
  ss_file_failure_told(file);
  return true;
}

CtStatus fd_file_needs_seek(FILE *file, int32_t module, const char *driver) {
  // A memory stream has no descriptor and is let through.
  if (!file || fileno(file) < 0) return 0;
  // Moving by 0 tests for seeking without changing the position. Only ESPIPE refuses the file;
  // other errors pass here.
  if (lseek(fileno(file), 0, SEEK_CUR) >= 0 || errno != ESPIPE) return 0;
  char reason[160];
  snprintf(reason, sizeof reason,
           "the %s format needs a file it can seek in, and a pipe or FIFO is none: %s", driver,
           strerror(ESPIPE));
  fd_diag_texts(CV_SEVERITY_ERROR, FD_MSG_WRITE_FAILED, module, driver, reason, nullptr);
  ss_file_failure_told(file);
  return CV_STATUS_ERROR_FAILED;
}

CtStatus fd_frame_begun(FdFrame *frame, CtStatus status, int32_t module, const char *driver) {
  // The stream is looked at only when the begin reported something. If it has failed, the picture
  // is already cut, so the frame is closed and the error replaces the status.
  if (status == 0 || !fd_frame_write_failed(frame, module, driver)) return status;
  frame->open = false;
  return CV_STATUS_ERROR_FAILED;
}

CtStatus fd_module_answer(const SsModuleEntry *entry, CtNat32 stamp, CtNat32 code, CtData *answer) {
  if (code == CV_QUERY_BUILD_TIME) {
    CvDataSetNat32(answer, stamp);
    return 0;
  }
  return ss_query_answer(entry, code, answer);
}

CtStatus fd_slot_access(const FdSlot *slots, size_t count, CtInt32 set, CtNat32 code,
                        CtFunction *function) {
  if (set) return CV_STATUS_WARNING_ARGUMENT;
  if (!function) return CV_STATUS_BAD_ARGUMENT;
  *function = nullptr;
  // A code missing from the table still answers 0, with a null function.
  for (size_t i = 0; i < count; ++i)
    if (slots[i].code == code) *function = slots[i].function;
  return 0;
}

CtStatus fd_file_control_set(CtNat32 control, CtData *value, FILE **file, int *compression) {
  int64_t v = 0;
  if (!value) return CV_STATUS_FAILED_ARGUMENT;
  switch (control) {
  case CV_CONTROL_DRIVER_FILE:
    if (CvDataGetType(value) != CV_TYPE_POINTER) return CV_STATUS_FAILED_ARGUMENT;
    fd_file_place_set(file, static_cast<FILE *>(CvDataGetGenericPtr(value)));
    return 0;
  case CV_CONTROL_DRIVER_COMPRESSION:
    // A null `compression` marks a driver without that setting; for the others only 0 and 1 are
    // accepted.
    if (!compression || !fd_data_integer(value, &v) || (v != 0 && v != 1))
      return CV_STATUS_FAILED_ARGUMENT;
    *compression = int(v);
    return 0;
  default: return CV_STATUS_UNHANDLED;
  }
}

CtStatus fd_file_control_get(CtNat32 control, CtData *value, const char *name, const char *suffix,
                             FILE *file, const int *compression) {
  if (!value) return CV_STATUS_FAILED_ARGUMENT;
  switch (control) {
  case CV_CONTROL_DRIVER_NAME: CvDataSetString(value, name); return 0;
  case CV_CONTROL_DRIVER_FILE_SUFFIX: CvDataSetString(value, suffix); return 0;
  case CV_CONTROL_DRIVER_FILE: CvDataSetGenericPtr(value, file); return 0;
  case CV_CONTROL_DRIVER_COMPRESSION:
    if (!compression) return CV_STATUS_FAILED_ARGUMENT;
    CvDataSetEnum(value, CtEnum(*compression));
    return 0;
  default: return CV_STATUS_UNHANDLED;
  }
}

// Widening to 64 bits keeps a large CV_TYPE_NAT32 positive: 4294967295 does not become -1. *out is
// untouched when the answer is false.
bool fd_data_integer(const CtData *value, int64_t *out) {
  if (!value) return false;
  switch (CvDataGetType(value)) {
  case CV_TYPE_INT32: *out = CvDataGetInt32(value); return true;
  case CV_TYPE_NAT32: *out = CvDataGetNat32(value); return true;
  case CV_TYPE_ENUM: *out = CvDataGetEnum(value); return true;
  case CV_TYPE_BOOLEAN: *out = CvDataGetBoolean(value); return true;
  default: return false;
  }
}

// Null stands for no title, whether the control cannot be read, is not a string or is empty.
const char *fd_driver_title() {
  CtData d;
  CvDataSetNull(&d);
  if (CvControlGet(CV_CONTROL_DRIVER_TITLE, &d) != 0 || CvDataGetType(&d) != CV_TYPE_STRING)
    return nullptr;
  const char *t = CvDataGetString(&d);
  return t && *t ? t : nullptr;
}

// A control that cannot be read or holds no integer counts as off.
bool fd_driver_flag(CtControl control) {
  CtData d;
  CvDataSetNull(&d);
  int64_t v = 0;
  return CvControlGet(control, &d) == 0 && fd_data_integer(&d, &v) && v != 0;
}

// The string belongs to the environment and must not be freed or changed.
const char *fd_user() {
  const char *u = getenv("USER");
  return u && *u ? u : nullptr;
}

void fd_local_time(struct tm *out) {
  const time_t now = time(nullptr);
  // If the conversion fails, all fields are 0, including tm_mday, which is no valid day.
  if (!localtime_r(&now, out)) *out = tm{};
}

void fd_probe_store_size(CtImage image, uint32_t width, uint32_t height) {
  // With pixels present, width and height describe that buffer and must stay.
  if (image && !image->pixels) {
    image->width = width;
    image->height = height;
  }
}

uint32_t fd_read_poll() {
  return id_driver_check_interrupt(nullptr) == CV_STATUS_INTERRUPTED ? CV_STATUS_INTERRUPTED
                                                                     : CV_STATUS_OK;
}

uint32_t fd_image_row(void *image_driver, int32_t y, const uint8_t *rgb) {
  const uint32_t st = fd_read_poll();
  return st ? st : CvDriverWriteRow(static_cast<CtDriver>(image_driver), y, rgb);
}

CtStatus fd_read_image(CtImage image, uint32_t width, uint32_t height, bool clear_off,
                       uint32_t (*decode)(void *context, const FdRowSink *sink), void *context) {
  if (!image || !width || !height) return CV_STATUS_FAILED;
  CtStatus st = 0;
  if (!image->pixels) {
    image->width = width;
    image->height = height;
    st = id_image_alloc_pixels(image);
    if (st) return st;
  }
  CtDriver img = CvDriverFindFromName("cvdrvimg");
  if (!img) return CV_STATUS_FAILED;
  // From here on there is no early return: failures are collected in st, so that the two ends and
  // the restoring below are reached.
  st |= CvDriverDisplayBegin(img);
  CtData saved;
  CvDataSetNull(&saved);
  bool restore = false;
  // The old value is put back only if it could be read and the change was accepted.
  if (clear_off && CvControlGet(CV_CONTROL_DRIVER_CLEAR, &saved) == 0) {
    CtData off;
    CvDataSetBoolean(&off, 0);
    restore = ss_control_set_own(CV_CONTROL_DRIVER_CLEAR, &off) == 0;
  }
  CtData target;
  CvDataSetGenericPtr(&target, image);
  st |= ss_control_set_own(CV_CONTROL_DRIVER_IMAGE, &target);
  // The window's ends are inclusive, so a width of 640 gives 0..639.
  if (st == 0) st |= CvDriverImageBegin(img, 0, int32_t(width) - 1, 0, int32_t(height) - 1);
  if (st == 0) {
    FdRowSink sink{img, fd_image_row};
    st |= decode(context, &sink);
  }
  // Called even when the begin or the decoding failed, so the driver is not left inside a picture;
  // a failure here also makes the read fail.
  st |= CvDriverImageEnd(img);
  st |= CvDriverDisplayEnd(img);
  if (restore) ss_control_set_own(CV_CONTROL_DRIVER_CLEAR, &saved);
  return st;
}
