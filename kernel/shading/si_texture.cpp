/* si_texture.cpp - building textures: a square power-of-two copy of the
 * source in three bytes per texel, resampled in place when the source is
 * not square, with box-filtered reduced levels; reference counts and the
 * image-texture cache keyed by file name.
 *
 * Resampling runs in 10-bit fixed point from the last output row up, so
 * that every source row is read before an output row overwrites it; a
 * two-row window keeps copies of the rows being blended. Reduced levels
 * are each filtered from the base, not from the level above. */
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_handle.h"
#include "core/ss_diagn.h"
#include "si_internal.h"
#include "si_msgs.h"
#include "interp/ss_journ.h"
#include "core/ss_flist.h"

CtStatus si_textures_init(void) {
  SiState *s = si_state;
  s->texture_pool = CvFreeListCreate(CV_POOL_TEXTURE, sizeof(SiTexture));
  s->image_textures = nullptr;
  s->bump_textures = nullptr;
  s->build_source = nullptr;
  return s->texture_pool ? 0 : CV_STATUS_WARNING_MEMORY;
}

static void si_texture_free(SiTexture *t, CtBoolean free_texels) {
  mm_free(t->level[0] != t->texels ? t->level[0] : nullptr);
  if (free_texels) mm_free(t->texels);
  mm_free(t->name);
  ss_flist_deallocate_own(si_state->texture_pool, t);
}

/* Whatever is still cached when the module stops is freed with its texels,
 * whatever its reference count: the kernel may be opened and closed many
 * times in one process. */
void si_textures_term(void) {
  SiState *s = si_state;
  SiTexture *lists[2] = {s->image_textures, s->bump_textures};
  for (SiTexture *t : lists)
    while (t) {
      SiTexture *next = t->next;
      if (s->texture_pool) si_texture_free(t, CV_TRUE);
      t = next;
    }
  s->image_textures = nullptr;
  s->bump_textures = nullptr;
  if (s->texture_pool) CvFreeListDestroy(s->texture_pool);
  s->texture_pool = nullptr;
}

/* ---- default fetches ------------------------------------------------------ */

static void si_fetch_bgrx(CtNat8 *texel, const void *source, CtNat32 x, CtNat32 y, CtInt32 stride) {
  const CtNat8 *p = (const CtNat8 *)source + (size_t)y * stride + (size_t)x * 4;
  texel[0] = p[2];
  texel[1] = p[1];
  texel[2] = p[0];
}

static void si_fetch_rgb(CtNat8 *texel, const void *source, CtNat32 x, CtNat32 y, CtInt32 stride) {
  const CtNat8 *p = (const CtNat8 *)source + (size_t)y * stride + (size_t)x * 3;
  texel[0] = p[0];
  texel[1] = p[1];
  texel[2] = p[2];
}

/* A grey byte fills all three texel bytes. */
static void si_fetch_grey(CtNat8 *texel, const void *source, CtNat32 x, CtNat32 y, CtInt32 stride) {
  const CtNat8 *p = (const CtNat8 *)source + (size_t)y * stride + x;
  texel[0] = texel[1] = texel[2] = p[0];
}

/* ---- resampling ------------------------------------------------------------ */

/* Fills the size x size square from the width x height texels at its
 * top-left corner. window holds two rows of width texels. */
static void si_texture_resample(SiTexture *t, CtNat8 *window) {
  const CtNat32 size = t->size, w = t->width, h = t->height;
  const size_t row_bytes = (size_t)size * 3;
  CtNat8 *rows[2] = {window, window + (size_t)w * 3}; /* rows j and j + 1 */
  const CtInt32 xstep = (CtInt32)((CtDouble)(w - 1) / (CtDouble)(size - 1) * 1024.0);
  const CtInt32 ystep = (CtInt32)((CtDouble)(h - 1) / (CtDouble)(size - 1) * 1024.0);
  CtInt32 window_j = -1;
  for (CtInt32 r = (CtInt32)size - 1; r >= 0; r--) {
    CtInt32 y = (CtInt32)(h - 1) * 1024 - ((CtInt32)size - 1 - r) * ystep;
    CtInt32 j = y / 1024, fy = y % 1024;
    if (j != window_j) {
      if (j + 1 == window_j) {
        CtNat8 *old = rows[1];
        rows[1] = rows[0]; /* the older copy becomes row j + 1 */
        rows[0] = old;
      } else if ((CtNat32)(j + 1) < h) {
        memcpy(rows[1], t->texels + (size_t)(j + 1) * row_bytes, (size_t)w * 3);
      } else {
        memset(rows[1], 0, (size_t)w * 3); /* below the last row: black */
      }
      memcpy(rows[0], t->texels + (size_t)j * row_bytes, (size_t)w * 3);
      window_j = j;
    }
    CtNat8 *out = t->texels + (size_t)r * row_bytes;
    for (CtNat32 c = 0; c < size; c++) {
      CtInt32 x = (CtInt32)c * xstep;
      CtInt32 i = x / 1024, fx = x % 1024;
      for (int k = 0; k < 3; k++) {
        CtInt64 a = rows[0][(size_t)i * 3 + k], b = rows[1][(size_t)i * 3 + k];
        CtInt64 left = (a * 1024 * (1024 - fy)) / 1024 + (b * 1024 * fy) / 1024;
        CtInt64 right = 0;
        if ((CtNat32)(i + 1) < w) {
          CtInt64 a1 = rows[0][(size_t)(i + 1) * 3 + k], b1 = rows[1][(size_t)(i + 1) * 3 + k];
          right = (a1 * 1024 * (1024 - fy)) / 1024 + (b1 * 1024 * fy) / 1024;
        }
        out[(size_t)c * 3 + k] = (CtNat8)(((right * fx) / 1024 + (left * (1024 - fx)) / 1024) / 1024);
      }
    }
  }
}

/* ---- reduced levels --------------------------------------------------------- */

static CtStatus si_texture_levels(SiTexture *t) {
  const CtInt32 n = t->n;
  const CtInt32 border = t->bordered ? 2 : 0;
  size_t bytes = 0;
  for (CtInt32 i = 0; i < n; i++) {
    size_t side = ((size_t)1 << i) + border;
    bytes += side * side * 3;
  }
  t->level_bytes = bytes;
  CtNat8 *block = nullptr;
  if (bytes > 0) {
    block = (CtNat8 *)mm_alloc(bytes);
    if (!block) return CV_STATUS_WARNING_MEMORY;
    memset(block, 0, bytes);
  }
  CtNat8 *p = block;
  for (CtInt32 i = 0; i < n; i++) {
    size_t side = ((size_t)1 << i) + border;
    t->level[i] = p;
    p += side * side * 3;
  }
  t->level[n] = t->texels;
  for (CtInt32 i = n - 1; i >= 0; i--) {
    const CtNat32 m = 1u << i, block_side = 1u << (n - i), shift = 2u * (CtNat32)(n - i);
    const size_t stride = ((size_t)m + border) * 3;
    CtNat8 *base = t->level[i] + (t->bordered ? stride + 3 : 0);
    for (CtNat32 y = 0; y < m; y++)
      for (CtNat32 x = 0; x < m; x++) {
        CtNat32 sum[3] = {0, 0, 0};
        for (CtNat32 by = 0; by < block_side; by++) {
          const CtNat8 *row = t->texels + ((size_t)y * block_side + by) * t->row_bytes +
                              (size_t)x * block_side * 3;
          for (CtNat32 bx = 0; bx < block_side; bx++)
            for (int k = 0; k < 3; k++) sum[k] += row[bx * 3 + k];
        }
        for (int k = 0; k < 3; k++) base[y * stride + x * 3 + k] = (CtNat8)(sum[k] >> shift);
      }
  }
  return 0;
}

/* ---- building ------------------------------------------------------------------ */

CtTexture si_texture_build(CtInt32 bordered, CtInt32, const void *source, CtInt32 pixel_type,
                           CtNat32 width, CtNat32 height, CtInt32 stride, SiTexelFetch fetch) {
  SiState *s = si_state;
  if (!s || !s->texture_pool) return nullptr;
  if (width == 0 || height == 0) return nullptr;
  if (pixel_type != 1 && pixel_type != 3 && pixel_type != 4) return nullptr;
  /* Every texture copies its source: the builder's own fetches need its
   * pixels, a caller's fetch may find its texels elsewhere. */
  if (!source && !fetch) return nullptr;
  /* The builder's own fetches read width pixels of the type from each row:
   * shorter rows would be read past their end. */
  const CtInt32 pixel_bytes = pixel_type == 4 ? 4 : pixel_type == 3 ? 3 : 1;
  if (!fetch && (stride < 0 || (stride > 0 && (CtInt64)stride < (CtInt64)width * pixel_bytes)))
    return nullptr;
  CtNat32 largest = width > height ? width : height;
  if (largest > SI_TEXTURE_MAX) return nullptr;
  CtNat32 size = 1;
  CtInt32 n = 0;
  while (size < largest) {
    size <<= 1;
    n++;
  }
  SiTexture *t = (SiTexture *)ss_flist_allocate_own(s->texture_pool);
  if (!t) return nullptr;
  memset(t, 0, sizeof *t);
  t->references = 1;
  t->bordered = bordered ? 1 : 0;
  t->components = 3;
  t->width = width;
  t->height = height;
  t->size = size;
  t->fsize = (CtFloat)size;
  t->n = n;
  t->smallest_width = t->smallest_height = 1;
  t->row_bytes = (CtInt32)size * 3;
  const size_t texel_bytes = (size_t)size * size * 3;
  t->texels = (CtNat8 *)mm_alloc(texel_bytes);
  CtNat8 *window = nullptr;
  if (t->texels && (width != size || height != size)) window = (CtNat8 *)mm_alloc((size_t)width * 6);
  if (!t->texels || ((width != size || height != size) && !window)) {
    mm_free(t->texels);
    ss_flist_deallocate_own(s->texture_pool, t);
    return nullptr;
  }
  memset(t->texels, 0, texel_bytes);
  if (!fetch)
    fetch = pixel_type == 4 ? si_fetch_bgrx : pixel_type == 3 ? si_fetch_rgb : si_fetch_grey;
  if (stride == 0) stride = (CtInt32)size * 3;
  s->build_source = source;
  for (CtNat32 y = 0; y < height; y++)
    for (CtNat32 x = 0; x < width; x++)
      fetch(t->texels + (size_t)y * t->row_bytes + (size_t)x * 3, source, x, y, stride);
  s->build_source = nullptr;
  if (window) {
    si_texture_resample(t, window);
    mm_free(window);
  }
  if (si_texture_levels(t) != 0) {
    mm_free(t->texels);
    ss_flist_deallocate_own(s->texture_pool, t);
    return nullptr;
  }
  return t;
}

CtTexture si_texture_build_face(CtInt32 copy, const void *source, CtInt32 pixel_type, CtNat32 width,
                                CtNat32 height, SiTexelFetch fetch) {
  return si_texture_build(1, copy, source, pixel_type, width, height, 0, fetch);
}

CtStatus si_texture_release(CtTexture t, CtBoolean free_texels) {
  if (!t || !si_state) return 0;
  if (--t->references > 0) return 0;
  si_texture_free(t, free_texels);
  return 0;
}

/* ---- the image-texture cache -------------------------------------------------- */

static void si_texture_link(SiTexture **head, SiTexture *t) {
  t->prev = nullptr;
  t->next = *head;
  if (*head) (*head)->prev = t;
  *head = t;
}

/* Unlinks the texture from whichever cache holds it: a texture handed to
 * the other cache's release must not stay behind as that list's head. */
static void si_texture_unlink(SiTexture *t) {
  if (t->prev) t->prev->next = t->next;
  else if (si_state->image_textures == t) si_state->image_textures = t->next;
  else if (si_state->bump_textures == t) si_state->bump_textures = t->next;
  if (t->next) t->next->prev = t->prev;
  t->prev = t->next = nullptr;
}

static void si_diag_name(CtStatus status, CtInt32 number, CtString name) {
  si_diag_begin(status, number);
  ss_diag_arg_string(name);
  ss_diag_post();
}

SS_JOURNALLED(CtTexture, CvTextureCreate, (CtImage image, CtNat32 pixel_type), image, pixel_type) {
  if (ss_handle_check_foreign(image, SS_KIND_IMAGE, "CvTextureCreate")) return nullptr;
  if (!si_state || !image) return nullptr;
  si_diag(CV_SEVERITY_INFORMATION, SI_MSG_TEXTURE_BUILDING);
  CtTexture t = si_texture_build(0, 0, image->pixels, (CtInt32)pixel_type, image->width,
                                 image->height, image->stride, nullptr);
  if (t) {
    si_diag(CV_SEVERITY_INFORMATION, SI_MSG_TEXTURE_BUILT);
    si_texture_link(&si_state->image_textures, t);
  } else {
    si_diag(CV_STATUS_WARNING_MEMORY, SI_MSG_TEXTURE_NO_MEMORY);
  }
  return t;
}

/* Journalled as one call: the image it reads has no name in a replay,
 * which reads the file again. */
SS_JOURNALLED(CtTexture, CvTextureRead, (CtString file_name, CtNat32 pixel_type), file_name,
              pixel_type) {
  if (!si_state || !file_name || !file_name[0]) return nullptr;
  for (SiTexture *t = si_state->image_textures; t; t = t->next)
    if (t->name && strcmp(t->name, file_name) == 0) {
      t->references++;
      return t;
    }
  si_diag_name(CV_SEVERITY_INFORMATION, SI_MSG_TEXTURE_READING, file_name);
  CtImage image = CvImageRead(file_name);
  if (!image) {
    si_diag_name(CV_SEVERITY_WARNING, SI_MSG_TEXTURE_NO_IMAGE, file_name);
    return nullptr;
  }
  si_diag_name(CV_SEVERITY_INFORMATION, SI_MSG_TEXTURE_READ, file_name);
  CtTexture t = CvTextureCreate(image, pixel_type);
  if (t) {
    size_t length = strlen(file_name) + 1;
    t->name = (char *)mm_alloc(length);
    if (t->name) memcpy(t->name, file_name, length);
  }
  CvImageDestroy(image);
  return t;
}

CtStatus CvTextureDestroy(CtTexture t) {
  if (!t) return 0;
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (CtStatus s = ss_handle_may_destroy(t, SS_KIND_TEXTURE, "CvTextureDestroy")) return s;
  if (t->references == 1) si_texture_unlink(t);
  return si_texture_release(t, CV_TRUE);
}

/* ---- bump textures -------------------------------------------------------------- */

/* Turns the image's pixels into gradients of their luminance, in place:
 * red the step to the right, green the step down, both around 128. */
static CtInt32 si_half_floor(CtInt32 d) { return d >= 0 ? d / 2 : -((-d + 1) / 2); }

static void si_bump_gradients(CtImage image) {
  const CtNat32 w = image->width, h = image->height;
  CtNat8 *px = image->pixels;
  const CtInt32 stride = image->stride;
  /* Luminances of the first row (kept before that row is overwritten), of
   * the current row and of the next row. */
  CtInt32 *lum = (CtInt32 *)mm_alloc((size_t)w * 3 * sizeof(CtInt32));
  if (!lum) return;
  CtInt32 *first = lum, *cur = lum + w, *next = lum + 2 * (size_t)w;
  auto luminance = [&](CtInt32 *out, const CtNat8 *row) {
    for (CtNat32 x = 0; x < w; x++) out[x] = ((CtInt32)row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2]) / 3;
  };
  luminance(first, px);
  for (CtNat32 y = 0; y < h; y++) {
    CtNat8 *row = px + (size_t)y * stride;
    luminance(cur, row);
    if (y + 1 < h) luminance(next, px + (size_t)(y + 1) * stride);
    const CtInt32 *below = y + 1 < h ? next : first;
    for (CtNat32 x = 0; x < w; x++) {
      CtNat32 x1 = x + 1 < w ? x + 1 : 0;
      row[x * 3] = (CtNat8)(128 + si_half_floor(cur[x1] - cur[x]));
      row[x * 3 + 1] = (CtNat8)(128 + si_half_floor(below[x] - cur[x]));
      row[x * 3 + 2] = 0;
    }
  }
  mm_free(lum);
}

CtTexture si_bump_texture_read(CtString file_name) {
  if (!si_state || !file_name || !file_name[0]) return nullptr;
  for (SiTexture *t = si_state->bump_textures; t; t = t->next)
    if (t->name && strcmp(t->name, file_name) == 0) {
      t->references++;
      return t;
    }
  si_diag_name(CV_SEVERITY_INFORMATION, SI_MSG_BUMP_READING, file_name);
  CtImage image = CvImageRead(file_name);
  if (!image) {
    si_diag_name(CV_SEVERITY_WARNING, SI_MSG_BUMP_NO_IMAGE, file_name);
    return nullptr;
  }
  si_diag_name(CV_SEVERITY_INFORMATION, SI_MSG_BUMP_READ, file_name);
  si_diag(CV_SEVERITY_INFORMATION, SI_MSG_BUMP_BUILDING);
  si_bump_gradients(image);
  CtTexture t = si_texture_build(0, 0, image->pixels, 3, image->width, image->height,
                                 image->stride, nullptr);
  if (t) {
    si_diag(CV_SEVERITY_INFORMATION, SI_MSG_BUMP_BUILT);
    size_t length = strlen(file_name) + 1;
    t->name = (char *)mm_alloc(length);
    if (t->name) memcpy(t->name, file_name, length);
    si_texture_link(&si_state->bump_textures, t);
  } else {
    si_diag(CV_STATUS_WARNING_MEMORY, SI_MSG_BUMP_NO_MEMORY);
  }
  CvImageDestroy(image);
  return t;
}

CtStatus si_bump_texture_release(CtTexture t) {
  if (!t || !si_state) return 0;
  if (t->references == 1) si_texture_unlink(t);
  return si_texture_release(t, CV_TRUE);
}
