/* fa_tcove.cpp - the trim cover (see fa_tcove.h).
 *
 * A cell's class comes from its parent: a crossed parent's pieces are cut
 * to each child's box; a child no piece reaches is inside or outside by
 * the parity of the classification loops around its centre. A cell
 * collapsed to a line (its corners equal in u or v at 1e-10) stays a leaf.
 *
 * Cutting inserts its points into the loops it cuts. When a trim loop was
 * simplified, its prepared copy has segments of its own; after emission
 * the points cutting added to the copy are moved into the trim loop, in
 * their place along it, so that the caller's loops hold every point. */
#include "fa_tcove.h"

#include <cmath>
#include <vector>

#include "core/mm_alloc.h"
#include "core/ss_flist.h"

namespace {

constexpr CtDouble kDegenerateCell = FA_EPSILON_2D;

/* The most passes after the first (see fa_cover_subdivide). */
constexpr int kUndecidedPasses = 16;

struct CoverRecord {
  CtBoolean changed;
  CtSegmentLoop trims, prepared, classification;
};

struct TrimCell {
  CtSegmentLoop pieces;
  CtNat32 word;
  CtNat8 cls;
  CtNat8 decided; /* the cell decision has seen the cell */
};

struct TcoveState {
  CtBoolean initialised, share;
  /* Holder rule: the kernel's own. */
  CtFreeList cell_pool; /* 0xd0032 */
  FaMakeData make_data;
  FaCoverPlace place;
  FaQuadDecide decide;
  FaQuadAfterSplit after_split;
  FaCoverOut output;
  CtNat32 mode;
  CtSegmentLoop classification;
  CoverRecord *cover;
  bool failed; /* a pass ran dry */
};
TcoveState g_tc;

/* The cells split off during a pass, and those of them the pass left
 * undecided; kept between covers, so that the passes make no allocation
 * once they have grown. */
std::vector<FaQuadCell *> g_made, g_undecided;

TrimCell *trim_cell(const FaQuadCell *cell) {
  return static_cast<TrimCell *>(fa_cell_get_data(cell));
}

CtSegment corner(const FaQuadCell *cell, int k) {
  CtPointer c[4];
  fa_cell_corners(cell, c);
  return static_cast<CtSegment>(c[k]);
}

FaTrimClass classify(const CtDouble box[4], CtSegmentLoop loops, CtSegmentLoop *pieces) {
  *pieces = nullptr;
  bool any = false;
  for (CtSegmentLoop l = loops; l; l = l->next) {
    /* A closed loop that settled to nothing bounds nothing and cuts
     * nothing: the cells about it take their class from the others, as
     * the classification's do. */
    if ((l->flags & FA_LOOP_CLOSED) && (l->flags & FA_LOOP_DEGENERATE)) continue;
    any = fa_loop_clip_to_box(box, l, g_tc.make_data, pieces, CV_TRUE, g_tc.share) || any;
  }
  if (any) return FA_TRIM_CROSSED;
  CtDouble cu = (box[0] + box[1]) / 2, cv = (box[2] + box[3]) / 2;
  int count = 0;
  for (CtSegmentLoop l = g_tc.classification; l; l = l->next) {
    if (!(l->flags & FA_LOOP_CLOSED) || (l->flags & (FA_LOOP_POINT | FA_LOOP_DEGENERATE))) continue;
    count += fa_point_inside_loop(cu, cv, l);
  }
  return count & 1 ? FA_TRIM_INSIDE : FA_TRIM_OUTSIDE;
}

TrimCell *new_trim_cell(FaTrimClass cls, CtSegmentLoop pieces) {
  auto *t = static_cast<TrimCell *>(ss_flist_allocate_own(g_tc.cell_pool));
  if (!t) return nullptr;
  *t = TrimCell{pieces, 0, cls, 0};
  return t;
}

void release_trim_cell(CtPointer data) {
  auto *t = static_cast<TrimCell *>(data);
  if (!t) return;
  fa_loops_destroy(&t->pieces, CV_FALSE, nullptr);
  ss_flist_deallocate_own(g_tc.cell_pool, t);
}

void free_cover(CoverRecord *cover) {
  if (!cover) return;
  fa_loops_destroy(&cover->prepared, CV_TRUE, nullptr);
  fa_loops_destroy(&cover->classification, CV_TRUE, nullptr);
  mm_free(cover);
}

CtNat8 cover_decide(FaQuadCell *cell, FaQuadCell *parent) {
  TrimCell *t = trim_cell(cell);
  if (t) t->decided = 1;
  CtSegment c0 = corner(cell, 0), c2 = corner(cell, 2);
  if (fa_equal_at(c2->u, c0->u, kDegenerateCell) || fa_equal_at(c2->v, c0->v, kDegenerateCell))
    return FA_SPLIT_LEAF;
  if (t && t->cls == FA_TRIM_OUTSIDE) return FA_SPLIT_DISCARDED;
  if (!g_tc.decide) return FA_SPLIT_LEAF;
  return g_tc.decide(cell, parent);
}

CtPointer cover_midpoint(CtPointer a, CtPointer b) {
  auto *p = static_cast<CtSegment>(a), *q = static_cast<CtSegment>(b);
  CtDouble uv[2] = {(p->u + q->u) / 2, (p->v + q->v) / 2};
  if (g_tc.place) g_tc.place(p, q, uv);
  CtSegment s = CvSegmentCreate(uv, nullptr, nullptr);
  if (!s) {
    g_tc.failed = true;
    return nullptr;
  }
  /* A split placed elsewhere than the middle makes its data where it is. */
  if (g_tc.make_data)
    s->data = g_tc.place ? g_tc.make_data(s, nullptr, 0, 0) : g_tc.make_data(p, q, 0.5, 0);
  return s;
}

void cover_after_split(FaQuadCell *cell, FaQuadCell **children, CtNat8 code) {
  TrimCell *parent = trim_cell(cell);
  for (CtInt32 k = 0; k < fa_cell_child_count(cell); k++) {
    FaQuadCell *child = children[k];
    if (!child) continue;
    CtSegment c0 = corner(child, 0), c2 = corner(child, 2);
    const CtDouble box[4] = {c0->u, c2->u, c0->v, c2->v};
    CtSegmentLoop pieces = nullptr;
    FaTrimClass cls = parent ? static_cast<FaTrimClass>(parent->cls) : FA_TRIM_OUTSIDE;
    if (cls == FA_TRIM_CROSSED) cls = classify(box, parent->pieces, &pieces);
    TrimCell *t = new_trim_cell(cls, pieces);
    if (!t) {
      fa_loops_destroy(&pieces, CV_FALSE, nullptr);
      g_tc.failed = true;
    }
    fa_cell_set_data(child, t);
    if (t && cls != FA_TRIM_OUTSIDE) g_made.push_back(child);
  }
  if (g_tc.after_split) g_tc.after_split(cell, children, code);
}

void fix_last(CtSegmentLoop list) {
  for (; list; list = list->next) {
    if (!(list->flags & FA_LOOP_CLOSED) || !list->first) continue;
    CtSegment s = list->first;
    while (s->next != list->first) s = s->next;
    list->last = s;
  }
}

void polygon_adapter(CtInt32 n, CtPointer *data) {
  CtPointer user[8];
  for (CtInt32 i = 0; i < n && i < 8; i++) user[i] = static_cast<CtSegment>(data[i])->data;
  g_tc.output(n < 8 ? n : 8, user, 0);
}

void emit_cell(FaQuadCell *cell) {
  if (!fa_cell_is_leaf(cell) || fa_cell_split_code(cell) == FA_SPLIT_DISCARDED) return;
  TrimCell *t = trim_cell(cell);
  if (!t) return;
  if (t->cls == FA_TRIM_CROSSED)
    fa_cover_emit_partial_cell(cell, t->pieces, g_tc.mode, g_tc.make_data, g_tc.output);
  else if (t->cls == FA_TRIM_INSIDE)
    fa_tree_emit_polygons(cell, g_tc.mode, polygon_adapter);
}

FaReleaseData g_release;

/* ---- relinking the points cutting added to the prepared copies ---- */

struct Chain {
  CtSegment head, tail;
  void append(CtSegment s) {
    if (tail)
      tail->next = s;
    else
      head = s;
    tail = s;
  }
};

/* The segments of a run from s up to (not including) stop, each read
 * before the next is appended anywhere. */
template <typename Fn>
void each_until(CtSegment s, CtSegment stop, Fn fn) {
  while (s && s != stop) {
    CtSegment next = s->next;
    fn(s);
    s = next;
  }
}

/* Puts the trim segments passed over (dropped from the prepared copy) and
 * the prepared run (points cutting added) into out in their order along
 * the trim: each run point goes onto the first edge from the last placed
 * point on which it lies, else after the passed segments. */
void merge_run(Chain *out, CtSegment from, CtSegment dropped, CtSegment dropped_stop, CtSegment run,
               CtSegment run_stop, CtSegment to) {
  CtSegment a = from, d = dropped != dropped_stop ? dropped : nullptr;
  each_until(run, run_stop, [&](CtSegment r) {
    for (;;) {
      CtSegment b = d ? d : to;
      if (a && b && fa_point_between(r, a, b)) break;
      if (!d) break;
      CtSegment next = d->next == dropped_stop ? nullptr : d->next;
      out->append(d);
      a = d;
      d = next;
    }
    out->append(r);
    a = r;
  });
  if (d) each_until(d, dropped_stop, [&](CtSegment s) { out->append(s); });
}

void relink_loop(CtSegmentLoop trim, CtSegmentLoop prepared) {
  if (!trim->first || !prepared->first || (prepared->flags & FA_LOOP_SHARES)) return;
  const bool trim_closed = (trim->flags & FA_LOOP_CLOSED) != 0;
  const bool prepared_closed = (prepared->flags & FA_LOOP_CLOSED) != 0;
  trim->last->next = nullptr;
  prepared->last->next = nullptr;
  Chain out = {}, keep = {};
  CtSegment t = trim->first, p = prepared->first, last_t = nullptr;
  while (t && p) {
    if (t->data == p->data) {
      CtSegment tn = t->next, pn = p->next;
      out.append(t);
      keep.append(p);
      last_t = t;
      t = tn;
      p = pn;
      continue;
    }
    CtSegment t2 = nullptr, p2 = nullptr;
    for (CtSegment x = t; x && !t2; x = x->next)
      for (CtSegment y = p; y; y = y->next)
        if (x->data == y->data) {
          t2 = x;
          p2 = y;
          break;
        }
    if (!t2) {
      merge_run(&out, last_t, t, nullptr, p, nullptr, trim_closed ? trim->first : nullptr);
      t = p = nullptr;
      break;
    }
    CtSegment tn = t2->next, pn = p2->next;
    merge_run(&out, last_t, t, t2, p, p2, t2);
    out.append(t2);
    keep.append(p2);
    last_t = t2;
    t = tn;
    p = pn;
  }
  each_until(t, nullptr, [&](CtSegment s) { out.append(s); });
  each_until(p, nullptr, [&](CtSegment s) { out.append(s); });
  trim->first = out.head;
  trim->last = out.tail;
  out.tail->next = trim_closed ? out.head : nullptr;
  prepared->first = keep.head;
  prepared->last = keep.tail;
  if (keep.tail) keep.tail->next = prepared_closed ? keep.head : nullptr;
}

/* Walks the trim loops and their prepared copies in step, giving each
 * simplified loop back the points cutting added to its copy. */
void relink(CoverRecord *cover) {
  CtSegmentLoop p = cover->prepared;
  for (CtSegmentLoop t = cover->trims; t && p; t = t->next) {
    const CtSegmentFlag f = t->flags;
    if (f & FA_LOOP_DEGENERATE) {
      if (f & FA_LOOP_MATERIAL) continue;
      relink_loop(t, p);
      p = p->next;
    } else if (f & (FA_LOOP_OPEN | FA_LOOP_OUTER | FA_LOOP_HOLE | FA_LOOP_BOUNDARY)) {
      if (f & FA_LOOP_CHANGED) relink_loop(t, p);
      p = p->next;
    } else if ((f & FA_LOOP_POINT) && !(f & FA_LOOP_MATERIAL)) {
      p = p->next;
    }
  }
}

void release_vertex(CtPointer data) { CvSegmentDestroy(static_cast<CtSegment>(data), g_release); }

} // namespace

CtStatus fa_tcove_init(void) {
  if (g_tc.initialised) return CV_STATUS_ERROR_ARGUMENT;
  g_tc = TcoveState{};
  g_tc.cell_pool = CvFreeListCreate(0xd0032, sizeof(TrimCell));
  if (!g_tc.cell_pool) return CV_STATUS_ERROR_MEMORY;
  g_tc.share = CV_TRUE;
  g_tc.initialised = CV_TRUE;
  return 0;
}

CtStatus fa_tcove_reset(void) {
  if (!g_tc.initialised) return CV_STATUS_ERROR_ARGUMENT;
  return CvFreeListPurge(g_tc.cell_pool);
}

CtStatus fa_tcove_term(void) {
  if (!g_tc.initialised) return CV_STATUS_ERROR_ARGUMENT;
  CtStatus status = CvFreeListDestroy(g_tc.cell_pool);
  g_tc = TcoveState{};
  std::vector<FaQuadCell *>().swap(g_made);
  std::vector<FaQuadCell *>().swap(g_undecided);
  return status;
}

void fa_tcove_set_share(CtBoolean share) { g_tc.share = share; }

void fa_cover_set_place(FaCoverPlace place) { g_tc.place = place; }

FaTrimClass fa_cover_cell_class(const FaQuadCell *cell) {
  TrimCell *t = trim_cell(cell);
  return t ? static_cast<FaTrimClass>(t->cls) : FA_TRIM_OUTSIDE;
}

CtSegmentLoop fa_cover_cell_pieces(const FaQuadCell *cell) {
  TrimCell *t = trim_cell(cell);
  return t && t->cls == FA_TRIM_CROSSED ? t->pieces : nullptr;
}

FaQuadCell *fa_cover_create(const CtDouble box[4], CtPointer corner_data[4],
                            CtSegmentLoop *trim_loops, CtBoolean strict, FaMakeData make_data) {
  if (!trim_loops || !*trim_loops) return nullptr;
  g_tc.make_data = make_data;
  const CtDouble at[4][2] = {
      {box[0], box[2]}, {box[1], box[2]}, {box[1], box[3]}, {box[0], box[3]}};
  CtSegment corners[4] = {};
  bool ok = true;
  for (int k = 0; k < 4; k++)
    ok = (corners[k] = CvSegmentCreate(at[k], corner_data[k], nullptr)) && ok;
  auto drop_corners = [&] {
    for (CtSegment s : corners) CvSegmentDestroy(s, nullptr);
  };
  if (!ok) {
    drop_corners();
    fa_2d_note_failure();
    return nullptr;
  }
  CtDouble rect[4] = {box[0], box[1], box[2], box[3]};
  CtBoolean changed = CV_TRUE;
  CtInt32 inverted = 0;
  CtSegmentLoop prepared = nullptr, classification = nullptr;
  if (!fa_trim_prepare(trim_loops, rect, corners, CV_TRUE, strict, &changed, &inverted, make_data,
                       &prepared, &classification)) {
    drop_corners();
    fa_loops_destroy(&prepared, CV_TRUE, nullptr);
    fa_loops_destroy(&classification, CV_TRUE, nullptr);
    return nullptr;
  }
  auto *cover = static_cast<CoverRecord *>(mm_alloc(sizeof(CoverRecord)));
  if (cover) *cover = CoverRecord{changed, *trim_loops, prepared, classification};
  if (cover && inverted) {
    fa_seglist_begin();
    for (const CtDouble *p : at) CnNewSegment(p, nullptr, nullptr);
    cover->classification = fa_seglist_end(FA_LOOP_RECTANGLE, cover->classification);
    ok = !fa_seglist_failed();
  }
  if (!cover || !ok) {
    if (!cover) {
      fa_loops_destroy(&prepared, CV_TRUE, nullptr);
      fa_loops_destroy(&classification, CV_TRUE, nullptr);
    }
    free_cover(cover);
    drop_corners();
    fa_2d_note_failure();
    return nullptr;
  }
  g_tc.classification = cover->classification;
  CtSegmentLoop pieces = nullptr;
  FaTrimClass cls = classify(rect, cover->prepared, &pieces);
  if (cls == FA_TRIM_OUTSIDE || fa_2d_failed()) {
    fa_loops_destroy(&pieces, CV_FALSE, nullptr);
    free_cover(cover);
    drop_corners();
    return nullptr;
  }
  CtPointer data[4] = {corners[0], corners[1], corners[2], corners[3]};
  FaQuadCell *root = fa_tree_create(data);
  TrimCell *t = root ? new_trim_cell(cls, pieces) : nullptr;
  if (!t) {
    if (root) fa_tree_destroy(root, nullptr, nullptr);
    fa_loops_destroy(&pieces, CV_FALSE, nullptr);
    free_cover(cover);
    drop_corners();
    fa_2d_note_failure();
    return nullptr;
  }
  fa_tree_set_user(root, cover);
  fa_cell_set_data(root, t);
  return root;
}

void fa_cover_subdivide(FaQuadCell *root, FaQuadDecide decide, FaMakeData make_data,
                        FaQuadAfterSplit after_split) {
  if (!root) return;
  auto *cover = static_cast<CoverRecord *>(fa_tree_get_user(root));
  g_tc.decide = decide;
  g_tc.make_data = make_data;
  g_tc.after_split = after_split;
  g_tc.classification = cover->classification;
  g_tc.failed = false;
  g_made.clear();
  fa_tree_subdivide(root, 1, 0, cover_decide, cover_midpoint, cover_after_split);
  /* A split made to keep a neighbour within one level of a split cell, or
   * to match a seam, leaves its children undecided when the pass has gone
   * past the cell: beside a trim, a new side may pass close to a trim
   * point, and such splits repeated across one side halve a leaf into thin
   * strips. Further passes decide those children, until one splits none. */
  for (int pass = 0; pass < kUndecidedPasses && !g_tc.failed && !fa_qsubd_status(); pass++) {
    g_undecided.clear();
    for (FaQuadCell *cell : g_made) {
      const TrimCell *t = trim_cell(cell);
      if (fa_cell_is_leaf(cell) && fa_cell_split_code(cell) != FA_SPLIT_DISCARDED && !t->decided)
        g_undecided.push_back(cell);
    }
    g_made.clear();
    if (g_undecided.empty()) break;
    fa_tree_refine_cells(root, g_undecided.data(), static_cast<CtInt32>(g_undecided.size()), 1,
                         cover_decide, cover_midpoint, cover_after_split);
  }
  if (g_tc.failed) fa_2d_note_failure();
  fix_last(cover->trims);
  if (cover->changed) fix_last(cover->prepared);
}

void fa_cover_emit(FaQuadCell *root, CtNat32 mode, FaMakeData make_data, FaCoverOut output) {
  if (!root) return;
  g_tc.make_data = make_data;
  g_tc.output = output;
  g_tc.mode = mode;
  fa_tree_visit(root, emit_cell);
  auto *cover = static_cast<CoverRecord *>(fa_tree_get_user(root));
  if (cover->changed) relink(cover);
}

CtBoolean fa_point_between(CtSegment p, CtSegment a, CtSegment b) {
  bool defined = false;
  CtDouble t = 0;
  const CtDouble pa[2] = {p->u, p->v}, aa[2] = {a->u, a->v}, ba[2] = {b->u, b->v};
  for (int k = 0; k < 2; k++) {
    if (fa_equal_at(aa[k], ba[k], FA_EPSILON_2D)) {
      if (!fa_equal_at(pa[k], aa[k], FA_EPSILON_2D)) return CV_FALSE;
      continue;
    }
    const CtDouble tk = (pa[k] - aa[k]) / (ba[k] - aa[k]);
    if (defined && !fa_equal_at(t, tk, FA_EPSILON_2D)) return CV_FALSE;
    t = tk;
    defined = true;
  }
  return defined && (t > 0 || std::fabs(t) < FA_EPSILON_2D) && t < 1 &&
         std::fabs(t - 1) >= (std::fabs(t) + 2) * FA_EPSILON_2D;
}

void fa_cover_destroy(FaQuadCell *root, FaReleaseData release) {
  if (!root) return;
  free_cover(static_cast<CoverRecord *>(fa_tree_get_user(root)));
  fa_tree_set_user(root, nullptr);
  g_release = release;
  fa_tree_destroy(root, release_vertex, release_trim_cell);
  g_release = nullptr;
}
