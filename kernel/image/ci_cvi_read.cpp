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
// The work a file asks for is bounded by its length. A picture of more
// than CI_FREE_PIXELS pixels is taken only from a file whose image blocks
// draw at least a quarter of it (the probe counts their runs before
// anything is allocated): a drawing of lines or clears declares no larger
// picture, so a small file never allocates or clears more than that. A line
// costs a unit a pixel it draws once clipped to the picture (none outside
// it) plus, for every row it steps to, a unit a pixel of the picture's
// width up to CI_WORK_PER_LINE_ROW (a row lies a stride away); a block row
// costs a unit a pixel. A clear costs the picture's pixels; one with
// nothing drawn and no background change since the previous clear costs
// nothing, and clears together may cost no more than CI_FREE_CLEARS
// pictures plus CI_CLEAR_PER_DRAWN times the pixels lines and blocks have
// drawn: a file of clears and short lines is refused as damaged after a
// few clears, while the writer's files (one clear a frame, each frame drawn
// over) read back whole. All of it together may cost no more than
// CI_WORK_PICTURES pictures plus CI_WORK_PER_BYTE units a byte of the file
// (ci_read_budget): a record that would go past that is refused, and the
// file with it, before it is drawn. The pixels lines draw are bounded by
// the file's length alone (CI_FREE_PLOTS, CI_PLOTS_PER_BYTE): a line is
// drawn a pixel at a time, and a wide picture's rows cost little per
// pixel, so that a file of long lines across a 1 048 576 x 16 picture is
// refused after a few million pixels however its budget stands.
//
// The memory a read takes is the picture's (the probe allows no more than
// CI_PIXELS_PER_BYTE pixels a byte of a file beyond CI_FREE_PIXELS).
// Whatever the records draw, a clear or lines across the picture touch
// all of it, so its size is what is bounded, before it is allocated.
#include "ci_cvi.h"
#include "fd_module.h"
#include "id_vars.h"

#include <algorithm>
#include <cstring>

namespace {

enum Step { S_OK, S_EOF, S_BAD };

constexpr uint64_t CI_WORK_PER_LINE_ROW = 40;
constexpr uint64_t CI_FREE_CLEARS = 2;
constexpr uint64_t CI_CLEAR_PER_DRAWN = 4;
// The records the probe reads between two polls of the interrupt.
constexpr uint32_t CI_RECORDS_A_POLL = 4096;

// The work of a replay: its budget, units done, the pixels lines and blocks
// drew, the clears' cost, and whether the picture holds nothing drawn since
// the last clear with the current background.
struct Work {
  uint64_t pixels, budget, plots_budget;
  uint64_t done = 0, drawn = 0, clearing = 0, plots = 0;
  bool cleared = false;

  // A line of `steps` pixels, unless lines would draw more than the file
  // pays for.
  bool plot(uint64_t steps) {
    if (steps > plots_budget - plots) return false;
    plots += steps;
    return true;
  }
  // Draws, unless the units would go past the budget.
  bool draw(uint64_t units, uint64_t drawn_pixels) {
    if (units > budget - done) return false;
    cleared = false;
    done += units;
    drawn += drawn_pixels;
    return true;
  }
  // A clear of the picture; false once clears cost more than the drawing
  // pays for, or than the budget leaves.
  bool clear() {
    if (clearing + pixels > CI_FREE_CLEARS * pixels + CI_CLEAR_PER_DRAWN * drawn) return false;
    if (pixels > budget - done) return false;
    clearing += pixels;
    done += pixels;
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
        if (!work->draw(uint64_t(w), uint64_t(w))) {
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

// The pixels a line from (p[0], p[1]) to (p[2], p[3]) draws once clipped
// to the picture as the image driver clips it (none when it misses the
// picture), and the rows it steps through.
void line_cost(const int32_t *p, uint32_t width, uint32_t height, uint64_t *steps, uint64_t *rows) {
  CtInt32 xa = p[0], ya = p[1], xb = p[2], yb = p[3];
  *steps = *rows = 0;
  if (!id_clip_line(0, CtInt32(width) - 1, 0, CtInt32(height) - 1, &xa, &ya, &xb, &yb)) return;
  const int64_t dx = int64_t(xb) - xa, dy = int64_t(yb) - ya;
  const uint64_t adx = uint64_t(dx < 0 ? -dx : dx), ady = uint64_t(dy < 0 ? -dy : dy);
  *steps = std::max(adx, ady) + 1;
  *rows = ady + 1;
}

// Adds the pixels the runs of an image block record draw (the file stands
// after its tag) to *drawn.
Step count_block(FILE *f, uint64_t *drawn) {
  if (skip(f, 12) != S_OK) return S_BAD;
  for (;;) {
    uint8_t run[4];
    if (fd_read(f, run, 4)) return S_BAD;
    if (run[0] == 0) return S_OK;
    *drawn += run[0];
  }
}

} // namespace

uint32_t ci_read_probe(FILE *file, uint32_t *width, uint32_t *height) {
  const int64_t length = file ? fd_file_length(file) : -1;
  if (length < 0 || fd_seek(file, 0, SEEK_SET)) return CV_STATUS_FAILED;
  bool sized = false, drawing = false;
  uint64_t pixels = 0, drawn = 0;
  // A stream longer than its length (a device) is not followed past it.
  // A long file's records are counted with the interrupt polled now and
  // then.
  for (uint32_t records = 1; ftello(file) < length; ++records) {
    if (records % CI_RECORDS_A_POLL == 0 && fd_read_poll()) return CV_STATUS_INTERRUPTED;
    const int tag = getc(file);
    if (tag == EOF || tag > CI_LAST_TAG) return CV_STATUS_FAILED;
    // A clear draws the whole picture: an empty line drawing is still one.
    if (tag == CI_TAG_CLEAR || tag == 9 || (tag >= 11 && tag <= 17) || tag == 28) {
      if (!sized) return CV_STATUS_FAILED;
      drawing = true;
      // A picture within the free size needs nothing more; a larger one
      // must have a file long enough for its memory and be drawn by image
      // blocks for a quarter of it at least.
      if (pixels > CI_FREE_PIXELS && pixels > CI_PIXELS_PER_BYTE * uint64_t(length))
        return CV_STATUS_FAILED;
      if (pixels <= CI_FREE_PIXELS || 4 * drawn >= pixels) return CV_STATUS_OK;
      if (tag == CI_TAG_BLOCK ? count_block(file, &drawn) != S_OK : skip_payload(file, tag) != S_OK)
        return CV_STATUS_FAILED;
      continue;
    }
    if (tag >= 1 && tag <= 3) {
      int32_t w, h;
      if (!read_int(file, &w) || !read_int(file, &h)) return CV_STATUS_FAILED;
      if (w <= 0 || h <= 0 || !fd_size_acceptable(uint64_t(w), uint64_t(h)))
        return CV_STATUS_FAILED;
      // The first size is the picture's; a later one (another frame's) is
      // checked like it but changes nothing.
      if (!sized) {
        *width = uint32_t(w);
        *height = uint32_t(h);
        pixels = uint64_t(w) * uint64_t(h);
      }
      sized = true;
    } else if (skip_payload(file, tag) != S_OK) {
      return CV_STATUS_FAILED;
    }
  }
  return drawing && (pixels <= CI_FREE_PIXELS || 4 * drawn >= pixels) ? CV_STATUS_OK
                                                                      : CV_STATUS_FAILED;
}

uint64_t ci_read_budget(uint64_t pixels, uint64_t length) {
  return CI_WORK_PICTURES * pixels + CI_WORK_PER_BYTE * length;
}

uint32_t ci_read_replay(FILE *file, uint32_t width, uint32_t height, const CiReplay *rp) {
  const int64_t length = file ? fd_file_length(file) : -1;
  if (length < 0 || fd_seek(file, 0, SEEK_SET)) return CV_STATUS_FAILED;
  const uint64_t pixels = uint64_t(width) * height;
  Work work{pixels, ci_read_budget(pixels, uint64_t(length)),
            CI_FREE_PLOTS + CI_PLOTS_PER_BYTE * uint64_t(length)};
  const uint64_t row_cost = std::min<uint64_t>(width, CI_WORK_PER_LINE_ROW);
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
      if (!work.clear()) {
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
      {
        uint64_t steps, rows;
        line_cost(p, width, height, &steps, &rows);
        if (!work.plot(steps) || !work.draw(steps + row_cost * rows, steps)) {
          st |= CV_STATUS_FAILED;
          break;
        }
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
  if (rp->work) *rp->work = work.done;
  return st;
}
