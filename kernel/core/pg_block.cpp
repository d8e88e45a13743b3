/* pg_block.cpp - the generic operations on property data blocks: make,
 * unmake, get, set, reset and copy between layouts.
 *
 * Primitive property callbacks take no block argument (the primitive's
 * block is prim->data); the others get the entity's block. A layout whose
 * blocks take no bytes hands out the module's zero block, which is never
 * written and never given back. */
#include "pg_internal.h"
#include "ss_flist.h"

static inline PgPropDesc *pg_desc_at(int e, int i) { return &pg_state->registry->entity[e].desc[i]; }

static CtStatus pg_call_create(CtPrim prim, int e, void *block, PgPropDesc *d) {
  if (e == 0) return ((CtPrimPropCreate)d->create)(prim);
  return ((CtPropCreate)d->create)(prim, block);
}

static CtStatus pg_call_destroy(CtPrim prim, int e, void *block, PgPropDesc *d) {
  if (e == 0) return ((CtPrimPropDestroy)d->destroy)(prim);
  return ((CtPropDestroy)d->destroy)(prim, block);
}

/* The do-nothing defaults are skipped: a fresh block is already zeroed. */
static void pg_run_creates(CtPrim prim, int e, PgLayout *l, void *block) {
  for (CtNat32 k = 0; k < l->nprops; k++) {
    PgPropDesc *d = pg_desc_at(e, l->present[k]);
    if (d->create != pg_noop_create(e)) (void)pg_call_create(prim, e, block, d);
  }
}

void *pg_block_make(CtPrim prim, int e) {
  PgLayout *l = pg_layout(prim, e);
  if (!l->pool) return pg_state->zero_block;
  void *b = ss_flist_allocate_own(l->pool);
  if (!b) return nullptr;
  memset(b, 0, l->block_size);
  pg_run_creates(prim, e, l, b);
  return b;
}

CtStatus pg_prim_block_make(CtPrim prim, PgLayout *l) {
  void *b = pg_state->zero_block;
  if (l->pool) {
    if (!(b = ss_flist_allocate_own(l->pool))) return CV_STATUS_WARNING_MEMORY;
    memset(b, 0, l->block_size);
  }
  prim->data = (unsigned char *)b;
  pg_run_creates(prim, 0, l, b);
  return 0;
}

CtStatus pg_block_unmake(CtPrim prim, int e, PgLayout *l, void *block) {
  if (!block) return 0;
  for (CtNat32 k = 0; k < l->nprops; k++) {
    PgPropDesc *d = pg_desc_at(e, l->present[k]);
    if (d->destroy != pg_noop_destroy(e)) (void)pg_call_destroy(prim, e, block, d);
  }
  if (l->pool && block != pg_state->zero_block) ss_flist_deallocate_own(l->pool, block);
  return 0;
}

/* True when p is a whole property identifier of entity e: bits above the
 * entity and index (p >> 16) name no property, as the declarations say. */
static bool pg_is_prop_of(CtProp p, int e) {
  return !(p >> 16) && pg_entity_index(p) == e && pg_prop_index(p) < PG_NPROPS;
}

CtStatus pg_run_create(CtPrim prim, int e, void *block, CtProp p) {
  return pg_call_create(prim, e, block, pg_desc_at(e, pg_prop_index(p)));
}

CtStatus pg_block_get(CtPrim prim, int e, void *block, CtProp p, CtData *out) {
  if (!out) return CV_STATUS_WARNING_ARGUMENT;
  int i = pg_prop_index(p);
  if (!pg_is_prop_of(p, e)) return CV_STATUS_WARNING_ARGUMENT;
  CtInt32 o = pg_layout(prim, e)->offset[i];
  if (o >= 0) {
    CvDataSetGenericPtr(out, (unsigned char *)block + o);
    return 0;
  }
  PgPropDesc *d = pg_desc_at(e, i);
  if (!d->declared) return CV_STATUS_WARNING_ARGUMENT;
  if (e == 0) return ((CtPrimPropDefault)d->deflt)(prim, out);
  return ((CtPropDefault)d->deflt)(prim, block, out);
}

CtStatus pg_block_set(CtPrim prim, int e, void **block, CtProp p, CtData *value) {
  if (!value || !value->value.ptr) return CV_STATUS_WARNING_ARGUMENT; /* no bytes to copy */
  int i = pg_prop_index(p);
  if (!pg_is_prop_of(p, e)) return CV_STATUS_WARNING_ARGUMENT;
  PgPropDesc *d = pg_desc_at(e, i);
  if (!d->declared) return CV_STATUS_WARNING_ARGUMENT;
  CtInt32 o = pg_layout(prim, e)->offset[i];
  if (o < 0) {
    if (d->size == 0) return 0; /* nothing to store */
    CtContents c = CvContentsUnion(prim->contents, 1, &p);
    if (!c) return CV_STATUS_WARNING_MEMORY;
    void *moved = *block;
    CtStatus s = pg_augment(prim, e == 0 ? nullptr : *block, c, &moved);
    if (s) return s;
    *block = e == 0 ? prim->data : moved;
    o = pg_layout(prim, e)->offset[i];
    if (o < 0 || !*block) return CV_STATUS_WARNING_MEMORY;
  }
  memcpy((unsigned char *)*block + o, value->value.ptr, d->size);
  return 0;
}

CtStatus pg_block_reset(CtPrim prim, int e, void *block, CtProp p) {
  int i = pg_prop_index(p);
  if (!pg_is_prop_of(p, e)) return CV_STATUS_WARNING_ARGUMENT;
  if (pg_layout(prim, e)->offset[i] < 0) return 0;
  return pg_call_create(prim, e, block, pg_desc_at(e, i));
}

CtStatus pg_block_copy(CtPrim sprim, PgLayout *sl, void *sb, CtPrim dprim, PgLayout *dl, void *db,
                       int e) {
  for (int i = 0; i < PG_NPROPS; i++) {
    if (sl->offset[i] < 0 || dl->offset[i] < 0) continue;
    PgPropDesc *d = pg_desc_at(e, i);
    if (d->copy) {
      if (e == 0)
        (void)((CtPrimPropCopy)d->copy)(sprim, dprim);
      else
        (void)((CtPropCopy)d->copy)(sprim, sb, dprim, db);
    } else {
      memcpy((unsigned char *)db + dl->offset[i], (unsigned char *)sb + sl->offset[i], d->size);
    }
  }
  return 0;
}
