// tf_tiff.h: the TIFF codec of the "cvdrvtif" driver: a baseline TIFF 6.0
// writer (24-bit RGB, one strip per row, raw or PackBits) and a reader of
// 8-bit RGB strips in either byte order, raw or PackBits, orientations 1-4.
#pragma once

#include "fd_file.h"

#include <ctime>

constexpr int32_t TF_MODULE_ID = 40;
// Warning: the image ended after %d of its %d rows; the file is emptied.
constexpr int32_t TF_MSG_UNFINISHED = 630;

// --- writer ---
struct TfWriter {
  /* Holder rule: the kernel's own (one frame). */
  FILE *file;
  uint32_t width, height; // of the window being written
  int32_t y0;             // first row of that window
  int compression;        // 0 raw, 1 PackBits
  int64_t offsets_pos;    // where row k's strip offset goes: + 4k
  int64_t counts_pos;     // where row k's byte count goes: + 4k
  int64_t end_pos;        // end of the data written so far
  uint8_t *packed;        // PackBits output of one row
  uint32_t rows_written;  // rows of the window written since image begin
};

// Texts the header carries; any may be null.
struct TfWriteTexts {
  const char *title;     // ImageDescription, absent when empty
  const char *user;      // Artist, absent when empty
  const char *arch;      // after the version in Software
  const struct tm *time; // DateTime
};

// Writes header, IFD and fixed data for the window (x0..x1, y0..y1).
uint32_t tf_write_begin(TfWriter *w, FILE *file, int compression, int32_t x0, int32_t x1,
                        int32_t y0, int32_t y1, const TfWriteTexts *texts);
// Appends row y's strip; a row outside the window answers 18, writing nothing.
uint32_t tf_write_row(TfWriter *w, int32_t y, const uint8_t *rgb);
// Flushes the file (which stays open) and answers 2 when any write to it
// failed, so that a full disk is reported at image end at the latest. An
// image that ended before every row of its window was written (a render
// that was interrupted or failed) does not stay behind looking whole, with
// empty strips: the file is emptied, warning 630 says so, and the answer
// is 2.
uint32_t tf_write_end(TfWriter *w);
// Frees what the writer holds (the file stays open).
void tf_write_release(TfWriter *w);

// PackBits of `n` bytes into `out` (room for n + (n + 127) / 128 bytes);
// answers the number of bytes written.
size_t tf_packbits_encode(const uint8_t *in, size_t n, uint8_t *out);

// --- reader ---
struct TfReader {
  /* Holder rule: the kernel's own (one call). */
  FILE *file;
  bool swap; // file is "MM"
  bool accepted;
  const void *accepted_key; // the image whose probe was accepted
  uint32_t width, height;
  int bits, samples;
  bool samples_seen;
  int compression; // 1 raw, 32773 PackBits
  int photometric, orientation, planar;
  int64_t rows_per_strip;
  uint32_t strip_count, count_count;
  uint32_t *strip_offsets, *strip_counts;
  char *texts[4]; // Software, DateTime, Artist, HostComputer
  int dx, dy;
  int32_t x0, y0;
};

// Parses the file's IFD chain until one image is acceptable; answers 0 and
// the size, or 2 (malformed or unsupported), 0x20000006 (out of memory).
uint32_t tf_read_probe(TfReader *r, FILE *file, uint32_t *width, uint32_t *height);
// Decodes the accepted image into the sink, top row first in picture terms.
uint32_t tf_read_decode(TfReader *r, const FdRowSink *sink);
void tf_read_release(TfReader *r);
