// ci_cvi_read.cpp: the CVI reader. The probe looks for a size record
// followed by drawing or image data; the replay hands colours, clears,
// lines and image blocks to a sink and skips every other record by its
// layout.
//
// Image-block runs are laid pixel by pixel into the block's row: a run
// that crosses the row's end continues on the next row, blocks must lie
// inside the picture, and rows past the picture's bottom are refused. A
// file that ends inside a record is refused as truncated.
//
// The work a file can ask for is bounded by its pixels and its length: a
// clear with no drawing and no background change since the previous one
// costs nothing, and once clears, lines and block rows have together
// cost more than CI_WORK_PER_PIXEL times a clear of the picture plus
// CI_WORK_PER_BYTE pixels per byte of the file, or more than
// CI_WORK_FREE plus CI_WORK_PER_FILE_BYTE pixels per byte of the file in
// all, the file is refused as damaged. The probe refuses a picture of more
// pixels than that same bound, before anything is allocated for it. A clear and a block row fill memory in order and
// cost a unit a pixel; a line costs a unit a pixel plus
// CI_WORK_PER_LINE_ROW for every row it crosses, since each row it steps
// to lies a whole stride of the picture away: a steep line over a wide
// picture costs some thirty times a cleared pixel for each of its own. Files the writer makes touch each pixel at most
// twice, and even a drawing of nothing but a clear carries a header of
// over a hundred bytes, so the second bound lets their pictures through;
// it stops a file of a few bytes from painting a picture of hundreds of
// millions of pixels, which costs seconds.
#include "ci_cvi.h"

#include <algorithm>
#include <cstring>

namespace {

enum Step { S_OK, S_EOF, S_BAD };

constexpr uint64_t CI_WORK_PER_PIXEL = 2;
constexpr uint64_t CI_WORK_PER_BYTE = 256;
constexpr uint64_t CI_WORK_PER_FILE_BYTE = uint64_t(1) << 15;
constexpr uint64_t CI_WORK_FREE = uint64_t(1) << 22;
constexpr uint64_t CI_WORK_PER_LINE_ROW = 40;

// Pixels the replay may still touch, and whether the picture holds
// nothing drawn since the last clear with the current background.
struct Work {
  uint64_t left;
  bool cleared;

  // Takes `pixels` from the budget; false once it is spent.
  bool take(uint64_t pixels) {
    cleared = false;
    if (pixels > left) return false;
    left -= pixels;
    return true;
  }
};

Step skip(FILE *f, int64_t bytes) {
  if (bytes <= 0) return S_OK;
  // Skipping by reading keeps end-of-file detection exact on any stream.
  uint8_t buf[256];
  while (bytes > 0) {
    const size_t n = bytes > 256 ? 256 : size_t(bytes);
    if (fd_read(f, buf, n)) return S_BAD;
    bytes -= int64_t(n);
  }
  return S_OK;
}

bool read_int(FILE *f, int32_t *v) {
  uint8_t b[4];
  if (fd_read(f, b, 4)) return false;
  *v = int32_t(fd_get32be(b));
  return true;
}

// Skips the payload of a record the caller does not interpret.
Step skip_payload(FILE *f, int tag) {
  int32_t n;
  switch (tag) {
  case 0:
  case 1:
  case 2:
  case 3:
  case 4: return skip(f, 8);
  case 5:
  case 8:
  case 18:
  case 28: return S_OK;
  case 6:
  case 7: return skip(f, 3);
  case 9: return skip(f, 11);
  case 10: return skip(f, 19);
  case 11:
  case 12: return skip(f, 16);
  case 13:
  case 14:
  case 15:
    if (!read_int(f, &n) || n < 0) return S_BAD;
    return skip(f, int64_t(n) * 8);
  case 16:
    if (!read_int(f, &n) || n < 0) return S_BAD;
    return skip(f, int64_t(n) * 11);
  case 17: {
    if (skip(f, 12) != S_OK) return S_BAD;
    for (;;) {
      uint8_t run[4];
      if (fd_read(f, run, 4)) return S_BAD;
      if (run[0] == 0) return S_OK;
    }
  }
  case 19: return skip(f, 4);
  case 20:
    for (;;) {
      const int c = getc(f);
      if (c == EOF) return S_BAD;
      if (c == '\n') return S_OK;
    }
  case 21:
  case 22:
  case 23:
  case 25:
  case 26:
  case 27:
  case 24: {
    const int len = getc(f);
    if (len == EOF) return S_BAD;
    return skip(f, len + (tag == 24 ? 4 : 0));
  }
  default: return S_BAD;
  }
}

struct Block {
  uint8_t *row = nullptr;
  int32_t row_width = 0;
};

uint32_t replay_block(FILE *f, uint32_t width, uint32_t height, const CiReplay *rp, Block *b,
                      Work *work) {
  int32_t x, y, w;
  if (!read_int(f, &x) || !read_int(f, &y) || !read_int(f, &w)) return CV_STATUS_FAILED;
  if (x < 0 || y < 0 || w <= 0 || int64_t(x) + w > int64_t(width) || int64_t(y) >= int64_t(height))
    return CV_STATUS_FAILED;
  if (w != b->row_width) {
    fd_free(b->row);
    b->row = static_cast<uint8_t *>(fd_alloc(3 * size_t(w) + 3));
    b->row_width = b->row ? w : 0;
    if (!b->row) return CV_STATUS_WARNING_MEMORY;
  }
  uint32_t st = rp->image_end(rp->context);
  st |= rp->image_begin(rp->context, x, x + w - 1, y, int32_t(height) - 1);
  int32_t at = 0;
  while (st == CV_STATUS_OK) {
    uint8_t run[4];
    if (fd_read(f, run, 4)) {
      st |= CV_STATUS_FAILED;
      break;
    }
    if (run[0] == 0) break;
    for (int i = 0; i < run[0]; ++i) {
      if (y >= int32_t(height)) {
        st |= CV_STATUS_FAILED;
        break;
      }
      memcpy(b->row + 3 * size_t(at), run + 1, 3);
      if (++at == w) {
        if (!work->take(uint64_t(w))) {
          st |= CV_STATUS_FAILED;
          break;
        }
        st |= rp->row(rp->context, y, b->row);
        ++y;
        at = 0;
      }
    }
  }
  st |= rp->image_end(rp->context);
  st |= rp->image_begin(rp->context, 0, int32_t(width) - 1, 0, int32_t(height) - 1);
  return st;
}

// The work of a line from (p[0], p[1]) to (p[2], p[3]) once clipped to
// the picture: its pixels, and the rows it steps through.
uint64_t line_cost(const int32_t *p, uint32_t width, uint32_t height) {
  const int64_t dx = int64_t(p[2]) - p[0], dy = int64_t(p[3]) - p[1];
  const uint64_t adx = uint64_t(dx < 0 ? -dx : dx), ady = uint64_t(dy < 0 ? -dy : dy);
  const uint64_t steps = std::min<uint64_t>(std::max(adx, ady) + 1, uint64_t(width) + height);
  const uint64_t rows = std::min<uint64_t>(ady + 1, height);
  return steps + CI_WORK_PER_LINE_ROW * rows;
}

// The most pixels a file of `length` bytes may paint, and have.
uint64_t most_work(int64_t length) {
  return CI_WORK_FREE + CI_WORK_PER_FILE_BYTE * uint64_t(length);
}

} // namespace

uint32_t ci_read_probe(FILE *file, uint32_t *width, uint32_t *height) {
  const int64_t length = file ? fd_file_length(file) : -1;
  if (length < 0 || fd_seek(file, 0, SEEK_SET)) return CV_STATUS_FAILED;
  bool sized = false;
  // A stream longer than its length (a device) is not followed past it.
  while (ftello(file) < length) {
    const int tag = getc(file);
    if (tag == EOF || tag > CI_LAST_TAG) return CV_STATUS_FAILED;
    if (tag == 9 || (tag >= 11 && tag <= 17) || tag == 28)
      return sized ? CV_STATUS_OK : CV_STATUS_FAILED;
    if (tag >= 1 && tag <= 3) {
      int32_t w, h;
      if (!read_int(file, &w) || !read_int(file, &h)) return CV_STATUS_FAILED;
      if (w <= 0 || h <= 0 || !fd_size_acceptable(uint64_t(w), uint64_t(h)) ||
          uint64_t(w) * uint64_t(h) > most_work(length))
        return CV_STATUS_FAILED;
      *width = uint32_t(w);
      *height = uint32_t(h);
      sized = true;
    } else if (skip_payload(file, tag) != S_OK) {
      return CV_STATUS_FAILED;
    }
  }
  return CV_STATUS_FAILED;
}

uint32_t ci_read_replay(FILE *file, uint32_t width, uint32_t height, const CiReplay *rp) {
  const int64_t length = file ? fd_file_length(file) : -1;
  if (length < 0 || fd_seek(file, 0, SEEK_SET)) return CV_STATUS_FAILED;
  const uint64_t pixels = uint64_t(width) * height;
  Work work{
      std::min(CI_WORK_PER_PIXEL * pixels + CI_WORK_PER_BYTE * uint64_t(length), most_work(length)),
      false};
  uint32_t st = rp->image_begin(rp->context, 0, int32_t(width) - 1, 0, int32_t(height) - 1);
  Block block;
  while (st == CV_STATUS_OK) {
    const int tag = getc(file);
    if (tag == EOF) break;
    uint8_t rgb[3];
    int32_t p[4];
    switch (tag) {
    case CI_TAG_FOREGROUND:
    case CI_TAG_BACKGROUND:
      if (fd_read(file, rgb, 3)) {
        st |= CV_STATUS_FAILED;
        break;
      }
      if (tag == CI_TAG_BACKGROUND) work.cleared = false;
      st |= (tag == CI_TAG_FOREGROUND ? rp->foreground : rp->background)(rp->context, rgb);
      break;
    case CI_TAG_CLEAR:
      if (work.cleared) break;
      if (!work.take(pixels)) {
        st |= CV_STATUS_FAILED;
        break;
      }
      st |= rp->clear(rp->context);
      work.cleared = true;
      break;
    case CI_TAG_LINE:
      if (!read_int(file, p) || !read_int(file, p + 1) || !read_int(file, p + 2) ||
          !read_int(file, p + 3)) {
        st |= CV_STATUS_FAILED;
        break;
      }
      if (!work.take(line_cost(p, width, height))) {
        st |= CV_STATUS_FAILED;
        break;
      }
      st |= rp->line(rp->context, p[0], p[1], p[2], p[3]);
      break;
    case CI_TAG_BLOCK: st |= replay_block(file, width, height, rp, &block, &work); break;
    default:
      if (tag > CI_LAST_TAG || skip_payload(file, tag) != S_OK) st |= CV_STATUS_FAILED;
      break;
    }
  }
  fd_free(block.row);
  st |= rp->image_end(rp->context);
  return st;
}
