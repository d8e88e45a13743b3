/* co_cvi.cpp - the compatibility layer's own reader of the kernel's image
 * format: the size of an image and the pixels of an unscaled one, decoded
 * from its run-length image block into a buffer of 1 or 3 bytes a pixel.
 *
 * Tags are read as the format defines them: payloads the reader does not
 * use are skipped, and a tag the format does not define ends the read.
 * Runs advance to the next row once the row's length is reached (a run
 * that crosses the end of a row goes on into the next row's place), and
 * no pixel is written outside the buffer whatever the file holds. */
#include <string.h>

#include "co_vars.h"

namespace {

struct Reader {
  /* Holder rule: the kernel's own (one call). */
  FILE *file;
  bool ended = false;

  int byte() {
    const int c = getc(file);
    if (c == EOF) ended = true;
    return c == EOF ? 0 : c;
  }
  CtInt32 integer() {
    CtNat32 v = 0;
    for (int k = 0; k < 4; k++) v = v << 8 | (CtNat32)byte();
    return (CtInt32)v;
  }
  CtFloat real() {
    CtNat32 bits = (CtNat32)integer();
    CtFloat f;
    memcpy(&f, &bits, sizeof f);
    return f;
  }
  void skip(long n) {
    while (n-- > 0 && !ended) byte();
  }
  void text() { skip(byte()); } /* a counted text */
  void line() {                 /* a text to the end of its line */
    for (;;) {
      const int c = getc(file);
      if (c == EOF) {
        ended = true;
        return;
      }
      if (c == '\n') return;
    }
  }
  /* n pairs of integers (one pair when n < 2), each followed by extra
   * bytes. */
  void points(long extra) {
    CtInt32 n = integer();
    if (n < 1) n = 1;
    for (CtInt32 k = 0; k < n && !ended; k++) skip(8 + extra);
  }
};

/* Where decoded pixels go: width x height pixels of channels bytes. */
struct Target {
  CtNat8 *buffer;
  size_t size; /* bytes */
  CtInt32 width, channels;
};

/* Reads the runs of an image block up to its zero run, decoding them into
 * t when given. */
void runs(Reader &r, CtInt32 row_length, const Target *t) {
  size_t row_start = 0, out = 0;
  CtInt32 row_count = 0;
  const size_t row_bytes = t ? (size_t)t->width * (size_t)t->channels : 0;
  for (;;) {
    const int k = r.byte();
    CtNat8 c[3];
    for (CtNat8 &b : c) b = (CtNat8)r.byte();
    if (r.ended || k == 0) return;
    if (!t) continue;
    for (int j = 0; j < k; j++)
      for (CtInt32 ch = 0; ch < t->channels; ch++, out++)
        if (out < t->size) t->buffer[out] = c[ch];
    row_count += k;
    if (row_count >= row_length) {
      row_start += row_bytes;
      out = row_start;
      row_count = 0;
    }
  }
}

/* Walks the tags of an image file; see the file's note. */
CtStatus read(FILE *file, CtInt32 channels, CtInt32 *width, CtInt32 *height, CtNat8 *buffer,
              bool header_only) {
  if (!file) return CV_STATUS_ERROR_ARGUMENT;
  rewind(file);
  Reader r{file};
  CtInt32 xscale = 1, yscale = 1;
  while (!r.ended) {
    const int tag = getc(file);
    if (tag == EOF) break;
    switch (tag) {
    case 0:
      xscale = (CtInt32)r.real();
      yscale = (CtInt32)r.real();
      break;
    case 1: {
      const CtInt32 w = r.integer(), h = r.integer();
      if (header_only && !r.ended) {
        *width = w, *height = h;
        return 0;
      }
      break;
    }
    case 2:
    case 3:
    case 4: r.skip(8); break;
    case 5:
    case 8:
    case 28: break;
    case 6:
    case 7: r.skip(3); break;
    case 9: r.skip(11); break;
    case 10: r.skip(19); break;
    case 11:
    case 12: r.skip(16); break;
    case 13:
    case 14: r.points(0); break;
    case 15:
    case 16: {
      const CtInt32 n = r.integer();
      if (n < 0) return 0;
      r.skip((long)n * (tag == 15 ? 8 : 11));
      break;
    }
    case 17: {
      r.skip(8); /* x and y of the block */
      const CtInt32 row_length = r.integer();
      const bool decode = !header_only && buffer && xscale == 1 && yscale == 1 &&
                          (channels == 1 || channels == 3) && *width > 0 && *height > 0;
      Target t = {buffer, (size_t)*width * (size_t)*height * (size_t)channels, *width, channels};
      runs(r, row_length, decode ? &t : nullptr);
      return 0;
    }
    case 19: r.skip(4); break;
    case 20: r.line(); break;
    case 21:
    case 22:
    case 23:
    case 25:
    case 26:
    case 27: r.text(); break;
    case 24:
      r.text();
      r.skip(4);
      break;
    default: return 0; /* 18 ends the read; tags beyond 28 are no tags */
    }
  }
  return 0;
}

} // namespace

CtStatus co_cvi_read_size(FILE *file, CtInt32 *width, CtInt32 *height) {
  if (!width || !height) return CV_STATUS_ERROR_ARGUMENT;
  return read(file, 0, width, height, nullptr, true);
}

CtStatus co_cvi_read_pixels(FILE *file, CtInt32 channels, CtInt32 width, CtInt32 height,
                            CtNat8 *buffer) {
  return read(file, channels, &width, &height, buffer, false);
}
