// tf_tiff_read.cpp: the TIFF reader. The probe walks the IFD chain and
// accepts the first IFD that describes a full-resolution 8-bit RGB image,
// raw or PackBits, contiguous samples, orientation 1 to 4; thumbnails,
// masks, palette images and other compressions are passed over.
//
// Nothing read from the file is trusted: every array is sized in 64 bits
// against the file's length before it is allocated, the strips must cover
// the declared height and the file must be long enough to hold them (a
// PackBits row at its most compact), and a PackBits packet that runs past a
// row's end is cut at the row's end. An IFD that names a tag twice, or a
// chain that comes back to an IFD it has passed, is refused, and the chain
// is walked at most 256 steps. The probe reads no more than
// TF_PROBE_READS_PER_BYTE times the file's length in entries, arrays and
// texts, so no file costs much more than reading it a few times over.
#include "tf_tiff.h"

#include <algorithm>
#include <bitset>
#include <cstring>

namespace {

enum { T_ASCII = 2, T_SHORT = 3, T_LONG = 4 };
enum Parse { P_OK, P_SKIP, P_FAIL };

constexpr int TF_MAX_IFDS = 256;
constexpr uint64_t TF_PROBE_READS_PER_BYTE = 4;
constexpr uint64_t TF_PROBE_READS_FREE = 64 * 1024;

// What the probe may still read, in bytes.
struct ReadBudget {
  uint64_t left;

  bool take(uint64_t bytes) {
    if (bytes > left) return false;
    left -= bytes;
    return true;
  }
};

uint32_t get16(const TfReader *r, const uint8_t *p) {
  return r->swap ? fd_get16be(p) : fd_get16le(p);
}
uint32_t get32(const TfReader *r, const uint8_t *p) {
  return r->swap ? fd_get32be(p) : fd_get32le(p);
}

void reset_fields(TfReader *r) {
  fd_free(r->strip_offsets);
  fd_free(r->strip_counts);
  for (char *&t : r->texts) {
    fd_free(t);
    t = nullptr;
  }
  r->strip_offsets = r->strip_counts = nullptr;
  r->strip_count = r->count_count = 0;
  r->width = r->height = 0;
  r->bits = 1;
  r->samples = 1;
  r->samples_seen = false;
  r->compression = 1;
  r->photometric = -1;
  r->orientation = 1;
  r->planar = 1;
  r->rows_per_strip = -1;
}

// Reads `count` values of a SHORT or LONG entry into a new array, from the
// entry itself when they fit in four bytes, else from the offset.
uint32_t read_array(TfReader *r, const uint8_t *entry, uint32_t type, uint32_t count,
                    int64_t file_length, ReadBudget *budget, uint32_t **out) {
  const uint64_t size = type == T_SHORT ? 2 : 4;
  const uint64_t bytes = size * count;
  if (count == 0 || bytes > uint64_t(file_length) || !budget->take(bytes)) return CV_STATUS_FAILED;
  uint32_t *a = static_cast<uint32_t *>(fd_alloc(sizeof(uint32_t) * count));
  if (!a) return CV_STATUS_WARNING_MEMORY;
  uint8_t *raw = static_cast<uint8_t *>(fd_alloc(size_t(bytes)));
  if (!raw) {
    fd_free(a);
    return CV_STATUS_WARNING_MEMORY;
  }
  uint32_t st = CV_STATUS_OK;
  if (bytes <= 4) {
    memcpy(raw, entry + 8, size_t(bytes));
  } else {
    const int64_t here = ftello(r->file);
    st |= fd_seek(r->file, get32(r, entry + 8), SEEK_SET);
    st |= fd_read(r->file, raw, size_t(bytes));
    st |= fd_seek(r->file, here, SEEK_SET);
  }
  for (uint32_t i = 0; i < count && st == CV_STATUS_OK; ++i)
    a[i] = size == 2 ? get16(r, raw + 2 * i) : get32(r, raw + 4 * i);
  fd_free(raw);
  if (st != CV_STATUS_OK) {
    fd_free(a);
    return st;
  }
  *out = a;
  return CV_STATUS_OK;
}

uint32_t read_text(TfReader *r, const uint8_t *entry, uint32_t count, int64_t file_length,
                   ReadBudget *budget, char **out) {
  if (count == 0 || int64_t(count) > file_length || !budget->take(count)) return CV_STATUS_FAILED;
  char *t = static_cast<char *>(fd_alloc(size_t(count) + 1));
  if (!t) return CV_STATUS_WARNING_MEMORY;
  uint32_t st = CV_STATUS_OK;
  if (count <= 4) {
    memcpy(t, entry + 8, count);
  } else {
    const int64_t here = ftello(r->file);
    st |= fd_seek(r->file, get32(r, entry + 8), SEEK_SET);
    st |= fd_read(r->file, t, count);
    st |= fd_seek(r->file, here, SEEK_SET);
  }
  fd_free(*out);
  *out = t; // terminated by the zero fill whatever the file holds
  return st;
}

Parse parse_entry(TfReader *r, const uint8_t *e, int64_t file_length, ReadBudget *budget,
                  uint32_t *st) {
  const uint32_t tag = get16(r, e), type = get16(r, e + 2), count = get32(r, e + 4);
  const bool one_short = count == 1 && type == T_SHORT;
  const uint32_t value = type == T_SHORT ? get16(r, e + 8) : get32(r, e + 8);
  auto fail = [&] {
    *st |= CV_STATUS_FAILED;
    return P_FAIL;
  };
  switch (tag) {
  case 254:
    if (count != 1 || type != T_LONG) return fail();
    return (value & 5) ? P_SKIP : P_OK;
  case 255:
    if (!one_short) return fail();
    return (value & 2) ? P_SKIP : P_OK;
  case 256:
  case 257:
    if (count != 1 || (type != T_SHORT && type != T_LONG)) return fail();
    if (value > 65535) return P_SKIP; // beyond the 16-bit sizes this reader keeps
    (tag == 256 ? r->width : r->height) = value;
    return P_OK;
  case 258: {
    if (type != T_SHORT) return fail();
    if (!r->samples_seen) r->samples = int(count > 64 ? 64 : count);
    if (count == 1) return value == 8 ? (r->bits = 8, P_OK) : P_SKIP;
    if (count != 3) return P_SKIP;
    uint8_t v[6];
    const int64_t here = ftello(r->file);
    uint32_t s = fd_seek(r->file, get32(r, e + 8), SEEK_SET);
    s |= fd_read(r->file, v, 6);
    s |= fd_seek(r->file, here, SEEK_SET);
    if (s) return fail();
    if (get16(r, v) != 8 || get16(r, v + 2) != 8 || get16(r, v + 4) != 8) return P_SKIP;
    r->bits = 8;
    return P_OK;
  }
  case 259:
    if (!one_short) return fail();
    if (value != 1 && value != 32773) return P_SKIP;
    r->compression = int(value);
    return P_OK;
  case 262:
    if (!one_short) return fail();
    if (value > 2) return P_SKIP;
    r->photometric = int(value);
    return P_OK;
  case 263:
  case 264:
  case 265:
  case 274:
    if (!one_short) return fail();
    if (tag == 274) r->orientation = int(value);
    return P_OK;
  case 273:
  case 279: {
    if (type != T_SHORT && type != T_LONG) return fail();
    uint32_t **arr = tag == 273 ? &r->strip_offsets : &r->strip_counts;
    fd_free(*arr);
    *arr = nullptr;
    const uint32_t s = read_array(r, e, type, count, file_length, budget, arr);
    if (s) {
      *st |= s;
      return P_FAIL;
    }
    (tag == 273 ? r->strip_count : r->count_count) = count;
    return P_OK;
  }
  case 277:
    if (!one_short) return fail();
    r->samples = int(value);
    r->samples_seen = true;
    return P_OK;
  case 278:
    if (count != 1 || (type != T_SHORT && type != T_LONG)) return fail();
    r->rows_per_strip = int64_t(value);
    return P_OK;
  case 284:
    if (!one_short) return fail();
    return value == 1 ? P_OK : P_SKIP;
  case 305:
  case 306:
  case 315:
  case 316: {
    if (type != T_ASCII) return fail();
    const int slot = tag == 305 ? 0 : tag == 306 ? 1 : tag == 315 ? 2 : 3;
    const uint32_t s = read_text(r, e, count, file_length, budget, &r->texts[slot]);
    if (s) {
      *st |= s;
      return P_FAIL;
    }
    return P_OK;
  }
  case 320: return P_SKIP;
  default: return P_OK;
  }
}

// Whether the file holds the strips of the picture's rows: raw rows at
// their size, PackBits rows at their most compact (two bytes for every run
// of 128 bytes), each strip inside the file and no two sharing bytes, so
// that data held once pays for one strip's rows only.
bool strips_fit(const TfReader *r, int64_t file_length) {
  const uint64_t row_bytes = uint64_t(r->width) * 3;
  const uint64_t row_least = r->compression == 1 ? row_bytes : 2 * ((row_bytes + 127) / 128);
  struct Span {
    uint64_t from, to;
  };
  auto *spans = static_cast<Span *>(fd_alloc(sizeof(Span) * r->strip_count));
  if (!spans) return false;
  uint64_t rows_left = r->height;
  uint32_t n = 0;
  bool fit = true;
  for (uint32_t s = 0; s < r->strip_count && rows_left > 0 && fit; ++s) {
    const uint64_t rows =
        rows_left < uint64_t(r->rows_per_strip) ? rows_left : uint64_t(r->rows_per_strip);
    spans[n] = Span{r->strip_offsets[s], r->strip_offsets[s] + rows * row_least};
    fit = spans[n++].to <= uint64_t(file_length);
    rows_left -= rows;
  }
  std::sort(spans, spans + n, [](const Span &a, const Span &b) { return a.from < b.from; });
  for (uint32_t k = 1; k < n && fit; ++k) fit = spans[k - 1].to <= spans[k].from;
  fd_free(spans);
  return fit && rows_left == 0;
}

bool validate(TfReader *r, int64_t file_length) {
  if (!r->width || !r->height || r->bits != 8 || !r->strip_offsets || !r->strip_count) return false;
  if (r->rows_per_strip < 0 || r->rows_per_strip > int64_t(r->height))
    r->rows_per_strip = r->height;
  // Strips must together cover every row.
  if (r->rows_per_strip == 0 || uint64_t(r->rows_per_strip) * r->strip_count < uint64_t(r->height))
    return false;
  if (r->samples != 3 || r->photometric != 2 || r->planar != 1) return false;
  if (!fd_size_acceptable(r->width, r->height) || !strips_fit(r, file_length)) return false;
  const int32_t w1 = int32_t(r->width) - 1, h1 = int32_t(r->height) - 1;
  switch (r->orientation) {
  case 1:
    r->dx = 1;
    r->dy = 1;
    r->x0 = 0;
    r->y0 = 0;
    return true;
  case 2:
    r->dx = -1;
    r->dy = 1;
    r->x0 = w1;
    r->y0 = 0;
    return true;
  case 3:
    r->dx = -1;
    r->dy = -1;
    r->x0 = w1;
    r->y0 = h1;
    return true;
  case 4:
    r->dx = 1;
    r->dy = -1;
    r->x0 = 0;
    r->y0 = h1;
    return true;
  default: return false;
  }
}

} // namespace

uint32_t tf_read_probe(TfReader *r, FILE *file, uint32_t *width, uint32_t *height) {
  r->accepted = false;
  r->accepted_key = nullptr;
  r->file = file;
  if (!file) return CV_STATUS_FAILED;
  const int64_t length = fd_file_length(file);
  uint8_t head[8];
  if (length < 8 || fd_seek(file, 0, SEEK_SET) || fd_read(file, head, 8)) return CV_STATUS_FAILED;
  const bool ii = head[0] == 'I' && head[1] == 'I', mm = head[0] == 'M' && head[1] == 'M';
  r->swap = !ii;
  if ((!ii && !mm) || get16(r, head + 2) != 42) return CV_STATUS_FAILED;
  uint32_t next = get32(r, head + 4);
  uint32_t st = CV_STATUS_OK;
  ReadBudget budget{TF_PROBE_READS_PER_BYTE * uint64_t(length) + TF_PROBE_READS_FREE};
  uint32_t visited[TF_MAX_IFDS];
  std::bitset<65536> tags;
  for (int steps = 0; next != 0 && st == CV_STATUS_OK && !r->accepted; ++steps) {
    uint8_t cnt[2];
    if (steps == TF_MAX_IFDS || std::find(visited, visited + steps, next) != visited + steps ||
        fd_seek(file, next, SEEK_SET) || fd_read(file, cnt, 2)) {
      st |= CV_STATUS_FAILED;
      break;
    }
    visited[steps] = next;
    reset_fields(r);
    tags.reset();
    const uint32_t n = get16(r, cnt);
    Parse p = P_OK;
    for (uint32_t i = 0; i < n && p == P_OK; ++i) {
      uint8_t e[12];
      if (!budget.take(12) || fd_read(file, e, 12) || tags.test(get16(r, e))) {
        st |= CV_STATUS_FAILED;
        p = P_FAIL;
        break;
      }
      tags.set(get16(r, e));
      p = parse_entry(r, e, length, &budget, &st);
    }
    if (p == P_FAIL) break;
    if (p == P_OK && validate(r, length)) {
      r->accepted = true;
      break;
    }
    uint8_t nx[4];
    if (fd_seek(file, int64_t(next) + 2 + 12 * int64_t(n), SEEK_SET) || fd_read(file, nx, 4)) {
      st |= CV_STATUS_FAILED;
      break;
    }
    next = get32(r, nx);
  }
  if (!r->accepted) return st | CV_STATUS_FAILED;
  *width = r->width;
  *height = r->height;
  return CV_STATUS_OK;
}

uint32_t tf_read_decode(TfReader *r, const FdRowSink *sink) {
  if (!r->accepted || !r->file) return CV_STATUS_FAILED;
  const size_t row_bytes = size_t(r->width) * 3;
  uint8_t *in = static_cast<uint8_t *>(fd_alloc(row_bytes));
  uint8_t *out = static_cast<uint8_t *>(fd_alloc(row_bytes));
  if (!in || !out) {
    fd_free(in);
    fd_free(out);
    return CV_STATUS_WARNING_MEMORY;
  }
  uint32_t st = CV_STATUS_OK;
  uint32_t done = 0;
  int32_t y = r->y0;
  for (uint32_t s = 0; s < r->strip_count && done < r->height && st == CV_STATUS_OK; ++s) {
    if (fd_seek(r->file, r->strip_offsets[s], SEEK_SET)) {
      st |= CV_STATUS_FAILED;
      break;
    }
    for (int64_t k = 0; k < r->rows_per_strip && done < r->height; ++k) {
      if (r->compression == 1) {
        if (fd_read(r->file, in, row_bytes)) {
          st |= CV_STATUS_FAILED;
          break;
        }
      } else {
        size_t got = 0;
        while (got < row_bytes) {
          const int h = getc(r->file);
          if (h == EOF) break;
          if (h == 128) continue;
          if (h > 128) {
            const int v = getc(r->file);
            if (v == EOF) break;
            for (int i = 0; i < 257 - h && got < row_bytes; ++i) in[got++] = uint8_t(v);
          } else {
            // A literal packet that runs past the row: its
            // tail is read and dropped.
            for (int i = 0; i <= h; ++i) {
              const int v = getc(r->file);
              if (v == EOF) {
                got = row_bytes + 1;
                break;
              }
              if (got < row_bytes) in[got++] = uint8_t(v);
            }
            if (got > row_bytes) break;
          }
        }
        if (got != row_bytes) {
          st |= CV_STATUS_FAILED;
          break;
        }
      }
      for (uint32_t i = 0; i < r->width; ++i) {
        const int64_t x = int64_t(r->x0) + int64_t(i) * r->dx;
        memcpy(out + 3 * x, in + 3 * size_t(i), 3);
      }
      st |= sink->row(sink->context, y, out);
      y += r->dy;
      ++done;
    }
  }
  fd_free(in);
  fd_free(out);
  if (st == CV_STATUS_OK && done < r->height) st |= CV_STATUS_FAILED;
  return st;
}

void tf_read_release(TfReader *r) {
  reset_fields(r);
  r->accepted = false;
}
