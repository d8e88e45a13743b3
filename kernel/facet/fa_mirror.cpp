/* fa_mirror.cpp - the mirrored view of a surface (see fa_mirror.h). */
#include "fa_mirror.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

/* The view: its head first, so that the surface the faceting holds is
 * the view itself. */
struct MirrorView {
  SfEvaluatedSurface head;
  SfEvaluatedSurface *inner;
  CtNat8 mirrored;
  // Copied from the record when the view begins: minimum and maximum of u, then of v. The
  // mirroring is taken about the middle of these ranges.
  CtDouble uv[4];
  /* The mirrored breaks, kept from run to run. */
  std::vector<CtDouble> breaks[2];
  // The answer of fa_mirror_begin. Its pointers lead into breaks for mirrored directions, so it
  // holds until the view is set up again.
  FaBreakLists lists;
};
// There is a single view, so one record at a time can be mirrored, and fa_mirror_end must come
// before another begins.
MirrorView g_view;

MirrorView *view_of(SfEvaluatedSurface *s) { return reinterpret_cast<MirrorView *>(s); }
SfEvaluatedSurface *inner(SfEvaluatedSurface *s) { return view_of(s)->inner; }

/* uv mirrored across the view's directions (either way). */
void flip(const MirrorView *m, const CtDouble in[2], CtDouble out[2]) {
  for (int k = 0; k < 2; k++)
    out[k] = (m->mirrored >> k & 1) ? m->uv[2 * k] + m->uv[2 * k + 1] - in[k] : in[k];
}

// Mirroring one direction reverses the orientation of the parameter plane; mirroring both is a
// half turn and keeps it.
bool turns(const MirrorView *m) { return ((m->mirrored & 1) != 0) != ((m->mirrored & 2) != 0); }

CtStatus destroy(SfEvaluatedSurface *) { return 0; }
CtString name(SfEvaluatedSurface *) { return "mirrored_surface"; }
CtNat32 kind(SfEvaluatedSurface *s) { return inner(s)->cls->kind(inner(s)); }

template <int K>
const SfDirection &direction(SfEvaluatedSurface *s) {
  return K ? inner(s)->cls->v : inner(s)->cls->u;
}
template <int K>
CtInt32 periodic(SfEvaluatedSurface *s) {
  return direction<K>(s).periodic(inner(s));
}
template <int K>
CtDouble period(SfEvaluatedSurface *s) {
  return direction<K>(s).period(inner(s));
}
template <int K>
CtInt32 range(SfEvaluatedSurface *s, CtDouble *min, CtDouble *max) {
  return direction<K>(s).range(inner(s), min, max);
}
template <int K>
CtInt32 closed(SfEvaluatedSurface *s) {
  return direction<K>(s).closed(inner(s));
}
template <int K>
CtInt32 linear(SfEvaluatedSurface *s) {
  return direction<K>(s).linear(inner(s));
}
template <int K>
CtNat32 discontinuities(SfEvaluatedSurface *s, CtDouble **values) {
  MirrorView *m = view_of(s);
  // A direction that is not mirrored answers with the inner surface's own list. A mirrored one
  // lends the view's list, which the caller must not free.
  if (!(m->mirrored >> K & 1)) return direction<K>(s).discontinuities(inner(s), values);
  if (values) *values = m->breaks[K].data();
  return static_cast<CtNat32>(m->breaks[K].size());
}

CtInt32 reversed(SfEvaluatedSurface *s) {
  return (inner(s)->cls->reversed(inner(s)) != 0) != turns(view_of(s)) ? 1 : 0;
}

CtStatus derivs1(SfEvaluatedSurface *s, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                 CtDouble pv[3]) {
  SfEvaluatedSurface *in = inner(s);
  // The parameters go in unflipped, with the mask, so that the inner class measures from the far
  // end itself. Computing lo + hi - t here would lose digits: over [0, 1], t = 1e-20 would round
  // to exactly 1.
  return in->cls->derivs1_mirrored(in, uv, view_of(s)->mirrored, p, pu, pv);
}

CtStatus point(SfEvaluatedSurface *s, const CtDouble uv[2], CtDouble p[3]) {
  CtDouble pu[3], pv[3];
  // Taken from the derivative call rather than from the inner point with flipped parameters, for
  // the same precision; the two derivatives are dropped.
  return derivs1(s, uv, p, pu, pv);
}

/* The inner surface's normal: the view's parameters turn the plane over,
 * and the view counts as reversed once more for it (reversed). */
CtStatus normal(SfEvaluatedSurface *s, const CtDouble uv[2], CtDouble n[3]) {
  CtDouble at[2];
  flip(view_of(s), uv, at);
  const CtStatus status = inner(s)->cls->normal(inner(s), at, n);
  if (turns(view_of(s)))
    for (int k = 0; k < 3; k++) n[k] = -n[k];
  return status;
}

CtStatus bounds(SfEvaluatedSurface *s, const CtDouble rect[4], CtFloat box[6]) {
  CtDouble a[2] = {rect[0], rect[2]}, b[2] = {rect[1], rect[3]}, fa[2], fb[2];
  flip(view_of(s), a, fa);
  flip(view_of(s), b, fb);
  // Mirroring swaps the ends of an interval: over a range of 0 to 10, the interval 2 to 3 becomes
  // 8 to 7. The ends are sorted again before the inner surface sees them.
  const CtDouble r[4] = {std::min(fa[0], fb[0]), std::max(fa[0], fb[0]), std::min(fa[1], fb[1]),
                         std::max(fa[1], fb[1])};
  return inner(s)->cls->bounds(inner(s), r, box);
}

CtStatus prop(SfEvaluatedSurface *s, const CtDouble uv[2], CtPointer a, CtPointer b) {
  CtDouble at[2];
  flip(view_of(s), uv, at);
  return inner(s)->cls->prop(inner(s), at, a, b);
}

CtStatus derivs1_mirrored(SfEvaluatedSurface *, const CtDouble *, CtNat8, CtDouble *, CtDouble *,
                          CtDouble *) {
  // A view cannot be mirrored in its turn; the inner surface has to be asked instead.
  return CV_STATUS_ERROR_ARGUMENT;
}

// This copies the inner surface, so the result is not mirrored.
CtPointer copy(SfEvaluatedSurface *s) { return inner(s)->cls->copy(inner(s)); }
CtStatus debug(SfEvaluatedSurface *s) { return inner(s)->cls->debug(inner(s)); }

// The entries are positional and must keep the member order of SfEvaluatedSurfaceClass, with u's
// group before v's.
const SfEvaluatedSurfaceClass kMirrorClass = {
    destroy,
    name,
    kind,
    {periodic<0>, period<0>, range<0>, closed<0>, linear<0>, discontinuities<0>},
    {periodic<1>, period<1>, range<1>, closed<1>, linear<1>, discontinuities<1>},
    reversed,
    derivs1_mirrored,
    nullptr,
    point,
    normal,
    derivs1,
    bounds,
    prop,
    copy,
    debug,
};

/* The breaks of a mirrored direction: mirrored, ascending. */
bool mirror_breaks(MirrorView *m, int k, CtNat32 n, const CtDouble *values) {
  std::vector<CtDouble> &out = m->breaks[k];
  try {
    out.resize(n);
  } catch (const std::bad_alloc &) {
    return false;
  }
  const CtDouble sum = m->uv[2 * k] + m->uv[2 * k + 1];
  // Filled from the back because mirroring reverses the order: over 0 to 10, the breaks 2, 3, 7
  // become 3, 7, 8.
  for (CtNat32 i = 0; i < n; i++) out[n - 1 - i] = sum - values[i];
  return true;
}

} // namespace

const FaBreakLists *fa_mirror_begin(FaSurface *record, CtNat8 mirrored,
                                    const FaBreakLists *breaks) {
  mirrored &= 3;
  if (!mirrored) return breaks;
  MirrorView *m = &g_view;
  m->inner = record->surface;
  m->mirrored = mirrored;
  for (int k = 0; k < 4; k++) m->uv[k] = record->uv[k];
  if (breaks) {
    const CtNat32 n[2] = {breaks->nu, breaks->nv};
    const CtDouble *values[2] = {breaks->u, breaks->v};
    // The breaks come before any change to the record, so that running short of memory can return
    // with the record still unmirrored.
    for (int k = 0; k < 2; k++) {
      m->breaks[k].clear();
      if ((mirrored >> k & 1) && n[k] && !mirror_breaks(m, k, n[k], values[k]))
        return breaks; /* short of memory: faceted as it is */
    }
  }
  // The copy carries over the surface's other fields, such as its available flags, and then only
  // the class is replaced. The inner pointer was saved above, before record->surface is
  // redirected.
  m->head = *record->surface;
  m->head.cls = &kMirrorClass;
  record->surface = &m->head;
  record->mirrored = mirrored;
  if (turns(m)) record->flags ^= FA_SURF_REVERSED;
  // The corners keep their parameters, but these now mean other points of the surface, so they are
  // evaluated again once the view is in place.
  for (FaSurfaceVertex *c : record->corner)
    if (c) fa_eval_surface_vertex(c, record, 0);
  if (!breaks) return nullptr;
  // A direction that is not mirrored keeps the caller's array, which must therefore last as long
  // as the list; an empty mirrored one gets null.
  m->lists = *breaks;
  if (mirrored & 1) m->lists.u = m->lists.nu ? m->breaks[0].data() : nullptr;
  if (mirrored & 2) m->lists.v = m->lists.nv ? m->breaks[1].data() : nullptr;
  return &m->lists;
}

void fa_mirror_end(FaSurface *record) {
  // Does nothing for an unmirrored record, so it can follow every fa_mirror_begin, and a second
  // call has no effect.
  if (!record->mirrored) return;
  if (record->surface == &g_view.head) record->surface = g_view.inner;
  // A second toggle undoes the one in fa_mirror_begin. It reads the mask kept in the view, which
  // has not changed since. The corners are not evaluated again here.
  if (turns(&g_view)) record->flags ^= FA_SURF_REVERSED;
  record->mirrored = 0;
}

void fa_mirror_range(const FaSurface *record, CtDouble out[4]) {
  for (int k = 0; k < 2; k++) {
    const bool m = (record->mirrored >> k & 1) != 0;
    // With u over 0 to 1 and mirrored, the first pair comes out as 1, 0; an unmirrored direction
    // keeps its order.
    out[2 * k] = record->uv[2 * k + (m ? 1 : 0)];
    out[2 * k + 1] = record->uv[2 * k + (m ? 0 : 1)];
  }
}
