// ci_cvi.h: the CVI format, the kernel's own tagged image and drawing
// stream, and the codec of the "cvdrvcvi" driver: a writer of header,
// drawing and run-length image-block records and a reader that replays a
// file's records (colours, clears, lines, image blocks) into a sink.
#pragma once

#include "fd_file.h"

#include <ctime>

constexpr int32_t CI_MODULE_ID = 28;
constexpr int CI_LAST_TAG = 28;

// The record tags the system gives a meaning to.
enum CiTag {
  CI_TAG_SCALE = 0,
  CI_TAG_SIZE = 1,
  CI_TAG_FOREGROUND = 6,
  CI_TAG_BACKGROUND = 7,
  CI_TAG_CLEAR = 8,
  CI_TAG_LINE = 11,
  CI_TAG_BLOCK = 17,
  CI_TAG_MARK = 19,
  CI_TAG_COMMENT = 20,
  CI_TAG_DRIVER = 21,
  CI_TAG_TITLE = 22,
  CI_TAG_USER = 23,
  CI_TAG_IDENT = 24,
  CI_TAG_DATE = 25,
};

// The identification text of tag 24 (49 bytes) and the driver name of tag 21.
extern const char CI_IDENT_TEXT[];
constexpr const char *CI_DRIVER_TEXT = "Corvane_driver";

struct CiWriter {
  /* Holder rule: a place. */
  FILE *file;
  int32_t origin_x, origin_y;
  uint8_t foreground[3], background[3];
  int mode; // 2: image mode, rows go into a block
  bool image_begun;
  int32_t block_x, block_y, block_width;
  uint32_t status; // ORed write statuses since image begin
  uint8_t *line;   // one encoded row of the block
};

struct CiBeginArgs {
  bool at_origin; // coordinates relative to (x0, y0)
  bool clear;     // record a clear after the colours
  const char *title, *user;
  const struct tm *time;
};

// Defaults: black on white, mode 2, no file; frees the row buffer.
void ci_write_reset(CiWriter *w);
uint32_t ci_write_begin(CiWriter *w, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                        const CiBeginArgs *args);
uint32_t ci_write_row(CiWriter *w, const uint8_t *rgb);
// Ends the block, writes the closing records, flushes and answers every
// write failure since image begin.
uint32_t ci_write_end(CiWriter *w, const struct tm *time);
// Forgets the image begun, writing nothing more; the file and colours stay.
void ci_write_drop(CiWriter *w);
uint32_t ci_write_foreground(CiWriter *w, const uint8_t *rgb);
uint32_t ci_write_background(CiWriter *w, const uint8_t *rgb);
uint32_t ci_write_clear(CiWriter *w);
uint32_t ci_write_line(CiWriter *w, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Encodes one row of n pixels as runs of power-of-two lengths (1 to 128);
// out has room for 4 n bytes; answers the bytes written.
size_t ci_run_encode(const uint8_t *rgb, size_t n, uint8_t *out);

// The ctime form of `t` with blanks as underscores, no newline (24 chars).
void ci_date_text(const struct tm *t, char out[32]);

// Where the reader replays a file's records.
struct CiReplay {
  void *context;
  uint32_t (*image_begin)(void *context, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
  uint32_t (*image_end)(void *context);
  uint32_t (*row)(void *context, int32_t y, const uint8_t *rgb);
  uint32_t (*foreground)(void *context, const uint8_t *rgb);
  uint32_t (*background)(void *context, const uint8_t *rgb);
  uint32_t (*clear)(void *context);
  uint32_t (*line)(void *context, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // When set, receives the units of work the replay did: a unit a pixel
  // cleared, drawn or laid from a block, and for every row a line steps to
  // a unit a pixel of the picture's width, 40 at most.
  uint64_t *work = nullptr;
};

// The most work a replay may do: CI_WORK_PICTURES times the picture's
// pixels and CI_WORK_PER_BYTE units a byte of the file (a line record of
// 17 bytes pays for about a 420-row line across a wide picture).
constexpr uint64_t CI_WORK_PICTURES = 4;
constexpr uint64_t CI_WORK_PER_BYTE = 1024;
uint64_t ci_read_budget(uint64_t pixels, uint64_t length);

// The most pixels lines may draw, once clipped to the picture: CI_FREE_PLOTS
// and CI_PLOTS_PER_BYTE a byte of the file. A line is drawn a pixel at a
// time whatever the picture's area, so this bounds a drawing's time by the
// file's length alone (a 17-byte line record pays for 1 088 pixels; the
// free pixels for a thousand lines across the largest free picture).
constexpr uint64_t CI_FREE_PLOTS = uint64_t(1) << 22;
constexpr uint64_t CI_PLOTS_PER_BYTE = 64;

// The most pixels a picture drawn only by lines and clears may have: a
// larger one is read only from a file whose image blocks draw a quarter of
// it at least, and the writer refuses to begin a picture it could not read
// back. Such a picture may moreover have no more than CI_PIXELS_PER_BYTE
// pixels a byte of its file, so that the memory a read takes (3 bytes a
// pixel, all of which a clear or lines across the picture touch) is
// bounded by the file's length: the writer's runs of 128 pixels in 4 bytes
// over a quarter of the picture come to 128 a byte at the most.
constexpr uint64_t CI_FREE_PIXELS = uint64_t(1) << 24;
constexpr uint64_t CI_PIXELS_PER_BYTE = 128;

// Accepts a file with a size record followed by drawing or image data, of
// a picture no larger than CI_FREE_PIXELS unless image blocks draw it and
// its file is long enough for it (CI_PIXELS_PER_BYTE).
uint32_t ci_read_probe(FILE *file, uint32_t *width, uint32_t *height);
// Replays the records of a probed file of that size into `replay`; a file
// whose records ask for more than ci_read_budget, or whose lines draw more
// pixels than CI_FREE_PLOTS and CI_PLOTS_PER_BYTE allow, is refused
// (failed) at the record that would go past it, before that record is
// drawn.
uint32_t ci_read_replay(FILE *file, uint32_t width, uint32_t height, const CiReplay *replay);
