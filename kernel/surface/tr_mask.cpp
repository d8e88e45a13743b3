/* tr_mask.cpp - the tree-mask colour shader "treemask": the colour of a
 * mask texture at (s, t), dimmed by a per-instance brightness, and fully
 * transparent where the mask is black.
 *
 * The brightness is the next value of the kernel's table of pre-drawn
 * random numbers, lifted into [0.7, 1) so that no tree is darker than 70%;
 * the generator is left as it was. A texel counts as black when each
 * channel is below 1/255. */
#include <string.h>

#include "core/ss_rand.h"
#include "shading/si_compiled.h"
#include "shading/si_internal.h"

namespace {

typedef struct TrMask {
  SiInstanceHead head;
  char *file_name;
  /* Derived by the prepare step. */
  CtFloat threshold, scale, brightness;
  /* Holder rule: the kernel's own. */
  CtTexture texture;
  CtColour *Co, *To;
  CtFloat *s, *t;
} TrMask;

const SiParam tr_mask_params[] = {SI_PARAM_STRING_OF(TrMask, file_name, "file name")};
const SiGlobalUse tr_mask_globals[] = {SI_GLOBAL_OF(TrMask, Co, "Co"),
                                       SI_GLOBAL_OF(TrMask, To, "To"), SI_GLOBAL_OF(TrMask, s, "s"),
                                       SI_GLOBAL_OF(TrMask, t, "t")};

CtFloat float_of_bits(CtNat32 bits) {
  CtFloat f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

void tr_mask_forget(void *data) { ((TrMask *)data)->texture = nullptr; }

void tr_mask_release(void *data) {
  TrMask *d = (TrMask *)data;
  if (d->texture) CvTextureDestroy(d->texture);
  d->texture = nullptr;
}

void tr_mask_prepare(void *data) {
  TrMask *d = (TrMask *)data;
  d->threshold = float_of_bits(0x3b807fedu); /* 0.0039215 */
  d->scale = float_of_bits(0x437f0124u);     /* 255.00446 */
  ss_rand_push();
  ss_rand_seed(1);
  CtFloat b = ss_rand_table_next();
  ss_rand_pop();
  d->brightness = b < 0.7f ? b * 0.3f + 0.7f : b;
  tr_mask_release(data);
  d->texture = d->file_name && d->file_name[0] ? CvTextureRead(d->file_name, 3) : nullptr;
}

void sample(const TrMask *d, CtFloat m[3]) {
  m[0] = m[1] = m[2] = 0;
  si_texture_lookup(m, 3, d->texture);
}

void tr_mask_shade(void *data) {
  TrMask *d = (TrMask *)data;
  CtFloat m[3];
  sample(d, m);
  *d->Co = {m[0] * d->brightness, m[1] * d->brightness, m[2] * d->brightness};
}

void tr_mask_shade_transparent(void *data) {
  TrMask *d = (TrMask *)data;
  CtFloat m[3];
  sample(d, m);
  const bool black = m[0] < d->threshold && m[1] < d->threshold && m[2] < d->threshold;
  const CtFloat to = black ? 1 - m[1] * d->scale : 0;
  *d->To = {to, to, to};
  *d->Co = {m[0] * d->brightness, m[1] * d->brightness, m[2] * d->brightness};
}

const SiCompiledShader tr_mask = {"cvh_treemask_colour",
                                  "treemask",
                                  CV_SHADER_CLASS_COLOUR,
                                  sizeof(TrMask),
                                  SI_TABLE(tr_mask_params),
                                  SI_TABLE(tr_mask_globals),
                                  CV_FALSE,
                                  tr_mask_shade,
                                  tr_mask_shade_transparent,
                                  tr_mask_prepare,
                                  tr_mask_forget,
                                  tr_mask_release};

} // namespace

SI_COMPILED_SHADER(cvh_treemask_colour, tr_mask)
