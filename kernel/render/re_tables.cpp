/* re_tables.cpp: the real-time renderer's per-mode configuration: which
 * painters the entries hand out, the 256-level lookup rows of every
 * colour, the ordered-dither table, and the tables the fills work in.
 *
 * | mode | flat painter | shaded painter | lit entries | rows   |
 * | 0    | index fill   | mean           | defaults    | index  |
 * | 1    | dither fill  | mean           | defaults    | dither |
 * | 2    | index fill   | mean           | lit         | index  |
 * | 3    | dither fill  | mean           | lit         | dither |
 * | 4    | constant     | shaded fill    | defaults    | dither |
 * | 5    | constant     | shaded fill    | lit         | dither |
 *
 * "mean" draws a shaded request flat with the mean of its intensities,
 * "constant" a flat request shaded with its intensity at every vertex. The
 * span table has one entry per frame-buffer row (it is indexed by row). */
#include "re_vars.h"

#include "core/mm_alloc.h"

#include <string.h>

/* Level k of a block has k ones, added in the order (0,0), (2,2), (0,2),
 * (2,0), (1,1), (3,3), (1,3); level 8 repeats level 7; then (3,1), (0,1),
 * (2,3), (0,3), (2,1), (1,0), (3,2): level 15 has 14, (3,0) is never set. */
const CtNat8 re_dither[16][4][4] = {
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, /* 0 */
    {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, /* 1 */
    {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}, /* 2 */
    {{1, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}, /* 3 */
    {{1, 0, 1, 0}, {0, 0, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}}, /* 4 */
    {{1, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}}, /* 5 */
    {{1, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 1}}, /* 6 */
    {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 0, 0, 1}}, /* 7 */
    {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 0, 0, 1}}, /* 8 */
    {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}}, /* 9 */
    {{1, 1, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}}, /* 10 */
    {{1, 1, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 0, 1}}, /* 11 */
    {{1, 1, 1, 1}, {0, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 0, 1}}, /* 12 */
    {{1, 1, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}}, /* 13 */
    {{1, 1, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}}, /* 14 */
    {{1, 1, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}}, /* 15 */
};

namespace {

#define RE_FN(f) reinterpret_cast<CtFunction>(&(f))

bool dithered(CtInt32 mode) { return mode != 0 && mode != 2; }
bool lit(CtInt32 mode) { return mode == 2 || mode == 3 || mode == 5; }

void release_tables(void) {
  ReState *s = re_state;
  mm_free(s->rows);
  mm_free(s->spans);
  mm_free(s->steps);
  mm_free(s->flat_intensities);
  s->rows = nullptr;
  s->spans = nullptr;
  s->steps = nullptr;
  s->flat_intensities = nullptr;
  s->span_rows = s->step_capacity = 0;
}

CtNat32 repeated(CtInt32 index) {
  const CtNat32 b = CtNat32(index) & 0xffu;
  return b | b << 8 | b << 16 | b << 24;
}

void index_rows(const ReColour &c, CtNat32 *row) {
  for (CtInt32 j = 0; j < 256; j++) {
    CtInt32 index;
    if (c.kind == CV_RT_RAMP)
      index = re_level_index(c, (128 + j * (c.levels - 1)) / 255);
    else
      index = re_state->indices[c.first];
    row[j] = repeated(index);
  }
}

/* Byte 0: the dither level in the high nibble; byte 1 the lower index,
 * byte 2 the upper. */
void dither_rows(const ReColour &c, CtNat32 *row) {
  if (c.kind == CV_RT_FIXED) {
    const CtNat32 index = CtNat32(re_state->indices[c.first]) & 0xffu;
    for (CtInt32 j = 0; j < 256; j++) row[j] = index << 8 | index << 16;
    return;
  }
  const CtInt32 l = c.kind == CV_RT_THREE ? 3 : c.levels;
  const float w = 255.0f / float(l - 1);
  for (CtInt32 j = 0; j < 256; j++) {
    const CtInt32 m = j * (l - 1) / 255;
    const float fraction = (float(j) - w * float(m)) / w;
    const CtNat32 level = CtNat32(fraction * 15 + 0.5f) & 0xfu;
    const CtInt32 lower = re_level_index(c, m);
    const CtInt32 upper = re_level_index(c, m + 1 < l ? m + 1 : l - 1);
    row[j] = level << 4 | (CtNat32(lower) & 0xffu) << 8 | (CtNat32(upper) & 0xffu) << 16;
  }
}

} // namespace

CtInt32 re_level_index(const ReColour &c, CtInt32 k) {
  const ReState *s = re_state;
  const CtInt32 l = c.kind == CV_RT_THREE ? 3 : c.levels;
  if (k <= 0) return s->black;
  if (k >= l - 1) return s->white;
  return s->indices[c.first + k - 1];
}

CtStatus re_configure_mode(void) {
  ReState *s = re_state;
  if (s->mode_release) s->mode_release();
  const CtInt32 mode = s->mode;
  s->rows = static_cast<CtNat32 *>(mm_alloc(sizeof(CtNat32) * 256 * size_t(s->colour_count)));
  s->span_rows = s->last_row + 1;
  s->spans = static_cast<ReSpan *>(mm_alloc(sizeof(ReSpan) * size_t(s->span_rows)));
  if (mode >= 4) {
    s->step_capacity = s->last_column + 2;
    s->steps = static_cast<CtInt32 *>(mm_alloc(sizeof(CtInt32) * size_t(s->step_capacity)));
    s->flat_intensities = static_cast<CtInt32 *>(mm_alloc(sizeof(CtInt32) * RE_INTENSITY_BUFFER));
  }
  s->mode_release = &release_tables;
  if (!s->rows || !s->spans || (mode >= 4 && (!s->steps || !s->flat_intensities))) {
    release_tables();
    s->mode_release = nullptr;
    return CV_STATUS_FAILED_MEMORY;
  }
  for (CtInt32 i = 0; i < s->colour_count; i++) {
    if (dithered(mode))
      dither_rows(s->colours[i], s->rows + 256 * i);
    else
      index_rows(s->colours[i], s->rows + 256 * i);
  }
  ReEntry *e = s->entries;
  if (mode >= 4) {
    e[RE_FLAT].function = RE_FN(re_flat_as_shaded);
    e[RE_SHADED].function = RE_FN(re_shaded_fill);
  } else {
    e[RE_FLAT].function = dithered(mode) ? RE_FN(re_dither_fill) : RE_FN(re_index_fill);
    e[RE_SHADED].function = RE_FN(re_shaded_as_flat);
  }
  if (lit(mode)) {
    e[RE_LIT_FLAT].function = RE_FN(re_lit_flat);
    e[RE_LIT_SHADED].function = RE_FN(re_lit_shaded);
  }
  return 0;
}
