// ci_cvi_write.cpp: the CVI writer: header records at image begin, one
// run-length image block per image, drawing records as they are called.
// Writes are not checked one by one; every status is ORed into the
// writer's record and answered, after the flush, at image end.
#include "ci_cvi.h"

#include <cstring>

// Turns image and drawing calls into tagged records on w->file. In mode 2 ci_write_begin ends its
// header by opening a block record, ci_write_row appends runs to it and ci_write_end closes it.
// The calls share the origin subtracted from coordinates, the remembered colours and the collected
// status. ci_write_reset gives the writer its defaults.
const char CI_IDENT_TEXT[] = "Corvane Brisa CVI tagged image and drawing format";
static_assert(sizeof CI_IDENT_TEXT == 50, "the identification text is 49 bytes");

namespace {

bool same(const uint8_t *a, const uint8_t *b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

uint32_t put_tag(FILE *f, int tag) {
  const uint8_t t = uint8_t(tag);
  return fd_write(f, &t, 1);
}

// The length is a single byte, so a text of 300 characters keeps its first 255. No terminator is
// written.
uint32_t put_string(FILE *f, const char *text) {
  if (!text || !*text) text = "(null)";
  size_t n = strlen(text);
  if (n > 255) n = 255;
  const uint8_t len = uint8_t(n);
  return fd_write(f, &len, 1) | fd_write(f, text, n);
}

uint32_t put_float(FILE *f, float v) {
  uint32_t bits;
  memcpy(&bits, &v, 4);
  return fd_write32be(f, bits);
}

uint32_t put_date(FILE *f, const struct tm *t) {
  char date[32];
  ci_date_text(t, date);
  return put_tag(f, CI_TAG_DATE) | put_string(f, date);
}

} // namespace

// The remainders keep table indexes in range, even for negative fields. A null time counts as all
// zeros and gives Sun_Jan__0_00:00:00_1900.
void ci_date_text(const struct tm *t, char out[32]) {
  static const char days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  struct tm zero {};
  if (!t) t = &zero;
  snprintf(out, 32, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[unsigned(t->tm_wday) % 7],
           months[unsigned(t->tm_mon) % 12], t->tm_mday % 100, t->tm_hour % 100, t->tm_min % 100,
           t->tm_sec % 100, (1900 + t->tm_year) % 10000);
  for (char *c = out; *c; ++c)
    if (*c == ' ') *c = '_';
}

// Each run is a count byte and one colour. Five equal pixels become runs of 4 and 1, since
// doubling to 8 would pass the row's end: 8 bytes in all.
size_t ci_run_encode(const uint8_t *rgb, size_t n, uint8_t *out) {
  size_t i = 0, o = 0;
  while (i < n) {
    // Double the run while the next stretch of equal length repeats
    // the first pixel and still fits the row.
    size_t len = 1;
    // Stopping at 128 keeps the count within its byte; it is never 0, which would end the block.
    while (len < 128 && i + 2 * len <= n) {
      bool equal = true;
      // Only the second half is compared; the first len pixels are already known to match.
      for (size_t k = len; k < 2 * len && equal; ++k) equal = same(rgb + 3 * (i + k), rgb + 3 * i);
      if (!equal) break;
      len *= 2;
    }
    out[o++] = uint8_t(len);
    memcpy(out + o, rgb + 3 * i, 3);
    o += 3;
    i += len;
  }
  return o;
}

void ci_write_reset(CiWriter *w) {
  // Freed before the struct is overwritten, or the pointer would be lost. On entry it must be null
  // or a buffer the writer owns.
  fd_free(w->line);
  *w = CiWriter{};
  w->background[0] = w->background[1] = w->background[2] = 255;
  w->mode = 2;
}

// Arguments are checked before the first byte goes out, so a refused picture leaves file and
// origin untouched. Failed writes are not answered here but kept in w->status.
uint32_t ci_write_begin(CiWriter *w, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                        const CiBeginArgs *args) {
  FILE *f = w->file;
  if (!f) return CV_STATUS_ERROR_FAILED;
  const int64_t width = int64_t(x1) - x0 + 1;
  if (width <= 0 || int64_t(y1) - y0 + 1 <= 0) return CV_STATUS_FAILED_ARGUMENT;
  // For columns 100 to 199, at_origin gives a picture 100 wide with the block at 0; otherwise it
  // is 200 wide with the block at 100.
  const int32_t origin_x = args->at_origin ? x0 : 0, origin_y = args->at_origin ? y0 : 0;
  // A picture the reader would refuse is not begun: one larger than
  // CI_FREE_PIXELS must be drawn by the image block for a quarter at least.
  const uint64_t window = uint64_t(width) * uint64_t(int64_t(y1) - y0 + 1);
  const uint64_t picture =
      uint64_t(int64_t(x1) - origin_x + 1) * uint64_t(int64_t(y1) - origin_y + 1);
  // An 8192 x 8192 picture has 67108864 pixels, so its window must cover at least 16777216 of
  // them.
  if (picture > CI_FREE_PIXELS && (w->mode != 2 || 4 * window < picture))
    return CV_STATUS_FAILED_ARGUMENT;
  w->origin_x = origin_x;
  w->origin_y = origin_y;
  uint32_t st = put_tag(f, CI_TAG_IDENT) | put_string(f, CI_IDENT_TEXT) | fd_write32be(f, 1);
  st |= put_tag(f, CI_TAG_DRIVER) | put_string(f, CI_DRIVER_TEXT);
  st |= put_tag(f, CI_TAG_USER) | put_string(f, args->user);
  st |= put_tag(f, CI_TAG_TITLE) | put_string(f, args->title);
  st |= put_date(f, args->time);
  st |= put_tag(f, CI_TAG_MARK) | fd_write32be(f, 0);
  // The size has to precede any clear, line or block: the probe refuses drawing data that comes
  // before it.
  st |= put_tag(f, CI_TAG_SIZE) | fd_write32be(f, uint32_t(x1 - w->origin_x + 1)) |
        fd_write32be(f, uint32_t(y1 - w->origin_y + 1));
  st |= put_tag(f, CI_TAG_SCALE) | put_float(f, 1.0f) | put_float(f, 1.0f);
  st |= put_tag(f, CI_TAG_BACKGROUND) | fd_write(f, w->background, 3);
  st |= put_tag(f, CI_TAG_FOREGROUND) | fd_write(f, w->foreground, 3);
  if (args->clear) st |= put_tag(f, CI_TAG_CLEAR);
  if (w->mode == 2) {
    w->block_x = x0 - w->origin_x;
    w->block_y = y0 - w->origin_y;
    w->block_width = int32_t(width);
    fd_free(w->line);
    // Four bytes a pixel is the worst case, when no two neighbours match. Allocating before the
    // block tag is written means a failure leaves no block open.
    w->line = static_cast<uint8_t *>(fd_alloc(4 * size_t(width)));
    if (!w->line) return CV_STATUS_WARNING_MEMORY;
    st |= put_tag(f, CI_TAG_BLOCK) | fd_write32be(f, uint32_t(w->block_x)) |
          fd_write32be(f, uint32_t(w->block_y)) | fd_write32be(f, uint32_t(width));
  }
  w->image_begun = true;
  w->status = st;
  return CV_STATUS_OK;
}

// Rows carry no y: the reader counts them down from block_y, so they must arrive top to bottom,
// each block_width pixels long. A failed write still answers OK here and shows up at image end.
uint32_t ci_write_row(CiWriter *w, const uint8_t *rgb) {
  if (!w->file || !w->image_begun || w->mode != 2 || !w->line || !rgb)
    return CV_STATUS_FAILED_ARGUMENT;
  const size_t bytes = ci_run_encode(rgb, size_t(w->block_width), w->line);
  w->status |= fd_write(w->file, w->line, bytes);
  return CV_STATUS_OK;
}

uint32_t ci_write_end(CiWriter *w, const struct tm *time) {
  FILE *f = w->file;
  if (!f) return CV_STATUS_ERROR_FAILED;
  uint32_t st = w->status;
  // The reader takes runs four bytes at a time and stops at a count of 0, so the end mark is a
  // whole run.
  if (w->mode == 2 && w->image_begun) st |= fd_write(f, "\0\0\0\0", 4);
  st |= put_date(f, time);
  st |= put_tag(f, CI_TAG_MARK) | fd_write32be(f, 0);
  // Buffered bytes may fail only when flushed, so the verdict waits for this.
  if (fflush(f) != 0 || ferror(f)) st |= CV_STATUS_FAILED;
  ci_write_drop(w);
  return st;
}

void ci_write_drop(CiWriter *w) {
  w->image_begun = false;
  w->status = CV_STATUS_OK;
  fd_free(w->line);
  // ci_write_begin and ci_write_reset free this pointer again, so it must not be left dangling.
  w->line = nullptr;
}

// The colour is kept even with no image begun; the next ci_write_begin then puts it in the header.
static uint32_t put_colour(CiWriter *w, int tag, uint8_t *keep, const uint8_t *rgb) {
  memcpy(keep, rgb, 3);
  if (!w->file || !w->image_begun) return CV_STATUS_OK;
  const uint32_t st = put_tag(w->file, tag) | fd_write(w->file, rgb, 3);
  w->status |= st;
  return st;
}

uint32_t ci_write_foreground(CiWriter *w, const uint8_t *rgb) {
  return put_colour(w, CI_TAG_FOREGROUND, w->foreground, rgb);
}

uint32_t ci_write_background(CiWriter *w, const uint8_t *rgb) {
  return put_colour(w, CI_TAG_BACKGROUND, w->background, rgb);
}

uint32_t ci_write_clear(CiWriter *w) {
  if (!w->file) return CV_STATUS_ERROR_FAILED;
  const uint32_t st = put_tag(w->file, CI_TAG_CLEAR);
  w->status |= st;
  return st;
}

// Points may lie outside the picture: with origin 100, x 90 is stored as -10 in two's complement,
// which the reader restores and clips.
uint32_t ci_write_line(CiWriter *w, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!w->file) return CV_STATUS_ERROR_FAILED;
  FILE *f = w->file;
  const uint32_t st = put_tag(f, CI_TAG_LINE) | fd_write32be(f, uint32_t(x1 - w->origin_x)) |
                      fd_write32be(f, uint32_t(y1 - w->origin_y)) |
                      fd_write32be(f, uint32_t(x2 - w->origin_x)) |
                      fd_write32be(f, uint32_t(y2 - w->origin_y));
  w->status |= st;
  return st;
}
