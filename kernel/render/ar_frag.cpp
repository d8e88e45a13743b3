/* ar_frag.cpp - the fragment list of the current pixel and its resolution.
 *
 * Fragments are kept nearest first. The resolution walks them front to
 * back for each kind of sample (the samples every fragment covers or
 * misses alike): a sample the front fragment misses goes to the ones
 * behind it; one it covers shows its colour, with what lies behind seen
 * through its transmission; where its depth range overlaps the next
 * fragment's, the two either belong to one primitive (the front one wins:
 * a closed surface does not cut itself) or interpenetrate, and then both
 * orders are blended by how far each lies in front of the other. The walk
 * visits each pair of fragments at most once, however many interpenetrate.
 * Colours come back as means over the covered samples, with the coverage
 * alongside. A fragment is shaded when the walk first needs its colour or
 * opacity, so one that only hides behind others is never shaded.
 *
 * Adding a fragment costs about the same however many the pixel holds:
 * the one it may merge with is sought among the fragments whose primitive
 * hashes alike, and one deeper than all the others is appended without a
 * walk (thousands of triangles stacked over a pixel cost linear time). */
#include "ar_frag.h"

#include "ar_masks.h"
#include "ar_vars.h"

#include <cmath>
#include <cstdint>
#include <cstring>

void ar_fragments_clear(void) {
  ArState *s = ar_state;
  s->frag_head = nullptr;
  s->frag_tail = nullptr;
  s->frag_count = 0;
  if (++s->frag_stamp == 0) { /* the stamps wrapped: no slot may look current */
    memset(s->prim_stamps, 0, sizeof s->prim_stamps);
    s->frag_stamp = 1;
  }
}

/* Whether g sorts before f: nearer, or as near and ending nearer. */
static inline bool ar_sorts_before(const ArFragment *g, const ArFragment *f) {
  return g->zmin < f->zmin || (g->zmin == f->zmin && g->zmax < f->zmax);
}

void ar_fragment_insert(ArFragment *f) {
  ArState *s = ar_state;
  ArFragment **at = &s->frag_head;
  ArFragment *first = *at;
  /* Deeper than the last: appended without a walk (fragments stacked
   * front to back would otherwise walk the whole list each). */
  ArFragment *tail = s->frag_tail;
  if (first && tail && !tail->next && ar_sorts_before(tail, f)) {
    at = &tail->next;
  } else {
    if (first && first->zmin == f->zmin && first->zmax == f->zmax) at = &first->next;
    while (*at) {
      ArFragment *g = *at;
      if (!ar_sorts_before(g, f)) break;
      at = &g->next;
    }
  }
  f->next = *at;
  *at = f;
  if (!f->next) s->frag_tail = f;
  s->frag_count++;
}

bool ar_depth_plane(const CtFloat plane[4], CtDouble out[3]) {
  if (plane[2] == 0.0f) return false;
  const ArState *s = ar_state;
  const double width = (double)s->resolution[0], height = (double)s->resolution[1];
  const double k = -2147483647.0 / (double)plane[2];
  out[0] = k * (double)plane[3];
  out[1] = k * (double)plane[0] / width;
  out[2] = k * (double)plane[1] / height;
  /* Depths at the image's corners must be integers (a plane seen almost
   * edge on has depths beyond any). */
  const double bound = std::fabs(out[0]) + std::fabs(out[1]) * width + std::fabs(out[2]) * height;
  return bound < 9.0e18;
}

/* Depth of fragment f's plane at the bottom-left corner of pixel px in row
 * y, in whole depth units. */
static CtInt64 ar_corner_depth(const ArFragment *f, CtInt32 px, CtInt32 y) {
  const CtDouble *d = f->depth_plane;
  return (CtInt64)(d[0] + d[1] * (double)px + d[2] * (double)(y + 1) + 0.5);
}

/* The chain of the pixel's fragments whose primitive hashes to the slot
 * of f's. */
static ArFragment **ar_prim_chain(const ArFragment *f) {
  ArState *s = ar_state;
  uintptr_t h = (uintptr_t)f->prim;
  h ^= h >> 17, h *= 0x9e3779b1u, h ^= h >> 13;
  const CtNat32 slot = (CtNat32)h & (AR_PRIM_SLOTS - 1);
  if (s->prim_stamps[slot] != s->frag_stamp) {
    s->prim_stamps[slot] = s->frag_stamp;
    s->prim_slots[slot] = nullptr;
  }
  return &s->prim_slots[slot];
}

void ar_fragment_add(ArFragment *f, CtInt32 px, CtInt32 y) {
  if (!f->depth_plane) {
    f->corner_depth = AR_NO_CORNER_DEPTH;
    ar_fragment_insert(f);
    return;
  }
  ArState *s = ar_state;
  const CtInt64 zf = f->corner_depth = ar_corner_depth(f, px, y);
  ArFragment **chain = ar_prim_chain(f);
  for (ArFragment **c = chain; *c; c = &(*c)->same_slot) {
    ArFragment *g = *c;
    if (g->corner_depth != zf || g->prim != f->prim || g->gx != f->gx || g->gy != f->gy ||
        g->opaque != f->opaque)
      continue;
    ArFragment **at = &s->frag_head, *before = nullptr;
    while (*at != g) before = *at, at = &(*at)->next;
    *at = g->next;
    if (s->frag_tail == g) s->frag_tail = before;
    s->frag_count--;
    /* The one that covers more stays and is shaded for both: its colour
     * is the nearer to their mean over the samples. */
    ArFragment *keep = ar_mask_count(f->mask) > ar_mask_count(g->mask) ? f : g;
    ArFragment *gone = keep == f ? g : f;
    keep->mask |= gone->mask;
    if (gone->zmin < keep->zmin) keep->zmin = gone->zmin;
    if (gone->zmax > keep->zmax) keep->zmax = gone->zmax;
    if (keep == f) f->same_slot = g->same_slot, *c = f;
    ar_fragment_insert(keep);
    return;
  }
  f->same_slot = *chain;
  *chain = f;
  ar_fragment_insert(f);
}

ArFragment *ar_fragments_prune(void) {
  CtInt32 kept = 0;
  ArFragment *last = nullptr;
  for (ArFragment *f = ar_state->frag_head; f; f = f->next) {
    kept++;
    last = f;
    if (f->opaque && f->full && f->next && f->zmax <= f->next->zmin) {
      f->next = nullptr;
      break;
    }
  }
  ar_state->frag_count = kept;
  ar_state->frag_tail = last;
  return last;
}

/* Shades f when the resolution first reads it. */
static inline void ar_need(ArFragment *f) {
  if (f->needs_shading && ar_state->frag_shade) ar_state->frag_shade(f);
}

CtFloat ar_fragment_transmission(const ArFragment *f) {
  CtFloat t = f->trans.red;
  if (f->trans.green > t) t = f->trans.green;
  if (f->trans.blue > t) t = f->trans.blue;
  return t;
}

static CtColour ar_scale(CtColour c, CtFloat s) { return {c.red * s, c.green * s, c.blue * s}; }

/* f's opacity, shading it first when it still needs it. */
static CtFloat ar_opacity(ArFragment *f) {
  ar_need(f);
  return (1.0f - ar_fragment_transmission(f)) * f->alpha;
}

/* What f lets through of what lies behind it: its transmission, plus
 * 1 - alpha when it is not fully present. */
static CtColour ar_filter(const ArFragment *f) {
  const CtFloat k = f->alpha < 1.0f ? 1.0f - f->alpha : 0.0f;
  return {f->trans.red + k, f->trans.green + k, f->trans.blue + k};
}

static CtColour ar_times(CtColour a, CtColour b) {
  return {a.red * b.red, a.green * b.green, a.blue * b.blue};
}

static void ar_add(CtColour *sum, CtColour a, CtFloat s) {
  sum->red += s * a.red;
  sum->green += s * a.green;
  sum->blue += s * a.blue;
}

/* Share of the pixel that f takes in front where it and n interpenetrate:
 * by how far each lies in front of the other. */
static CtFloat ar_front_share(const ArFragment *f, const ArFragment *n) {
  const CtFloat front = (CtFloat)((double)n->zmax - (double)f->zmin);
  const CtFloat back = (CtFloat)((double)f->zmax - (double)n->zmin);
  return front + back > 0.0f ? front / (front + back) : 0.5f;
}

/* What the samples of one kind show: samples that every fragment covers or
 * misses alike, `sample` one of them. Colour and opacity per sample.
 *
 * The walk keeps, for the next fragment n of the list, the fragments f
 * that are still at the front with n behind them (the fragments between
 * were shown in front of f, or were its own primitive's and hidden by
 * it). Each state (f, n) is reached with a filter (the product of what the
 * fragments shown in front let through) and an opacity weight, summed over
 * every way of reaching it, and either ends or hands on to (n, the one
 * after n) and (f, the one after n). Where f covers the sample:
 * - n covers it too and their depth ranges overlap: one primitive, f
 *   hides n; otherwise they interpenetrate, and with share R of f in front
 *   f shows and n is the front one behind it; with 1 - R n shows and f
 *   stays at the front of what lies behind n;
 * - else f shows, and what lies behind shows through it unless it is
 *   opaque.
 * Where f misses it, n is the front one. So a list of k fragments has at
 * most k (k - 1) / 2 states, each visited once. */
static void ar_resolve_kind(ArFragment *head, CtNat32 sample, CtColour *colour, CtFloat *opacity,
                            bool *covered) {
  *colour = {0, 0, 0};
  *opacity = 0;
  *covered = false;
  head->walk_filter = {1, 1, 1};
  head->walk_opacity = 1;
  head->walk_next = nullptr;
  ArFragment *live = head;
  for (ArFragment *n = head->next; live; n = n ? n->next : nullptr) {
    const bool n_covers = n && (n->mask & sample);
    CtColour n_filter = {0, 0, 0};
    CtFloat n_opacity = 0;
    bool n_reached = false;
    ArFragment *kept = nullptr;
    for (ArFragment *f = live, *following; f; f = following) {
      following = f->walk_next;
      const CtColour w = f->walk_filter;
      const CtFloat a = f->walk_opacity;
      if (!(f->mask & sample)) {
        if (n) {
          ar_add(&n_filter, w, 1.0f);
          n_opacity += a;
          n_reached = true;
        }
        continue;
      }
      *covered = true;
      const CtFloat o = ar_opacity(f);
      if (n_covers && n->zmin < f->zmax) {
        if (n->prim != f->prim) {
          const CtFloat r = ar_front_share(f, n);
          const CtFloat on = ar_opacity(n);
          ar_add(colour, ar_times(w, f->colour), r);
          *opacity += r * a * o;
          ar_add(&n_filter, ar_times(w, ar_filter(f)), r);
          n_opacity += r * a * (1.0f - o);
          n_reached = true;
          ar_add(colour, ar_times(w, n->colour), 1.0f - r);
          *opacity += (1.0f - r) * a * on;
          f->walk_filter = ar_scale(ar_times(w, ar_filter(n)), 1.0f - r);
          f->walk_opacity = (1.0f - r) * a * (1.0f - on);
        }
        f->walk_next = kept;
        kept = f;
        continue;
      }
      ar_add(colour, ar_times(w, f->colour), 1.0f);
      *opacity += a * o;
      if (n && !f->opaque) {
        ar_add(&n_filter, ar_times(w, ar_filter(f)), 1.0f);
        n_opacity += a * (1.0f - o);
        n_reached = true;
      }
    }
    if (n_reached) {
      n->walk_filter = n_filter;
      n->walk_opacity = n_opacity;
      n->walk_next = kept;
      kept = n;
    }
    live = kept;
  }
}

/* Splits samples m into kinds: samples that every fragment from f on
 * covers or misses alike. Answers the number of kinds (at most 32). */
static CtInt32 ar_sample_kinds(const ArFragment *f, CtNat32 m, CtNat32 kinds[32]) {
  CtInt32 count = 0;
  if (m) kinds[count++] = m;
  for (; f && count < 32; f = f->next) {
    const CtInt32 before = count;
    for (CtInt32 i = 0; i < before; i++) {
      const CtNat32 in = kinds[i] & f->mask, out = kinds[i] & ~f->mask;
      if (in && out) {
        kinds[i] = in;
        kinds[count++] = out;
      }
    }
  }
  return count;
}

ArResolved ar_fragment_resolve(ArFragment *f, CtNat32 m) {
  CtNat32 kinds[32];
  const CtInt32 count = ar_sample_kinds(f, m, kinds);
  ArResolved out = {{0, 0, 0}, 0, 0};
  CtColour sum = {0, 0, 0};
  for (CtInt32 i = 0; i < count; i++) {
    CtColour c;
    CtFloat o;
    bool covered;
    ar_resolve_kind(f, kinds[i] & (0u - kinds[i]), &c, &o, &covered);
    if (!covered) continue;
    const CtFloat share = ar_mask_coverage(kinds[i]);
    ar_add(&sum, c, share);
    out.opacity += share * o;
    out.coverage += share;
  }
  if (out.coverage >= 0.00001f) {
    out.colour = ar_scale(sum, 1.0f / out.coverage);
  } else {
    out.coverage = 0;
  }
  return out;
}

/* Whether fragment f is layered over what lies behind it: it is opaque
 * and the first fragment behind it of another primitive starts behind it
 * (fragments of its own primitive never cut it). Where every fragment
 * reached is, each shows over exactly the samples that no nearer one
 * covers. */
static bool ar_layered(const ArFragment *f) {
  if (!f->opaque) return false;
  const ArFragment *g = f->next;
  while (g && g->prim == f->prim) g = g->next;
  return !g || g->zmin >= f->zmax;
}

/* The resolution with partial coverage of a layered list: the colours of
 * the fragments weighted by the samples each shows, summed front to back
 * (what ar_fragment_resolve works out through the walk, up to
 * rounding). False, with nothing answered, where a fragment reached is
 * not layered (fragments shaded so far stay shaded). */
static bool ar_resolve_layered(ArFragment *f, ArResolved *out) {
  *out = {{0, 0, 0}, 0, 0};
  CtNat32 open = AR_MASK_FULL;
  for (; f && open; f = f->next) {
    if (!ar_layered(f)) return false;
    const CtNat32 shown = open & f->mask;
    if (!shown) continue;
    open &= ~f->mask;
    const CtFloat o = ar_opacity(f), c = ar_mask_coverage(shown);
    out->colour.red += c * f->colour.red;
    out->colour.green += c * f->colour.green;
    out->colour.blue += c * f->colour.blue;
    out->coverage += c;
    out->opacity += c * o;
  }
  return true;
}

ArResolved ar_pixel_resolve(CtInt32 partial) {
  ArFragment *head = ar_state->frag_head;
  if (!partial) return ar_fragment_resolve(head, AR_MASK_FULL);
  ArResolved layered;
  if (ar_resolve_layered(head, &layered)) return layered;
  ArResolved r = ar_fragment_resolve(head, AR_MASK_FULL);
  r.colour = ar_scale(r.colour, r.coverage);
  return r;
}
