// tg_targa_write.cpp: the Targa writer. Rows arrive top first and are
// stored that way (image descriptor bit 5). At image end the TGA 2.0
// extension area and footer follow the pixel data; an image that received
// fewer rows than it announced is still closed as a valid file: its height
// is patched to the rows received (type 0, no image data, when none came).
#include "tg_targa.h"

#include <cstring>

namespace {

bool same(const uint8_t *a, const uint8_t *b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

size_t put_bgr(uint8_t *out, const uint8_t *rgb) {
  out[0] = rgb[2];
  out[1] = rgb[1];
  out[2] = rgb[0];
  return 3;
}

} // namespace

size_t tg_rle_encode(const uint8_t *rgb, size_t n, uint8_t *out) {
  size_t i = 0, o = 0;
  while (i < n) {
    if (i + 1 < n && same(rgb + 3 * i, rgb + 3 * (i + 1))) {
      size_t run = 2;
      while (i + run < n && run < 128 && same(rgb + 3 * (i + run), rgb + 3 * i)) ++run;
      out[o++] = uint8_t(0x80 | (run - 1));
      o += put_bgr(out + o, rgb + 3 * i);
      i += run;
    } else {
      size_t len = 1;
      while (i + len < n && len < 128 &&
             !(i + len + 1 < n && same(rgb + 3 * (i + len), rgb + 3 * (i + len + 1))))
        ++len;
      out[o++] = uint8_t(len - 1);
      for (size_t k = 0; k < len; ++k) o += put_bgr(out + o, rgb + 3 * (i + k));
      i += len;
    }
  }
  return o;
}

uint32_t tg_write_begin(TgWriter *w, FILE *file, int compression, int32_t x0, int32_t x1,
                        int32_t y0, int32_t y1, const char *title) {
  tg_write_release(w);
  w->file = file;
  uint32_t st;
  if (!fd_write_start(file, x0, x1, y0, y1, &w->width, &w->height, &st)) return st;
  w->compression = compression;
  w->rows = 0;
  w->line = static_cast<uint8_t *>(fd_alloc(4 * size_t(w->width)));
  if (!w->line) return st | CV_STATUS_WARNING_MEMORY;
  const size_t id = title ? (strlen(title) > 255 ? 255 : strlen(title)) : 0;
  uint8_t h[18] = {};
  h[0] = uint8_t(id);
  h[2] = compression == 1 ? 10 : 2;
  fd_put16le(h + 12, w->width);
  fd_put16le(h + 14, w->height);
  h[16] = 24;
  h[17] = 32;
  st |= fd_write(file, h, 18);
  st |= fd_write(file, title, id);
  return st;
}

uint32_t tg_write_row(TgWriter *w, const uint8_t *rgb) {
  if (!w->file || !w->line || !rgb) return CV_STATUS_FAILED_ARGUMENT;
  if (w->rows >= 65535) return CV_STATUS_FAILED_ARGUMENT; // the height field could not count it
  ++w->rows;
  size_t bytes = 0;
  if (w->compression == 1) {
    bytes = tg_rle_encode(rgb, w->width, w->line);
  } else {
    for (uint32_t i = 0; i < w->width; ++i) bytes += put_bgr(w->line + bytes, rgb + 3 * size_t(i));
  }
  return fd_write(w->file, w->line, bytes);
}

uint32_t tg_write_end(TgWriter *w, const char *user, const struct tm *time) {
  if (!w->file) return CV_STATUS_ERROR_FAILED;
  if (!w->line) return CV_STATUS_FAILED_ARGUMENT; // no image was begun: nothing to close
  FILE *f = w->file;
  uint32_t st = fd_seek(f, 0, SEEK_END);
  const int64_t e = ftello(f);
  uint8_t x[TG_EXTENSION_SIZE + TG_FOOTER_SIZE] = {};
  fd_put16le(x, TG_EXTENSION_SIZE);
  fd_copy_text(reinterpret_cast<char *>(x + 2), 41, user && *user ? user : "Unknown");
  struct tm zero {};
  const struct tm *t = time ? time : &zero;
  const int stamp[6] = {t->tm_mon + 1, t->tm_mday, t->tm_year + 1900,
                        t->tm_hour,    t->tm_min,  t->tm_sec};
  for (int i = 0; i < 6; ++i) fd_put16le(x + 367 + 2 * i, uint32_t(stamp[i]));
  fd_copy_text(reinterpret_cast<char *>(x + 426), 41, "cvdrvtga");
  fd_put16le(x + 467, 48);
  uint8_t *foot = x + TG_EXTENSION_SIZE;
  fd_put32le(foot, uint32_t(e < 0 ? 0 : e));
  memcpy(foot + 8, "TRUEVISION-XFILE.", 18);
  st |= e < 0 ? CV_STATUS_FAILED : fd_write(f, x, sizeof x);
  if (w->rows != w->height) {
    if (w->rows == 0) {
      st |= fd_seek(f, 2, SEEK_SET);
      st |= fd_write(f, "", 1);
    }
    st |= fd_seek(f, 14, SEEK_SET);
    st |= fd_write16le(f, w->rows);
    fd_diag(CV_SEVERITY_DEBUG, 551, TG_MODULE_ID, nullptr, 2, int32_t(w->rows), int32_t(w->height));
    st |= fd_seek(f, 0, SEEK_END);
  }
  if (fflush(f) != 0 || ferror(f)) st |= CV_STATUS_FAILED;
  tg_write_release(w);
  return st;
}

void tg_write_release(TgWriter *w) {
  fd_free(w->line);
  w->line = nullptr;
}
