// tg_targa_read.cpp: the Targa reader: 24-bit true-colour images, raw
// (type 2) or run-length (type 10), from any of the four origins.
//
// The run-length decoder pulls pixels from a packet state that outlives
// the row: a packet that runs past a row's end simply continues in the
// next row, in that row's direction, as the format allows. Sizes are
// checked against the file's length before the caller allocates.
#include "tg_targa.h"

#include <cstring>

namespace {

struct Packets {
  /* Holder rule: the kernel's own (one call). */
  FILE *f;
  int left; // pixels left in the current packet
  bool run;
  uint8_t bgr[3]; // the run's pixel
};

// Next pixel as red, green, blue; false at the end of the data.
bool next_pixel(Packets *p, uint8_t *rgb) {
  if (p->left == 0) {
    const int h = getc(p->f);
    if (h == EOF) return false;
    p->run = h >= 128;
    p->left = (h & 0x7f) + 1;
    if (p->run && fd_read(p->f, p->bgr, 3)) return false;
  }
  uint8_t b[3];
  if (p->run)
    memcpy(b, p->bgr, 3);
  else if (fd_read(p->f, b, 3))
    return false;
  --p->left;
  rgb[0] = b[2];
  rgb[1] = b[1];
  rgb[2] = b[0];
  return true;
}

} // namespace

uint32_t tg_read_probe(TgReader *r, FILE *file, const char *name, uint32_t *width,
                       uint32_t *height) {
  r->probed_key = nullptr;
  r->file = file;
  if (!file) return CV_STATUS_FAILED;
  const int64_t length = fd_file_length(file);
  uint8_t *h = r->header;
  if (fd_seek(file, 0, SEEK_SET) || fd_read(file, h, 18)) return CV_STATUS_FAILED;
  const int id_length = h[0], map_type = h[1], type = h[2];
  const uint32_t map_first = fd_get16le(h + 3), map_length = fd_get16le(h + 5);
  const int map_size = h[7];
  r->width = fd_get16le(h + 12);
  r->height = fd_get16le(h + 14);
  const int depth = h[16], descriptor = h[17];
  uint8_t foot[18];
  if (length < 18 || fd_seek(file, length - 18, SEEK_SET) || fd_read(file, foot, 18))
    return CV_STATUS_FAILED;
  if (memcmp(foot, "TRUEVISION-XFILE.", 18) == 0 && type == 0) {
    fd_diag(CV_SEVERITY_DEBUG, 550, TG_MODULE_ID, name);
    return CV_STATUS_FAILED;
  }
  if (map_type > 1 || (map_type == 0 && (map_first || map_length || map_size)))
    return CV_STATUS_FAILED;
  if (!((type >= 0 && type <= 3) || (type >= 9 && type <= 11))) return CV_STATUS_FAILED;
  const int32_t w1 = int32_t(r->width) - 1, h1 = int32_t(r->height) - 1;
  switch (descriptor & 0x30) {
  case 0x00:
    r->dx = 1;
    r->dy = -1;
    r->x0 = 0;
    r->y0 = h1;
    break;
  case 0x10:
    r->dx = -1;
    r->dy = -1;
    r->x0 = w1;
    r->y0 = h1;
    break;
  case 0x20:
    r->dx = 1;
    r->dy = 1;
    r->x0 = 0;
    r->y0 = 0;
    break;
  default:
    r->dx = -1;
    r->dy = 1;
    r->x0 = w1;
    r->y0 = 0;
    break;
  }
  if ((type != 2 && type != 10) || depth != 24) {
    fd_diag(CV_SEVERITY_DEBUG, 587, TG_MODULE_ID, name);
    return CV_STATUS_FAILED_NOT_PROVIDED;
  }
  r->run_length = type == 10;
  if (!fd_size_acceptable(r->width, r->height)) return CV_STATUS_FAILED;
  r->data_pos =
      18 + int64_t(id_length) + (map_type == 1 ? int64_t((map_size + 7) / 8) * map_length : 0);
  // The pixel data must be able to hold the picture: 3 bytes a pixel
  // raw, at least 4 bytes per 128 pixels run-length.
  const uint64_t pixels = uint64_t(r->width) * r->height;
  const uint64_t need = r->run_length ? (pixels + 127) / 128 * 4 : pixels * 3;
  if (length - r->data_pos < 0 || uint64_t(length - r->data_pos) < need) return CV_STATUS_FAILED;
  r->probed_key = file;
  *width = r->width;
  *height = r->height;
  return CV_STATUS_OK;
}

uint32_t tg_read_decode(TgReader *r, const FdRowSink *sink) {
  if (!r->file || r->probed_key != r->file) return CV_STATUS_FAILED;
  if (fd_seek(r->file, r->data_pos, SEEK_SET)) return CV_STATUS_FAILED;
  uint8_t *row = static_cast<uint8_t *>(fd_alloc(size_t(r->width) * 3));
  if (!row) return CV_STATUS_WARNING_MEMORY;
  Packets p{r->file, 0, false, {0, 0, 0}};
  uint32_t st = CV_STATUS_OK;
  int32_t y = r->y0;
  for (uint32_t k = 0; k < r->height && st == CV_STATUS_OK; ++k, y += r->dy) {
    for (uint32_t i = 0; i < r->width; ++i) {
      uint8_t *px = row + 3 * (int64_t(r->x0) + int64_t(i) * r->dx);
      if (r->run_length) {
        if (!next_pixel(&p, px)) {
          st |= CV_STATUS_FAILED;
          break;
        }
      } else {
        uint8_t b[3];
        if (fd_read(r->file, b, 3)) {
          st |= CV_STATUS_FAILED;
          break;
        }
        px[0] = b[2];
        px[1] = b[1];
        px[2] = b[0];
      }
    }
    if (st == CV_STATUS_OK) st |= sink->row(sink->context, y, row);
  }
  fd_free(row);
  return st;
}
