/* pg_contents.cpp - layouts, interned contents and vertex interpolation
 * plans.
 *
 * A layout is made once per (entity, property set) and kept for the life
 * of the module; a contents is the interned quadruple of layouts. Offsets
 * put the 8-byte class first, then the 4-byte class, then the 2-byte class,
 * each in index order, so a block never stores its own layout. Properties
 * of 12-byte elements (colours, vectors) are float triples and join the
 * 4-byte class. */
#include "mm_alloc.h"
#include "pg_internal.h"
#include "interp/ss_journ.h"
#include "ss_flist.h"

// The result indexes pg_class_bytes as well as the total and next arrays of pg_layout_find, so the
// numbering must stay the same in all of them. Any size other than 8 or 2 falls into class 1.
static int pg_size_class(CtNat32 elem) {
  if (elem == 8) return 0;
  if (elem == 2) return 2;
  return 1; /* 4 and 12 */
}

static const CtNat32 pg_class_bytes[3] = {8, 4, 2};

// Answers the one shared layout for this entity and mask, building it on first request. Two passes
// do the work: the first sums sizes per class, the second hands out offsets, since a class can
// start only once the totals before it are known.
PgLayout *pg_layout_find(int e, uint64_t mask) {
  for (PgLayout *l = pg_state->layouts[e]; l; l = l->next)
    if (l->mask == mask) return l;
  PgLayout *l = (PgLayout *)ss_flist_allocate_own(pg_state->layout_pool);
  if (!l) return nullptr;
  memset(l, 0, sizeof *l);
  l->entity = (CtNat32)e + 1;
  l->mask = mask;
  CtNat32 total[3] = {0, 0, 0}, block = 0, largest = 1;
  PgEntityRegistry *er = &pg_state->registry->entity[e];
  for (int i = 0; i < PG_NPROPS; i++) {
    // 0 is a valid offset, so absence needs its own mark; the zeroing above is not enough.
    l->offset[i] = -1;
    if (!(mask >> i & 1)) continue;
    PgPropDesc *d = &er->desc[i];
    // A bit set for an undeclared or zero-sized property stays in the mask but gets no offset.
    if (!d->declared || d->size == 0) continue;
    CtNat32 elem = pg_type_size(d->type);
    int c = pg_size_class(elem);
    total[c] += d->size;
    block += d->size;
    l->nprops++;
    if (pg_class_bytes[c] > largest) largest = pg_class_bytes[c];
  }
  // Rounds up to the widest class in use, so consecutive blocks stay aligned. With 16, 12 and 2
  // bytes in the three classes the sum is 30 and the block becomes 32. An empty layout keeps
  // largest at 1 and block at 0.
  block = (block + largest - 1) / largest * largest;
  // Start of each class. For totals of 16, 12 and 2 the starts are 0, 16 and 28.
  CtNat32 next[3] = {0, total[0], total[0] + total[1]};
  CtNat32 k = 0;
  for (int i = 0; i < PG_NPROPS; i++) {
    if (!(mask >> i & 1)) continue;
    PgPropDesc *d = &er->desc[i];
    if (!d->declared || d->size == 0) continue;
    int c = pg_size_class(pg_type_size(d->type));
    l->offset[i] = (CtInt16)next[c];
    l->present[k++] = (CtNat8)i;
    l->size[i] = d->size;
    next[c] += d->size;
  }
  l->block_size = block;
  // A layout without properties has no pool, and a null pool is how the block code recognises it.
  if (block != 0) {
    // The serial gives each layout's pool an identifier of its own.
    l->pool = CvFreeListCreate(PG_POOL_BLOCK + pg_state->layout_serial++, block);
    if (!l->pool) {
      ss_flist_deallocate_own(pg_state->layout_pool, l);
      return nullptr;
    }
  }
  // Linked only once complete, so a failed pool creation leaves nothing half-made for later
  // searches to find.
  l->next = pg_state->layouts[e];
  pg_state->layouts[e] = l;
  return l;
}

/* Sorts a copy of the plan's linear entries by offset and merges entries
 * that end where the next begins. */
static void pg_plan_runs(PgVertInterp *p) {
  // Insertion sort: larger offsets shift up one place until the new entry fits. The linear array
  // itself keeps its order.
  for (CtNat32 k = 0; k < p->nlinear; k++) {
    PgLinear e = p->linear[k];
    CtNat32 at = k;
    while (at > 0 && p->runs[at - 1].offset > e.offset) {
      p->runs[at] = p->runs[at - 1];
      at--;
    }
    p->runs[at] = e;
  }
  // Merging works in place, as n never passes k. A run at offset 0 with 3 floats ends at 12, so an
  // entry at 12 with 1 float extends it to 4 floats.
  CtNat32 n = 0;
  for (CtNat32 k = 0; k < p->nlinear; k++) {
    if (n > 0 && p->runs[n - 1].offset + 4 * p->runs[n - 1].nfloats == p->runs[k].offset)
      p->runs[n - 1].nfloats += p->runs[k].nfloats;
    else
      p->runs[n++] = p->runs[k];
  }
  p->nruns = n;
}

/* The plan of a vertex layout: which bytes interpolation touches and how. */
static PgVertInterp *pg_plan_for(PgLayout *vl) {
  // Keyed by the vertex layout alone, so contents that differ only in their other entities share
  // one plan.
  for (PgVertInterp *p = pg_state->plans; p; p = p->next)
    if (p->layout == vl) return p;
  PgVertInterp *p = (PgVertInterp *)ss_flist_allocate_own(pg_state->plan_pool);
  if (!p) return nullptr;
  memset(p, 0, sizeof *p);
  p->layout = vl;
  // Each property adds at most one entry to any of these arrays, so the property count bounds them
  // all. The minimum of 1 avoids a zero-byte request, whose null answer would look like a failure.
  CtNat32 n = vl->nprops ? vl->nprops : 1;
  p->linear = (PgLinear *)mm_alloc(n * sizeof(PgLinear));
  p->custom = (CtVertInterpolate *)mm_alloc(n * sizeof(CtVertInterpolate));
  p->normal = (CtNat32 *)mm_alloc(n * sizeof(CtNat32));
  p->copy = (PgLinear *)mm_alloc(n * sizeof(PgLinear));
  p->runs = (PgLinear *)mm_alloc(n * sizeof(PgLinear));
  if (!p->linear || !p->custom || !p->normal || !p->copy || !p->runs) {
    mm_free(p->linear), mm_free(p->custom), mm_free(p->normal), mm_free(p->copy);
    mm_free(p->runs);
    ss_flist_deallocate_own(pg_state->plan_pool, p);
    return nullptr;
  }
  PgEntityRegistry *er = &pg_state->registry->entity[3];
  for (int i = 0; i < PG_NPROPS; i++) {
    if (vl->offset[i] < 0) continue;
    PgPropDesc *d = &er->desc[i];
    CtFunction f = d->interp;
    CtNat32 off = (CtNat32)vl->offset[i];
    // Normalised properties are interpolated linearly too; their offset is recorded a second time
    // in the normal list.
    if (f == (CtFunction)pg_interp_linear || f == (CtFunction)pg_interp_normalise) {
      p->linear[p->nlinear].offset = off;
      p->linear[p->nlinear].nfloats = d->size / 4;
      p->nlinear++;
      if (f == (CtFunction)pg_interp_normalise) p->normal[p->nnormal++] = off;
    } else if (f == (CtFunction)pg_interp_copy) {
      p->copy[p->ncopy].offset = off;
      // For copy entries nfloats holds a byte count, not a number of floats as in the linear list.
      p->copy[p->ncopy++].nfloats = d->size;
    } else if (f && f != (CtFunction)pg_interp_none) {
      p->custom[p->ncustom++] = (CtVertInterpolate)f;
    }
  }
  pg_plan_runs(p);
  p->next = pg_state->plans;
  pg_state->plans = p;
  return p;
}

// Since a layout is unique per entity and mask, comparing the four layout pointers is enough to
// recognise equal contents, and callers may compare contents by pointer. Layouts made before a
// failure stay listed for reuse.
CtContents pg_contents_intern(const uint64_t masks[PG_NENTITIES]) {
  PgLayout *l[PG_NENTITIES];
  for (int e = 0; e < PG_NENTITIES; e++)
    if (!(l[e] = pg_layout_find(e, masks[e]))) return nullptr;
  CtContents d = pg_state->default_contents;
  if (d && !memcmp(d->layout, l, sizeof l)) return d;
  for (CtContents c = pg_state->contents_list; c; c = c->next)
    if (!memcmp(c->layout, l, sizeof l)) return c;
  CtContents c = (CtContents)ss_flist_allocate_own(pg_state->contents_pool);
  if (!c) return nullptr;
  memcpy(c->layout, l, sizeof l);
  if (!(c->plan = pg_plan_for(l[3]))) {
    ss_flist_deallocate_own(pg_state->contents_pool, c);
    return nullptr;
  }
  c->next = pg_state->contents_list;
  pg_state->contents_list = c;
  return c;
}

CtStatus pg_contents_init(void) {
  pg_state->contents_pool = CvFreeListCreate(PG_POOL_CONTENTS, sizeof(struct PgContents));
  pg_state->layout_pool = CvFreeListCreate(PG_POOL_LAYOUT, sizeof(PgLayout));
  pg_state->plan_pool = CvFreeListCreate(PG_POOL_PLAN, sizeof(PgVertInterp));
  if (!pg_state->contents_pool || !pg_state->layout_pool || !pg_state->plan_pool)
    return CV_STATUS_WARNING_MEMORY;
  // Declarations must precede the first interning: a layout gives offsets only to properties
  // already declared, and is not rebuilt afterwards.
  CtStatus s = pg_builtin_declare();
  if (s) return s;
  uint64_t masks[PG_NENTITIES];
  for (int e = 0; e < PG_NENTITIES; e++) masks[e] = pg_state->registry->entity[e].mandatory;
  pg_state->default_contents = pg_contents_intern(masks);
  return pg_state->default_contents ? 0 : CV_STATUS_WARNING_MEMORY;
}

void pg_contents_term(void) {
  // The arrays come from mm_alloc, not from the plan pool, so they are released one by one, while
  // the plan records that point to them still exist. The same order holds for the layouts' pools
  // below.
  for (PgVertInterp *p = pg_state->plans; p; p = p->next)
    mm_free(p->linear), mm_free(p->custom), mm_free(p->normal), mm_free(p->copy), mm_free(p->runs);
  pg_state->plans = nullptr;
  for (int e = 0; e < PG_NENTITIES; e++) {
    for (PgLayout *l = pg_state->layouts[e]; l; l = l->next) CvFreeListDestroy(l->pool);
    pg_state->layouts[e] = nullptr;
  }
  CvFreeListDestroy(pg_state->plan_pool);
  CvFreeListDestroy(pg_state->layout_pool);
  CvFreeListDestroy(pg_state->contents_pool);
  pg_state->plan_pool = pg_state->layout_pool = pg_state->contents_pool = nullptr;
  pg_state->contents_list = pg_state->default_contents = nullptr;
  mm_free(pg_state->match_list);
  pg_state->match_list = nullptr;
  pg_state->match_capacity = 0;
}

/* ---- the contents interface ---- */

static void pg_masks_of(CtContents c, uint64_t masks[PG_NENTITIES]) {
  if (!c) c = pg_state->default_contents;
  for (int e = 0; e < PG_NENTITIES; e++) masks[e] = c->layout[e]->mask;
}

// Works on a copy of the masks and leaves c untouched. Removing index 2 from mask 5 gives mask 1;
// adding a property already present leads back to the same interned contents.
static CtContents pg_change(CtContents c, CtNat32 n, CtProp props[], bool add) {
  if (!pg_state) return nullptr;
  uint64_t m[PG_NENTITIES];
  pg_masks_of(c, m);
  for (CtNat32 k = 0; k < n && props; k++) {
    /* Only declared properties: a bit without a descriptor would give a
     * layout that a later declaration of that index finds but cannot use. */
    if (!pg_desc(props[k])) continue;
    int e = pg_entity_index(props[k]), i = pg_prop_index(props[k]);
    if (add)
      m[e] |= (uint64_t)1 << i;
    else
      m[e] &= ~((uint64_t)1 << i);
  }
  return pg_contents_intern(m);
}

CtContents CvContentsMatch(CtNat32 n, CtProp props[]) {
  if (!pg_state) return nullptr;
  uint64_t m[PG_NENTITIES];
  // Starts from the mandatory sets, not from the default contents, so CvContentsSetDefault has no
  // influence here.
  for (int e = 0; e < PG_NENTITIES; e++) m[e] = pg_state->registry->entity[e].mandatory;
  for (CtNat32 k = 0; k < n && props; k++) {
    if (!pg_desc(props[k])) continue; /* as in pg_change */
    int e = pg_entity_index(props[k]), i = pg_prop_index(props[k]);
    m[e] |= (uint64_t)1 << i;
  }
  return pg_contents_intern(m);
}

CtContents CvContentsUnion(CtContents c, CtNat32 n, CtProp props[]) {
  return pg_change(c, n, props, true);
}

CtContents CvContentsSubtract(CtContents c, CtNat32 n, CtProp props[]) {
  return pg_change(c, n, props, false);
}

CtContents CvContentsUnionContents(CtContents a, CtContents b, CtGeomEntity mask) {
  if (!pg_state) return nullptr;
  // The shortcuts hold only for the full mask. Two null arguments then give null, whereas with a
  // partial mask null stands for the default contents.
  if (!a && mask == CV_GEOM_ENTITY_ALL) return b;
  if ((!b || b == a) && mask == CV_GEOM_ENTITY_ALL) return a;
  uint64_t ma[PG_NENTITIES], mb[PG_NENTITIES];
  pg_masks_of(a, ma);
  pg_masks_of(b, mb);
  /* Entities outside the mask keep a's set. */
  for (int e = 0; e < PG_NENTITIES; e++)
    if (mask >> e & 1) ma[e] |= mb[e];
  return pg_contents_intern(ma);
}

CtBoolean CvContentsIsSubset(CtContents a, CtContents b, CtGeomEntity mask) {
  // Null counts as the empty set here, not as the default contents.
  if (!a) return CV_TRUE;
  if (!b) return CV_FALSE;
  for (int e = 0; e < PG_NENTITIES; e++) {
    if (!(mask >> e & 1)) continue;
    PgLayout *la = a->layout[e], *lb = b->layout[e];
    // Compares offsets rather than masks, so only properties that really occupy space count.
    for (int i = 0; i < PG_NPROPS; i++)
      if (la->offset[i] >= 0 && lb->offset[i] < 0) return CV_FALSE;
  }
  return CV_TRUE;
}

// The list handed out is a single buffer kept in pg_state: the next call overwrites or moves it,
// and pg_contents_term frees it. Callers must not free it.
CtStatus CvPropertiesMatch(CtContents c, CtNat32 *n, CtProp **list) {
  if (!pg_state) return CV_STATUS_FAILED;
  if (!c) c = pg_state->default_contents;
  CtNat32 total = 0;
  for (int e = 0; e < PG_NENTITIES; e++) total += c->layout[e]->nprops;
  if (total > pg_state->match_capacity) {
    // Held in a separate variable so that a failed growth leaves the old buffer and its capacity
    // valid.
    CtProp *grown = (CtProp *)mm_realloc(pg_state->match_list, total * sizeof(CtProp));
    if (!grown) {
      if (n) *n = 0;
      return CV_STATUS_WARNING_MEMORY;
    }
    pg_state->match_list = grown;
    pg_state->match_capacity = total;
  }
  // Each entry packs entity number plus one above the index byte: vertex property 2 becomes 4 *
  // 256 + 2 = 1026.
  CtNat32 k = 0;
  for (int e = 0; e < PG_NENTITIES; e++)
    for (int i = 0; i < PG_NPROPS; i++)
      if (c->layout[e]->offset[i] >= 0) pg_state->match_list[k++] = (CtNat32)(e + 1) << 8 | i;
  if (n) *n = k;
  if (list) *list = pg_state->match_list;
  return 0;
}

CtInt32 CvContentsFindOffset(CtContents c, CtProp p) {
  int e = pg_entity_index(p), i = pg_prop_index(p);
  // Null contents answer -1, the same as an absent property; the default is not substituted.
  if (!c || e < 0 || e >= PG_NENTITIES || i >= PG_NPROPS) return -1;
  return c->layout[e]->offset[i];
}

SS_JOURNALLED(CtStatus, CvContentsSetDefault, (CtContents c), c) {
  // Null is ignored yet still reports success. The previous default remains in contents_list, so
  // interning still finds it.
  if (c && pg_state) pg_state->default_contents = c;
  return 0;
}

CtContents CvContentsGetDefault(void) { return pg_state ? pg_state->default_contents : nullptr; }

CtStatus CvContentsDebug(CtContents) { return 0; }
