// ps_postscript.h: the PostScript writer of the "cvdrvps" driver: one page
// of DSC 3.0 PostScript (rotated and fitted to the printer's page by code
// that reads the page's clip path) or an Encapsulated PostScript file at
// one unit per pixel; the picture as an 8-bit hex image with a light
// random dither; polylines, paths and polygons from the drawing calls.
#pragma once

#include "fd_file.h"

constexpr int32_t PS_MODULE_ID = 41;

struct PsWriter {
  /* Holder rule: a place. */
  FILE *file;
  // page context
  bool showpage, encapsulated, lines_on, header_pending, document_open, display_begun;
  bool grey; // grey row writer instead of colour
  float units_scale;
  int32_t logical_units;
  float line_width;
  int32_t dash_count; // -1 solid, 0 lines off, else pairs
  float *dash;        // 2 x dash_count values, scaled
  float margins[4];
  float gamma[3];
  uint32_t W, H; // picture extent in pixels
  uint32_t x_offset, y_offset;
  uint32_t window_x0, window_width; // the columns a row of the current image holds
  uint32_t rows;                    // rows since the image header
  char *caption;
  double gamma_control; // CV_CONTROL_DRIVER_GAMMA, kept only
  uint8_t table[3][256];
  uint64_t random; // 48-bit generator state
  // pending polyline: points as x, y pairs
  int32_t *poly;
  uint32_t poly_points, poly_room;
  // point array of paths and polygons
  int32_t *points;
  uint32_t points_room;
};

// Start-of-module defaults; `w` must be zero-filled or released before.
uint32_t ps_writer_init(PsWriter *w);
void ps_writer_release(PsWriter *w);

uint32_t ps_display_begin(PsWriter *w);
uint32_t ps_display_end(PsWriter *w);
// Opens the document: the prolog and, in page mode, the fit to the page.
uint32_t ps_image_begin(PsWriter *w, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                        const char *title, const char *user);
uint32_t ps_write_row(PsWriter *w, int32_t y, const uint8_t *rgb);
uint32_t ps_image_end(PsWriter *w);
// Forgets the document begun (and any pending polyline), writing nothing.
void ps_image_drop(PsWriter *w);

uint32_t ps_draw_line(PsWriter *w, const int32_t *p1, const int32_t *p2);
// Flags 0x200 filled polygon, 0x400 outline, 0x600 both; points as pairs.
uint32_t ps_view_data(PsWriter *w, uint32_t flags, int32_t count, const int32_t *xy);
uint32_t ps_line_width(PsWriter *w, float width);
uint32_t ps_dash_pattern(PsWriter *w, const float *values, int32_t pairs);
// Sets the logical units (0 to 4) and the scale they imply.
uint32_t ps_set_logical_units(PsWriter *w, int32_t units);
uint32_t ps_set_units_scale(PsWriter *w, float scale);

// Writes the kept dash pattern as a setdash line (nothing with lines off).
void ps_write_dash(PsWriter *w);

// The next number of the C library's rand48 generator (top 31 bits).
uint32_t ps_random_next(PsWriter *w);

// Text made safe for a PostScript string: backslash and parentheses
// escaped, control characters as octal escapes. Returns a new block.
char *ps_string_escape(const char *text);
// Text made safe for a DSC comment: control characters and newlines
// removed. Returns a new block.
char *ps_comment_clean(const char *text);

// Set-up of the started "cvdrvps" driver, not a driver call: grey images
// instead of colour ones. Inside the kernel only.
CtStatus ps_driver_grey(CtBoolean grey);
