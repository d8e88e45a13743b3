// bm_bmp_write.cpp: the BMP writer. The window is kept in memory, top row
// first, padding and rows never written left as zeros; at image end the
// two headers and the rows, bottom row first and blue-green-red, go out.
#include "bm_bmp.h"

#include <cerrno>
#include <cstring>

uint32_t bm_write_begin(BmWriter *w, FILE *file, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  bm_write_release(w);
  w->file = file;
  if (!file) return CV_STATUS_ERROR_FAILED;
  const int64_t width = int64_t(x1) - x0 + 1, height = int64_t(y1) - y0 + 1;
  if (width <= 0 || height <= 0) return CV_STATUS_FAILED_ARGUMENT;
  const uint64_t stride = (uint64_t(width) * 3 + 3) / 4 * 4;
  // The file size field is 32 bits.
  if (stride * uint64_t(height) > 0xffffffffull - 54) return CV_STATUS_FAILED_ARGUMENT;
  w->image = static_cast<uint8_t *>(fd_alloc(size_t(stride * uint64_t(height))));
  if (!w->image) return CV_STATUS_FAILED_MEMORY;
  w->x0 = x0;
  w->x1 = x1;
  w->y0 = y0;
  w->y1 = y1;
  w->width = uint32_t(width);
  w->height = uint32_t(height);
  w->stride = uint32_t(stride);
  return CV_STATUS_OK;
}

uint32_t bm_write_row(BmWriter *w, int32_t y, const uint8_t *rgb) {
  if (!w->image || !rgb || y < w->y0 || y > w->y1) return CV_STATUS_FAILED_ARGUMENT;
  memcpy(w->image + size_t(y - w->y0) * w->stride, rgb, size_t(w->width) * 3);
  return CV_STATUS_OK;
}

uint32_t bm_write_end(BmWriter *w) {
  if (!w->file || !w->image) return CV_STATUS_ERROR_FAILED;
  const uint32_t image_size = w->stride * w->height;
  uint8_t h[54] = {};
  h[0] = 'B';
  h[1] = 'M';
  fd_put32le(h + 2, image_size + 54);
  fd_put32le(h + 10, 54);
  fd_put32le(h + 14, 40);
  fd_put32le(h + 18, w->width);
  fd_put32le(h + 22, w->height);
  fd_put16le(h + 26, 1);
  fd_put16le(h + 28, 24);
  uint32_t st = fd_write(w->file, h, 54);
  for (uint32_t k = w->height; k-- > 0 && st == CV_STATUS_OK;) {
    uint8_t *row = w->image + size_t(k) * w->stride;
    for (uint32_t i = 0; i < w->width; ++i) {
      const uint8_t t = row[3 * i];
      row[3 * i] = row[3 * i + 2];
      row[3 * i + 2] = t;
    }
    st |= fd_write(w->file, row, w->stride);
  }
  errno = 0;
  st |= fd_flush(w->file);
  bm_write_release(w);
  return st ? CV_STATUS_ERROR_FAILED : CV_STATUS_OK;
}

void bm_write_release(BmWriter *w) {
  fd_free(w->image);
  w->image = nullptr;
}
