/* ar_frag.cpp - the fragment list of the current pixel and its resolution.
 *
 * Fragments are kept nearest first. The resolution walks them front to
 * back over the set of samples still to be accounted for: samples the
 * front fragment misses go to the ones behind it; samples it covers show
 * its colour, with what lies behind seen through its transmission; where
 * its depth range overlaps the next fragment's, the two either belong to
 * one primitive (the front one wins: a closed surface does not cut
 * itself) or interpenetrate, and then both orders are blended by how far
 * each lies in front of the other. Colours come back as means over the
 * covered samples, with the coverage alongside. A fragment is shaded when
 * the walk first needs its colour or opacity, so one that only hides
 * behind others is never shaded. */
#include "ar_frag.h"

#include "ar_masks.h"
#include "ar_vars.h"

#include <cmath>

void ar_fragments_clear(void) {
  ar_state->frag_head = nullptr;
  ar_state->frag_count = 0;
}

void ar_fragment_insert(ArFragment *f) {
  ArFragment **at = &ar_state->frag_head;
  ArFragment *first = *at;
  if (first && first->zmin == f->zmin && first->zmax == f->zmax) at = &first->next;
  while (*at) {
    ArFragment *g = *at;
    if (g->zmin > f->zmin || (g->zmin == f->zmin && g->zmax >= f->zmax)) break;
    at = &g->next;
  }
  f->next = *at;
  *at = f;
  ar_state->frag_count++;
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

void ar_fragment_add(ArFragment *f, CtInt32 px, CtInt32 y) {
  if (!f->depth_plane) {
    f->corner_depth = AR_NO_CORNER_DEPTH;
  } else {
    const CtInt64 zf = f->corner_depth = ar_corner_depth(f, px, y);
    for (ArFragment **at = &ar_state->frag_head; *at; at = &(*at)->next) {
      ArFragment *g = *at;
      if (g->corner_depth != zf || g->prim != f->prim || g->gx != f->gx || g->gy != f->gy ||
          g->opaque != f->opaque)
        continue;
      *at = g->next;
      ar_state->frag_count--;
      /* The one that covers more stays and is shaded for both: its colour
       * is the nearer to their mean over the samples. */
      ArFragment *keep = ar_mask_count(f->mask) > ar_mask_count(g->mask) ? f : g;
      ArFragment *gone = keep == f ? g : f;
      keep->mask |= gone->mask;
      if (gone->zmin < keep->zmin) keep->zmin = gone->zmin;
      if (gone->zmax > keep->zmax) keep->zmax = gone->zmax;
      ar_fragment_insert(keep);
      return;
    }
  }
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

/* F's colour with c seen through it: Co + To x c, plus (1 - alpha) x c
 * when F is not fully present. */
static CtColour ar_through(const ArFragment *f, CtColour c, CtFloat scale) {
  CtColour r;
  r.red = f->trans.red * c.red;
  r.green = f->trans.green * c.green;
  r.blue = f->trans.blue * c.blue;
  if (f->alpha < 1.0f) {
    CtFloat k = 1.0f - f->alpha;
    r.red += k * c.red;
    r.green += k * c.green;
    r.blue += k * c.blue;
  }
  return {f->colour.red + scale * r.red, f->colour.green + scale * r.green,
          f->colour.blue + scale * r.blue};
}

/* Resolution of f over m with f's next link skipping its current next. */
static ArResolved ar_resolve_skipping_next(ArFragment *f, CtNat32 m, CtFloat w) {
  ArFragment *n = f->next;
  f->next = n->next;
  ArResolved r = ar_fragment_resolve(f, m, w);
  f->next = n;
  return r;
}

/* Samples mb that f covers, where f and its next fragment n overlap in
 * depth; *cov receives their coverage. */
static ArResolved ar_resolve_overlap(ArFragment *f, ArFragment *n, CtNat32 mb, CtFloat o) {
  ArResolved out = {{0, 0, 0}, 0, 0};
  CtColour cg = {0, 0, 0};
  CtFloat ag = 0;
  CtNat32 mg = mb & ~n->mask;
  CtFloat covg = mg ? ar_mask_coverage(mg) : 0.0f;
  if (mg) {
    ag = o * covg;
    if (f->opaque) {
      cg = f->colour;
    } else {
      ArResolved rn = ar_fragment_resolve(n, mg, 0.0f);
      ag += (1.0f - o) * rn.opacity;
      cg = ar_through(f, rn.colour, rn.coverage / covg);
    }
  }

  CtColour cb = {0, 0, 0};
  CtFloat ab = 0;
  CtNat32 mb2 = mb & n->mask;
  CtFloat covb = mb2 ? ar_mask_coverage(mb2) : 0.0f;
  if (mb2) {
    if (f->prim == n->prim) {
      /* One primitive: f is in front. The resolution over f already holds
       * f's own opacity. */
      ArResolved rs = ar_resolve_skipping_next(f, mb2, covb);
      ab = rs.opacity;
      cb = ar_scale(rs.colour, rs.coverage / covb);
    } else {
      ArResolved rn = ar_fragment_resolve(n, mb2, covb);
      CtColour cn = ar_scale(rn.colour, rn.coverage / covb);
      ArResolved rf = ar_resolve_skipping_next(f, mb2, covb);
      CtColour cf = ar_scale(rf.colour, rf.coverage / covb);
      CtFloat front = (CtFloat)((double)n->zmax - (double)f->zmin);
      CtFloat back = (CtFloat)((double)f->zmax - (double)n->zmin);
      CtFloat r = front + back > 0.0f ? front / (front + back) : 0.5f;
      ar_need(n);
      CtColour x1 = ar_through(f, cn, 1.0f);
      CtColour x2 = ar_through(n, cf, 1.0f);
      cb = {r * x1.red + (1 - r) * x2.red, r * x1.green + (1 - r) * x2.green,
            r * x1.blue + (1 - r) * x2.blue};
      CtFloat on = (1.0f - ar_fragment_transmission(n)) * n->alpha;
      CtFloat a_front = rn.opacity + o * (covb - rn.opacity);
      CtFloat a_back = rf.opacity + on * (covb - rf.opacity);
      ab = r * a_front + (1 - r) * a_back;
    }
  }

  out.coverage = covb + covg;
  out.opacity = ab + ag;
  if (out.coverage > 0.0f) {
    CtFloat k = 1.0f / out.coverage;
    out.colour = {(covb * cb.red + covg * cg.red) * k, (covb * cb.green + covg * cg.green) * k,
                  (covb * cb.blue + covg * cg.blue) * k};
  }
  return out;
}

/* f's opacity, shading it first when it still needs it. */
static CtFloat ar_opacity(ArFragment *f) {
  ar_need(f);
  return (1.0f - ar_fragment_transmission(f)) * f->alpha;
}

ArResolved ar_fragment_resolve(ArFragment *f, CtNat32 m, CtFloat w) {
  ArFragment *n = f->next;
  if (!n) {
    /* Over samples f does not cover it shows nothing, and whatever colour
     * is answered counts with weight 0. */
    if (!(m & f->mask)) return {{0, 0, 0}, w, 0};
    CtFloat o = ar_opacity(f);
    return {f->colour, w, w * o};
  }

  /* Samples f misses: what lies behind it. */
  CtColour cv = {0, 0, 0};
  CtFloat dv = 0, av = 0, covv = 0;
  CtNat32 mv = m & ~f->mask;
  if (mv) {
    covv = ar_mask_coverage(mv);
    ArResolved r = ar_fragment_resolve(n, mv, ar_mask_coverage(mv & n->mask));
    cv = ar_scale(r.colour, r.coverage / covv);
    dv = r.coverage;
    av = r.opacity;
  }

  /* Samples f covers. */
  CtColour cb = {0, 0, 0};
  CtFloat db = 0, ab = 0;
  CtNat32 mb = m & f->mask;
  if (mb) {
    /* Only samples f covers show it: f is shaded here, not before. */
    CtFloat o = ar_opacity(f);
    if (n->zmin < f->zmax) {
      ArResolved r = ar_resolve_overlap(f, n, mb, o);
      cb = r.colour;
      db = r.coverage;
      ab = r.opacity;
    } else if (f->opaque) {
      cb = f->colour;
      db = w;
      ab = w * o;
    } else {
      CtFloat covb = ar_mask_coverage(mb);
      ArResolved r = ar_fragment_resolve(n, mb, ar_mask_coverage(mb & n->mask));
      cb = ar_through(f, r.colour, r.coverage / covb);
      db = w;
      ab = r.opacity + (w - r.opacity) * o;
    }
  }

  ArResolved out;
  out.coverage = db + dv;
  out.opacity = ab + av;
  if (out.coverage >= 0.00001f) {
    CtFloat k = 1.0f / out.coverage;
    out.colour = {(w * cb.red + covv * cv.red) * k, (w * cb.green + covv * cv.green) * k,
                  (w * cb.blue + covv * cv.blue) * k};
  } else {
    out.coverage = 0;
    out.colour = {0, 0, 0};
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
 * (what ar_fragment_resolve works out through weighted means, up to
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
  if (!partial) return ar_fragment_resolve(head, AR_MASK_FULL, 1.0f);
  ArResolved layered;
  if (ar_resolve_layered(head, &layered)) return layered;
  ArResolved r = ar_fragment_resolve(head, AR_MASK_FULL, ar_mask_coverage(head->mask));
  r.colour = ar_scale(r.colour, r.coverage);
  return r;
}
