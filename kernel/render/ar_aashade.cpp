/* ar_aashade.cpp - shading and resolution of the anti-aliased stage.
 *
 * Each fragment is shaded at most once per pixel, when the resolution
 * first reads it, so that fragments hidden behind nearer ones cost no
 * shading: a polygon covering the whole pixel at the pixel centre
 * (interpolated between the edges that bound it at the row centre), a
 * polygon with edges in the pixel on the last of those edges, where it
 * enters the pixel. The background joins as the last, farthest fragment
 * when there is a background shader, and its shader too runs only when
 * the resolution reaches it. A run of
 * pixels covered by one polygon only is shaded at pixel centres without
 * any resolution; a run covered by several is resolved per pixel with the
 * fragments' depth ranges moved along, unless all but one are hidden. */
#include "ar_aa.h"

#include "ar_bg.h"
#include "ar_frag.h"
#include "ar_frame.h"
#include "ar_link.h"
#include "ar_masks.h"

#include <stddef.h>

static ArAEdge *ar_edge_of(ArCross *c) { return (ArAEdge *)((char *)c - offsetof(ArAEdge, cross)); }

/* Shades a whole-pixel polygon at span parameter u (its vertex in
 * p->scratch, the result in the shading globals). */
static void ar_shade_centre(ArAPoly *p, CtFloat u) {
  SrEdge *l = &p->left->base.head, *r = &p->right->base.head;
  ar_link_shade_between(&p->bind, l->scratch, r->scratch, p->wl, p->wr, u, p->scratch);
}

static void ar_take_shading(ArFragment *f) {
  ArState *s = ar_state;
  f->colour = *s->Co;
  f->trans = *s->To;
  f->alpha = *s->alpha;
}

/* The span parameter of a full-cover polygon at the centre of pixel x. */
static CtFloat ar_centre_u(const ArAPoly *p, CtInt32 x) {
  return ((CtFloat)x + 0.5f - p->xl) * p->step;
}

/* Shades fragment f for the pixel being resolved (its column in xp): a
 * full-cover fragment at the pixel centre at its span parameter u (worked
 * out from the column in a pixel with edges, else set by the caller), one
 * with edges where its current edge enters the
 * pixel; the background fragment by evaluating the background shader. */
static void ar_shade_fragment(ArFragment *f) {
  ArState *s = ar_state;
  f->needs_shading = 0;
  if (f == &s->bg_frag) {
    ar_background_evaluate();
    f->colour = *s->Cb;
    return;
  }
  ArAPoly *p = (ArAPoly *)f->owner;
  ar_link_bind_polygon(&p->bind, p->head.prim, p->head.poly);
  if (f->full) {
    *s->xs = (CtFloat)*s->xp + 0.5f;
    *s->ys = (CtFloat)*s->yp + 0.5f;
    if (s->u_at_centre) p->u = ar_centre_u(p, (CtInt32)*s->xp);
    ar_shade_centre(p, p->u);
  } else {
    ArAEdge *a = ar_edge_of(f->current);
    SrEdge *ed = &a->base.head;
    const ArPoint &in = a->cross.entry;
    CtFloat along = ed->dy == 0 ? (CtFloat)(in.x - ed->x0)
                                : (CtFloat)(in.y - ed->y0) +
                                      (ed->adx ? (CtFloat)in.yr / (CtFloat)ed->adx : 0.0f);
    CtFloat u = along * ed->inv_dy;
    *s->xs = (CtFloat)in.x / 256.0f;
    *s->ys = (CtFloat)in.y / 256.0f;
    ar_link_shade_between(&p->bind, ed->v0, ed->v1, ar_vertex_w(ed->v0, p->screen_off),
                          ar_vertex_w(ed->v1, p->screen_off), u, p->scratch);
  }
  ar_take_shading(f);
}

/* Links the background fragment after the last fragment (or ends the
 * list there), resolves and stores pixel x. Fragments are shaded as the
 * resolution reaches them. */
static void ar_resolve_store(CtInt32 x, CtInt32 partial, ArFragment *last) {
  ArState *s = ar_state;
  if (s->background) {
    s->bg_frag.needs_shading = 1;
    s->bg_frag.next = nullptr;
    last->next = &s->bg_frag;
  }
  s->frag_shade = ar_shade_fragment;
  ArResolved r = ar_pixel_resolve(partial);
  s->frag_shade = nullptr;
  if (s->background) last->next = nullptr;
  *s->alpha = r.opacity;
  s->pixel_store(&r.colour, ar_pixel_address(x));
}

static ArFragment *ar_last_fragment(void) {
  ArFragment *last = ar_state->frag_head;
  while (last->next) last = last->next;
  return last;
}

static void ar_at_pixel(CtInt32 x) {
  ArState *s = ar_state;
  *s->xp = (CtNat32)x;
  *s->xi = (CtFloat)(x - s->x0) * s->inv_width + s->first_xi;
}

void ar_aa_pixel(CtInt32 e, ArFragment *last) {
  ArState *s = ar_state;
  ar_at_pixel(e);
  s->u_at_centre = 1;
  ar_resolve_store(e, 1, last);
  s->u_at_centre = 0;
}

void ar_aa_span_one(ArAPoly *p, CtInt32 a, CtInt32 b) {
  ArState *s = ar_state;
  ar_link_bind_polygon(&p->bind, p->head.prim, p->head.poly);
  ar_at_pixel(a);
  *s->xs = (CtFloat)a + 0.5f;
  *s->ys = (CtFloat)*s->yp + 0.5f;
  CtFloat u = (*s->xs - p->xl) * p->step;
  void *pixel = ar_pixel_address(a);
  for (CtInt32 x = a; x <= b; x++) {
    ar_shade_centre(p, u);
    if (p->frag.opaque) {
      *s->alpha = 1.0f;
      pixel = s->pixel_store(s->Co, pixel);
    } else {
      CtColour co = *s->Co, to = *s->To;
      CtFloat alpha = *s->alpha;
      if (s->background) ar_background_evaluate();
      CtColour cb = *s->Cb;
      CtColour c = {co.red + to.red * cb.red, co.green + to.green * cb.green,
                    co.blue + to.blue * cb.blue};
      if (alpha < 1.0f) {
        c.red += (1.0f - alpha) * cb.red;
        c.green += (1.0f - alpha) * cb.green;
        c.blue += (1.0f - alpha) * cb.blue;
      }
      *s->alpha = s->background ? alpha : alpha * (1.0f - to.red);
      pixel = s->pixel_store(&c, pixel);
    }
    u += p->step;
    *s->xp += 1;
    *s->xs += 1.0f;
    *s->xi += s->inv_width;
  }
}

static bool ar_same_ranges(const ArFragment *f, const ArFragment *g) {
  return f->zmin == g->zmin && f->zmax == g->zmax && f->zmin_end == g->zmin_end &&
         f->zmax_end == g->zmax_end;
}

/* Drops fragments hidden over the whole run a..b. */
static void ar_span_cull(void) {
  ArState *s = ar_state;
  ArFragment *prev = s->frag_head;
  if (!prev) return;
  for (ArFragment *f = prev->next; f; f = prev->next) {
    bool drop = false;
    if (prev->opaque && prev->zmax <= f->zmin) {
      drop = true;
      for (ArFragment *g = s->frag_head; g != f; g = g->next)
        if (g->opaque && g->zmax_end > f->zmin_end) drop = false;
    }
    if (!drop && prev->opaque && f->opaque && ar_same_ranges(prev, f)) {
      /* Coplanar twins: the one with the smaller polygon handle goes. */
      if ((uintptr_t)f->owner < (uintptr_t)prev->owner) {
        drop = true;
      } else {
        ArFragment **at = &s->frag_head;
        while (*at != prev) at = &(*at)->next;
        *at = f;
        s->frag_count--;
        prev = f;
        continue;
      }
    }
    if (drop) {
      prev->next = f->next;
      s->frag_count--;
    } else {
      prev = f;
    }
  }
}

/* Sorts the list again after the depth ranges moved. */
static void ar_span_resort(void) {
  ArState *s = ar_state;
  ArFragment *f = s->frag_head;
  ar_fragments_clear();
  while (f) {
    ArFragment *n = f->next;
    ar_fragment_insert(f);
    f = n;
  }
}

void ar_aa_span_many(CtInt32 a, CtInt32 b) {
  ArState *s = ar_state;
  CtInt32 y = (CtInt32)*s->yp;
  ar_fragments_clear();
  for (ArAPoly *p = s->open_head; p; p = p->open_next) {
    ArFragment *f = &p->frag;
    f->mask = AR_MASK_FULL;
    f->full = 1;
    ar_aa_depth_range(p, a, y, &f->zmin, &f->zmax);
    ar_aa_depth_range(p, b, y, &f->zmin_end, &f->zmax_end);
    ar_fragment_insert(f);
  }
  ar_span_cull();
  if (s->frag_head && !s->frag_head->next) {
    ar_aa_span_one((ArAPoly *)s->frag_head->owner, a, b);
    return;
  }
  ar_at_pixel(a);
  for (ArFragment *f = s->frag_head; f; f = f->next) {
    ((ArAPoly *)f->owner)->u = ar_centre_u((ArAPoly *)f->owner, a);
    f->needs_shading = 1;
  }
  ar_resolve_store(a, 0, ar_last_fragment());
  for (CtInt32 x = a + 1; x <= b; x++) {
    ar_at_pixel(x);
    for (ArFragment *f = s->frag_head; f; f = f->next) {
      f->zmin += f->gx;
      f->zmax += f->gx;
      ((ArAPoly *)f->owner)->u += ((ArAPoly *)f->owner)->step;
      f->needs_shading = 1;
    }
    ar_span_resort();
    ar_resolve_store(x, 0, ar_last_fragment());
  }
  *s->xp = (CtNat32)b + 1;
}
