// bm_bmp.h: the BMP codec of the "cvdrvbmp" driver: an uncompressed
// 24-bit writer that holds the whole window in memory until image end,
// and a reader of Windows and OS/2 bitmaps of 4, 8 and 24 bits per pixel,
// uncompressed or run-length (RLE8, RLE4).
#pragma once

#include "fd_file.h"

constexpr int32_t BM_MODULE_ID = 38;

// Diagnostic numbers of the reader (module 38, severity error).
enum {
  BM_DIAG_READ = 502,
  BM_DIAG_SEEK = 504,
  BM_DIAG_DELTA = 505,
  BM_DIAG_MONOCHROME = 506,
  BM_DIAG_COMPRESSION = 507,
  BM_DIAG_BIT_COUNT = 568,
  BM_DIAG_HEADER = 567,
};

struct BmWriter {
  /* Holder rule: the kernel's own (one frame). */
  FILE *file;
  int32_t x0, y0, x1, y1;
  uint32_t width, height, stride;
  uint8_t *image; // height x stride, freed at image end
};

uint32_t bm_write_begin(BmWriter *w, FILE *file, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
// Keeps row y; a row outside the window answers 18 and is ignored.
uint32_t bm_write_row(BmWriter *w, int32_t y, const uint8_t *rgb);
uint32_t bm_write_end(BmWriter *w);
void bm_write_release(BmWriter *w);

struct BmHeader {
  uint32_t file_size, data_offset, info_size;
  int32_t width, height; // height as stored: negative is top-down
  uint32_t planes, bit_count, compression, image_size;
  uint32_t colours_used, colours_important;
};

struct BmReader {
  /* Holder rule: the kernel's own (one call). */
  FILE *file;
  const char *name;
  BmHeader header;
  uint32_t width, height;
  bool top_down;
  uint8_t palette[256][3]; // red, green, blue
};

// Parses the headers and checks the picture can be read; answers 0 and
// the size, or 0x40000000 (with a diagnostic naming the file except for a
// file that does not start with "BM").
uint32_t bm_read_probe(BmReader *r, FILE *file, const char *name, uint32_t *width,
                       uint32_t *height);
uint32_t bm_read_decode(BmReader *r, const FdRowSink *sink);
