// bm_bmp_read.cpp: the BMP reader. Uncompressed rows of 4, 8 and 24 bits
// and the RLE8 and RLE4 packet streams are decoded into red-green-blue
// rows, the file's first row delivered as the bottom of the picture
// (or the top, for a bitmap stored top-down, negative height).
//
// Every packet is clipped to the row: pixels past the width are consumed
// and dropped, and the row number never leaves the picture. A row that
// the end-of-bitmap escape closes is delivered like one closed by an
// end of line. Header fields
// that would make the reader skip backwards, or address more pixel data
// than the file holds, refuse the file with a diagnostic naming it.
#include "bm_bmp.h"

#include <climits>
#include <cstring>

namespace {

uint32_t refuse(const BmReader *r, int32_t number) {
  fd_diag(CV_SEVERITY_ERROR, number, BM_MODULE_ID, r->name);
  return CV_STATUS_ERROR;
}

uint32_t parse_header(BmReader *r, int64_t length) {
  BmHeader &h = r->header;
  h = {};
  uint8_t b[64];
  if (fd_seek(r->file, 0, SEEK_SET) || fd_read(r->file, b, 2)) return CV_STATUS_ERROR;
  if (b[0] != 'B' || b[1] != 'M')
    return CV_STATUS_ERROR; // not a bitmap: no diagnostic, another reader may take it
  if (fd_read(r->file, b, 16)) return refuse(r, BM_DIAG_READ);
  h.file_size = fd_get32le(b);
  h.data_offset = fd_get32le(b + 8);
  h.info_size = fd_get32le(b + 12);
  if (h.info_size == 12) {
    if (fd_read(r->file, b, 8)) return refuse(r, BM_DIAG_READ);
    h.width = int32_t(fd_get16le(b));
    h.height = int32_t(fd_get16le(b + 2));
    h.planes = fd_get16le(b + 4);
    h.bit_count = fd_get16le(b + 6);
    h.colours_used = h.colours_important = h.bit_count < 24 ? 1u << (h.bit_count & 15) : 0;
  } else {
    if (h.info_size < 40 || int64_t(h.info_size) > length) return refuse(r, BM_DIAG_HEADER);
    if (fd_read(r->file, b, 36)) return refuse(r, BM_DIAG_READ);
    h.width = int32_t(fd_get32le(b));
    h.height = int32_t(fd_get32le(b + 4));
    h.planes = fd_get16le(b + 8);
    h.bit_count = fd_get16le(b + 10);
    h.compression = fd_get32le(b + 12);
    h.image_size = fd_get32le(b + 16);
    h.colours_used = fd_get32le(b + 28);
    h.colours_important = fd_get32le(b + 32);
    if (fd_seek(r->file, int64_t(h.info_size) - 40, SEEK_CUR)) return refuse(r, BM_DIAG_SEEK);
  }
  if (h.bit_count == 1) return refuse(r, BM_DIAG_MONOCHROME);
  if (h.bit_count != 4 && h.bit_count != 8 && h.bit_count != 24)
    return refuse(r, BM_DIAG_BIT_COUNT);
  if (h.compression > 2 || (h.compression == 1 && h.bit_count != 8) ||
      (h.compression == 2 && h.bit_count != 4) || (h.compression && h.height < 0))
    return refuse(r, BM_DIAG_COMPRESSION);
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return refuse(r, BM_DIAG_HEADER);
  r->top_down = h.height < 0;
  r->width = uint32_t(h.width);
  r->height = uint32_t(h.height < 0 ? -int64_t(h.height) : h.height);
  if (!fd_size_acceptable(r->width, r->height)) return refuse(r, BM_DIAG_HEADER);
  // Pixel data must start after the headers and, uncompressed, be whole.
  const int64_t headers = 14 + int64_t(h.info_size);
  if (int64_t(h.data_offset) < headers || int64_t(h.data_offset) > length)
    return refuse(r, BM_DIAG_HEADER);
  if (h.compression == 0) {
    const uint64_t row = (uint64_t(h.bit_count) * r->width + 31) / 32 * 4;
    if (row * r->height > uint64_t(length - h.data_offset)) return refuse(r, BM_DIAG_READ);
  } else {
    // A two-byte run packet gives at most 255 pixels: a stream far shorter
    // than the picture needs cannot describe it. Small pictures pass
    // whatever their stream.
    const uint64_t stream = uint64_t(length - h.data_offset);
    if (uint64_t(r->width) * r->height > 256 * stream + 65536) return refuse(r, BM_DIAG_READ);
  }
  return CV_STATUS_OK;
}

uint32_t read_palette(BmReader *r) {
  memset(r->palette, 0, sizeof r->palette);
  const BmHeader &h = r->header;
  if (h.bit_count >= 24) return CV_STATUS_OK;
  uint32_t n = 1u << h.bit_count;
  if (h.info_size != 12 && h.colours_used > 0 && h.colours_used < n) n = h.colours_used;
  const size_t entry = h.info_size == 12 ? 3 : 4;
  if (fd_seek(r->file, 14 + int64_t(h.info_size), SEEK_SET)) return refuse(r, BM_DIAG_SEEK);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t b[4];
    if (fd_read(r->file, b, entry)) return refuse(r, BM_DIAG_READ);
    r->palette[i][0] = b[2];
    r->palette[i][1] = b[1];
    r->palette[i][2] = b[0];
  }
  return CV_STATUS_OK;
}

void put_index(const BmReader *r, uint8_t *row, uint32_t x, uint32_t index) {
  memcpy(row + 3 * size_t(x), r->palette[index & 0xff], 3);
}

uint32_t decode_plain(BmReader *r, const FdRowSink *sink, uint8_t *row) {
  const uint32_t bits = r->header.bit_count;
  const size_t size = size_t((uint64_t(bits) * r->width + 31) / 32 * 4);
  uint8_t *in = static_cast<uint8_t *>(fd_alloc(size));
  if (!in) return CV_STATUS_FAILED_MEMORY;
  uint32_t st = CV_STATUS_OK;
  for (uint32_t k = 0; k < r->height && st == CV_STATUS_OK; ++k) {
    const int32_t y = r->top_down ? int32_t(k) : int32_t(r->height - 1 - k);
    if (fd_read(r->file, in, size)) {
      st = refuse(r, BM_DIAG_READ);
      break;
    }
    for (uint32_t x = 0; x < r->width; ++x) {
      if (bits == 24) {
        row[3 * x] = in[3 * x + 2];
        row[3 * x + 1] = in[3 * x + 1];
        row[3 * x + 2] = in[3 * x];
      } else if (bits == 8) {
        put_index(r, row, x, in[x]);
      } else {
        const uint8_t v = in[x / 2];
        put_index(r, row, x, (x & 1) ? v & 15 : v >> 4);
      }
    }
    st |= sink->row(sink->context, y, row);
  }
  fd_free(in);
  return st;
}

uint32_t decode_rle(BmReader *r, const FdRowSink *sink, uint8_t *row) {
  const bool four = r->header.compression == 2;
  int64_t y = int64_t(r->height) - 1;
  uint32_t x = 0;
  for (;;) {
    uint8_t p[2];
    if (fd_read(r->file, p, 2)) return refuse(r, BM_DIAG_READ);
    if (p[0] > 0) {
      for (uint32_t i = 0; i < p[0]; ++i, ++x)
        if (x < r->width) put_index(r, row, x, four ? ((i & 1) ? p[1] & 15 : p[1] >> 4) : p[1]);
      continue;
    }
    if (p[1] == 0) {
      const uint32_t st = sink->row(sink->context, int32_t(y), row);
      if (st) return st;
      --y;
      x = 0;
      if (y < 0) return CV_STATUS_OK;
    } else if (p[1] == 1) {
      // Encoders may close the last row with the end of the bitmap
      // alone; a row begun and not yet delivered is delivered.
      return x > 0 ? sink->row(sink->context, int32_t(y), row) : CV_STATUS_OK;
    } else if (p[1] == 2) {
      return refuse(r, BM_DIAG_DELTA);
    } else {
      const uint32_t n = p[1];
      const uint32_t bytes = four ? (n + 1) / 2 : n;
      uint8_t data[256];
      if (fd_read(r->file, data, bytes + (bytes & 1))) return refuse(r, BM_DIAG_READ);
      for (uint32_t i = 0; i < n; ++i, ++x)
        if (x < r->width)
          put_index(r, row, x, four ? ((i & 1) ? data[i / 2] & 15 : data[i / 2] >> 4) : data[i]);
    }
  }
}

} // namespace

uint32_t bm_read_probe(BmReader *r, FILE *file, const char *name, uint32_t *width,
                       uint32_t *height) {
  r->file = file;
  r->name = name;
  if (!file) return CV_STATUS_ERROR;
  const uint32_t st = parse_header(r, fd_file_length(file));
  if (st) return st;
  *width = r->width;
  *height = r->height;
  return CV_STATUS_OK;
}

uint32_t bm_read_decode(BmReader *r, const FdRowSink *sink) {
  uint32_t st = parse_header(r, fd_file_length(r->file));
  if (st == CV_STATUS_OK) st = read_palette(r);
  if (st) return st;
  if (fd_seek(r->file, r->header.data_offset, SEEK_SET)) return refuse(r, BM_DIAG_SEEK);
  uint8_t *row = static_cast<uint8_t *>(fd_alloc(size_t(r->width) * 3));
  if (!row) return CV_STATUS_FAILED_MEMORY;
  st = r->header.compression == 0 ? decode_plain(r, sink, row) : decode_rle(r, sink, row);
  fd_free(row);
  return st;
}
