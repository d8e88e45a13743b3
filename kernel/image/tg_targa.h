// tg_targa.h: the Targa codec of the "cvdrvtga" driver: a 24-bit
// true-colour writer (run-length by default, raw on request) with a
// TGA 2.0 extension area and footer, and a reader of 24-bit true-colour
// files, raw or run-length, from any of the four origins.
#pragma once

#include "fd_file.h"

#include <ctime>

constexpr int32_t TG_MODULE_ID = 39;
constexpr size_t TG_EXTENSION_SIZE = 495;
constexpr size_t TG_FOOTER_SIZE = 26;

struct TgWriter {
  /* Holder rule: the kernel's own (one frame). */
  FILE *file;
  uint32_t width, height;
  uint32_t rows;   // rows written since image begin
  int compression; // 1 run-length, 0 raw
  uint8_t *line;   // one encoded row
};

uint32_t tg_write_begin(TgWriter *w, FILE *file, int compression, int32_t x0, int32_t x1,
                        int32_t y0, int32_t y1, const char *title);
// Rows are stored in arrival order, the first being the top row.
uint32_t tg_write_row(TgWriter *w, const uint8_t *rgb);
// Writes the extension area and footer, patches a short image, flushes.
uint32_t tg_write_end(TgWriter *w, const char *user, const struct tm *time);
void tg_write_release(TgWriter *w);

// Run-length encoding of one row of `n` RGB pixels into Targa packets
// (pixels stored blue, green, red); `out` has room for 4 n bytes.
size_t tg_rle_encode(const uint8_t *rgb, size_t n, uint8_t *out);

struct TgReader {
  /* Holder rule: the kernel's own (one call). */
  FILE *file;
  const void *probed_key; // the file the last accepted probe was for
  uint8_t header[18];
  uint32_t width, height;
  int run_length;
  int dx, dy;
  int32_t x0, y0;
  int64_t data_pos;
};

// Probes the file; `name` is used in the diagnostics (550, 587).
uint32_t tg_read_probe(TgReader *r, FILE *file, const char *name, uint32_t *width,
                       uint32_t *height);
uint32_t tg_read_decode(TgReader *r, const FdRowSink *sink);
