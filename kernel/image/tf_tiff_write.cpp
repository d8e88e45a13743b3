// tf_tiff_write.cpp: the TIFF writer. The header, one IFD and all fixed
// data are written at image begin with the strip-offset and byte-count
// arrays reserved; each row is appended at the end of the file as it
// arrives and its two array entries are patched in place.
//
// When the image has one row, both arrays hold one LONG, which TIFF keeps
// inside the IFD entry itself; the row writer then patches the entries'
// value fields, while the 8 reserved bytes stay in the layout. A title or
// artist of at most 3 characters lies in its entry the same way (and is
// still written at its place in the layout).
#include "tf_tiff.h"

#include <cstdlib>
#include <cstring>

namespace {

enum { T_ASCII = 2, T_SHORT = 3, T_LONG = 4, T_RATIONAL = 5 };

struct Entry {
  uint16_t tag, type;
  uint32_t count, value;
  const char *text = nullptr; // an ASCII value short enough to lie in the entry
};

void put_entry(uint8_t *p, const Entry &e) {
  fd_put16le(p, e.tag);
  fd_put16le(p + 2, e.type);
  fd_put32le(p + 4, e.count);
  if (e.type == T_SHORT && e.count == 1) {
    fd_put16le(p + 8, e.value);
    fd_put16le(p + 10, 0);
  } else if (e.type == T_ASCII && e.count <= 4) {
    memset(p + 8, 0, 4);
    memcpy(p + 8, e.text, e.count);
  } else {
    fd_put32le(p + 8, e.value);
  }
}

} // namespace

size_t tf_packbits_encode(const uint8_t *in, size_t n, uint8_t *out) {
  size_t i = 0, o = 0;
  while (i < n) {
    if (i + 2 < n && in[i] == in[i + 1] && in[i] == in[i + 2]) {
      size_t run = 3;
      while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
      out[o++] = uint8_t(int8_t(1 - int(run)));
      out[o++] = in[i];
      i += run;
    } else {
      size_t len = 1;
      while (i + len < n && len < 128 &&
             !(i + len + 2 < n && in[i + len] == in[i + len + 1] && in[i + len] == in[i + len + 2]))
        ++len;
      out[o++] = uint8_t(len - 1);
      memcpy(out + o, in + i, len);
      o += len;
      i += len;
    }
  }
  return o;
}

uint32_t tf_write_begin(TfWriter *w, FILE *file, int compression, int32_t x0, int32_t x1,
                        int32_t y0, int32_t y1, const TfWriteTexts *texts) {
  tf_write_release(w);
  w->file = file;
  uint32_t st;
  if (!fd_write_start(file, x0, x1, y0, y1, &w->width, &w->height, &st)) return st;
  w->y0 = y0;
  w->compression = compression;
  w->rows_written = 0;

  const char *title = texts && texts->title && *texts->title ? texts->title : nullptr;
  const char *user = texts && texts->user && *texts->user ? texts->user : nullptr;
  const char *arch = texts && texts->arch ? texts->arch : "";

  size_t soft_len = strlen(arch) + 64;
  char *software = static_cast<char *>(fd_alloc(soft_len));
  size_t row_room = size_t(w->width) * 3;
  w->packed = static_cast<uint8_t *>(fd_alloc(row_room + row_room / 128 + 2));
  if (!software || !w->packed) {
    fd_free(software);
    return st | CV_STATUS_WARNING_MEMORY;
  }
  snprintf(software, soft_len, "cvdrvtif: Ver. %4.2f :: %s/%s", 33620016 / 100.0, arch, "sos_");

  char date[64] = {};
  struct tm zero {};
  const struct tm *t = texts && texts->time ? texts->time : &zero;
  snprintf(date, sizeof date, "%4.4d:%2.2d:%2.2d %2.2d:%2.2d:%2.2d", (t->tm_year + 1900) % 10000,
           (t->tm_mon + 1) % 100, t->tm_mday % 100, t->tm_hour % 100, t->tm_min % 100,
           t->tm_sec % 100);
  date[19] = 0; // the entry counts 20 bytes whatever the clock says

  const uint32_t n = 16 + (title ? 1 : 0) + (user ? 1 : 0);
  const uint32_t h = w->height;
  const uint32_t tlen = title ? uint32_t(strlen(title)) + 1 : 0;
  const uint32_t slen = uint32_t(strlen(software)) + 1;
  const uint32_t alen = user ? uint32_t(strlen(user)) + 1 : 0;
  const uint32_t bps_at = 14 + 12 * n, title_at = 20 + 12 * n;
  const uint32_t S = title_at + tlen;
  const uint32_t R = S + 8 * h;

  Entry e[18];
  uint32_t k = 0, offsets_entry = 0, counts_entry = 0;
  e[k++] = {254, T_LONG, 1, 0};
  e[k++] = {256, T_LONG, 1, w->width};
  e[k++] = {257, T_LONG, 1, h};
  e[k++] = {258, T_SHORT, 3, bps_at};
  e[k++] = {259, T_SHORT, 1, compression == 1 ? 32773u : 1u};
  e[k++] = {262, T_SHORT, 1, 2};
  if (title) e[k++] = {270, T_ASCII, tlen, title_at, title};
  offsets_entry = k;
  e[k++] = {273, T_LONG, h, S};
  e[k++] = {277, T_SHORT, 1, 3};
  e[k++] = {278, T_LONG, 1, 1};
  counts_entry = k;
  e[k++] = {279, T_LONG, h, S + 4 * h};
  e[k++] = {282, T_RATIONAL, 1, R};
  e[k++] = {283, T_RATIONAL, 1, R + 8};
  e[k++] = {284, T_SHORT, 1, 1};
  e[k++] = {296, T_SHORT, 1, 1};
  e[k++] = {305, T_ASCII, slen, R + 16};
  e[k++] = {306, T_ASCII, 20, R + 16 + slen};
  if (user) e[k++] = {315, T_ASCII, alen, R + 36 + slen, user};

  if (h == 1) {
    // Single values live in the entries: the row writer patches those.
    w->offsets_pos = 10 + 12 * int64_t(offsets_entry) + 8;
    w->counts_pos = 10 + 12 * int64_t(counts_entry) + 8;
  } else {
    w->offsets_pos = S;
    w->counts_pos = int64_t(S) + 4 * int64_t(h);
  }

  uint8_t head[10 + 12 * 18 + 10];
  memcpy(head, "II", 2);
  fd_put16le(head + 2, 42);
  fd_put32le(head + 4, 8);
  fd_put16le(head + 8, n);
  for (uint32_t i = 0; i < n; ++i) put_entry(head + 10 + 12 * i, e[i]);
  fd_put32le(head + 10 + 12 * n, 0);
  for (int i = 0; i < 3; ++i) fd_put16le(head + 14 + 12 * n + 2 * i, 8);
  st |= fd_write(file, head, 20 + 12 * n);
  if (title) st |= fd_write(file, title, tlen);
  // The two arrays: zeros now, filled as rows arrive.
  st |= fd_seek(file, int64_t(S) + 8 * int64_t(h) - 1, SEEK_SET);
  st |= fd_write(file, "", 1);
  uint8_t res[16];
  fd_put32le(res, 1);
  fd_put32le(res + 4, 1);
  fd_put32le(res + 8, 1);
  fd_put32le(res + 12, 1);
  st |= fd_write(file, res, 16);
  st |= fd_write(file, software, slen);
  st |= fd_write(file, date, 20);
  if (user) st |= fd_write(file, user, alen);
  fd_free(software);
  w->end_pos = int64_t(R) + 36 + slen + alen;
  return st;
}

uint32_t tf_write_row(TfWriter *w, int32_t y, const uint8_t *rgb) {
  if (!w->file || !w->width) return CV_STATUS_FAILED_ARGUMENT;
  int64_t k = int64_t(y) - w->y0;
  if (k < 0 || k >= int64_t(w->height) || !rgb) return CV_STATUS_FAILED_ARGUMENT;
  const size_t raw = size_t(w->width) * 3;
  const uint8_t *data = rgb;
  size_t bytes = raw;
  if (w->compression == 1) {
    bytes = tf_packbits_encode(rgb, raw, w->packed);
    data = w->packed;
  }
  const int64_t p = w->end_pos;
  if (p > 0xffffffffLL - int64_t(bytes))
    return CV_STATUS_FAILED; // past what 32-bit offsets can address
  uint32_t st = fd_seek(w->file, w->offsets_pos + 4 * k, SEEK_SET);
  st |= fd_write32le(w->file, uint32_t(p));
  st |= fd_seek(w->file, w->counts_pos + 4 * k, SEEK_SET);
  st |= fd_write32le(w->file, uint32_t(bytes));
  st |= fd_seek(w->file, p, SEEK_SET);
  st |= fd_write(w->file, data, bytes);
  if (st == CV_STATUS_OK) {
    w->end_pos = p + int64_t(bytes);
    w->rows_written++;
  }
  return st;
}

uint32_t tf_write_end(TfWriter *w) {
  if (!w->file) return CV_STATUS_ERROR_FAILED;
  if (w->height && w->rows_written < w->height) {
    fd_diag(CV_SEVERITY_WARNING, TF_MSG_UNFINISHED, TF_MODULE_ID, nullptr, 2,
            int32_t(w->rows_written), int32_t(w->height));
    fd_write_abandon(w->file);
    return CV_STATUS_FAILED;
  }
  return fflush(w->file) != 0 || ferror(w->file) ? CV_STATUS_FAILED : CV_STATUS_OK;
}

void tf_write_release(TfWriter *w) {
  fd_free(w->packed);
  w->packed = nullptr;
  w->rows_written = 0;
  w->width = w->height = 0;
}
