/* ar_zsweep.cpp - visibility along one row of the preview stage.
 *
 * Instead of a depth per pixel, the sweep looks at the nearest open span
 * only at events: a span starts, or the earliest open span ends. When the
 * nearest span is the same at two successive events it is taken to be
 * nearest all the way between them and written as one run; when it
 * differs, the pixels between the two events are resolved one by one, so
 * that interpenetrating spans split at the pixel where their depths cross.
 * Ties: at an event the span earlier in the open list stays nearest and a
 * span opening there must be strictly nearer to take over; pixel by pixel
 * the span later in the open list wins. */
#include "ar_zsweep.h"

static CtInt64 ar_zdepth(const ArZSpan *s, CtInt32 p) {
  return s->z + (CtInt64)(p - s->zx) * s->gx;
}

/* Inserts into the open list, ascending last pixel. */
static void ar_zopen(ArZSpan **open, ArZSpan *s) {
  if (!*open || (*open)->last >= s->last) {
    s->open_next = *open;
    *open = s;
    return;
  }
  ArZSpan *at = *open;
  while (at->open_next && at->open_next->last <= s->last) at = at->open_next;
  s->open_next = at->open_next;
  at->open_next = s;
}

/* Pixels a..b, each to its nearest open span, runs of one span together. */
static void ar_zresolve(ArZSpan *open, CtInt32 a, CtInt32 b, ArZSpanWriter writer) {
  ArZSpan *run = nullptr;
  CtInt32 from = a;
  for (CtInt32 x = a; x <= b; x++) {
    ArZSpan *best = nullptr;
    CtInt64 bz = 0;
    for (ArZSpan *s = open; s; s = s->open_next) {
      CtInt64 z = ar_zdepth(s, x);
      if (!best || z <= bz) {
        best = s;
        bz = z;
      }
    }
    if (best != run) {
      if (run) writer(run, from, x - 1);
      run = best;
      from = x;
    }
  }
  if (run) writer(run, from, b);
}

CtInt32 ar_zsweep(ArZSpan *spans, CtInt32 x0, ArZSpanWriter span_writer,
                  ArZBackgroundWriter background) {
  ArZSpan *open = nullptr, *next = spans;
  ArZSpan *run = nullptr; /* nearest at the last event */
  CtInt32 run_start = x0, last_event = x0, e = x0;

  while (next || open) {
    CtInt32 p;
    if (!open) {
      if (next->first > e) background(e, next->first - 1);
      p = next->first;
    } else {
      p = open->last + 1;
      if (next && next->first < p) p = next->first;
    }

    /* Nearest at p among the spans still open there. */
    ArZSpan *best = nullptr;
    CtInt64 bz = 0;
    for (ArZSpan *s = open; s; s = s->open_next) {
      if (s->last < p) continue;
      CtInt64 z = ar_zdepth(s, p);
      if (!best || z < bz) {
        best = s;
        bz = z;
      }
    }
    /* Spans opening at p, the later one winning ties among them. */
    ArZSpan *opener = nullptr;
    CtInt64 oz = 0;
    for (ArZSpan *s = next; s && s->first == p; s = s->next) {
      CtInt64 z = ar_zdepth(s, p);
      if (!opener || z <= oz) {
        opener = s;
        oz = z;
      }
    }
    if (opener && (!best || oz < bz)) best = opener;

    if (run && best != run) {
      if (last_event > run_start) span_writer(run, run_start, last_event - 1);
      ar_zresolve(open, last_event, p - 1, span_writer);
    }
    if (!run || best != run) {
      run = best;
      run_start = p;
    }

    /* The open list as it stands from p on. */
    while (open && open->last < p) open = open->open_next;
    while (next && next->first == p) {
      ArZSpan *s = next;
      next = next->next;
      ar_zopen(&open, s);
    }
    last_event = e = p;
  }
  return e;
}
