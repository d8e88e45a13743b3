/* pg_augment.cpp - moving a primitive to another contents in place, so
 * that its handle stays valid.
 *
 * When only the primitive's own layout changes, its data block is swapped
 * for one of the new layout. Otherwise the primitive is copied into the
 * new contents and takes over the copy's blocks; the caller's polygon,
 * edge or vertex is answered with its new address through the copy's
 * correspondence table. */
#include "pg_internal.h"
#include "ss_flist.h"

static const CtProp pg_ring_props[3] = {CV_PROP_PRIM_POLYS, CV_PROP_PRIM_EDGES,
                                        CV_PROP_PRIM_VERTS};

static CtStatus pg_swap_prim_block(CtPrim prim, CtContents c) {
  PgLayout *ol = prim->contents->layout[0], *nl = c->layout[0];
  void *nb = pg_state->zero_block;
  if (nl->pool) {
    if (!(nb = ss_flist_allocate_own(nl->pool))) return CV_STATUS_WARNING_MEMORY;
    memset(nb, 0, nl->block_size);
  }
  /* Properties the new layout drops release what they own. */
  for (int i = 0; i < PG_NPROPS; i++)
    if (ol->offset[i] >= 0 && nl->offset[i] < 0) {
      PgPropDesc *d = &pg_state->registry->entity[0].desc[i];
      (void)((CtPrimPropDestroy)d->destroy)(prim);
    }
  for (int i = 0; i < PG_NPROPS; i++)
    if (ol->offset[i] >= 0 && nl->offset[i] >= 0)
      memcpy((unsigned char *)nb + nl->offset[i], prim->data + ol->offset[i], nl->size[i]);
  void *old = prim->data;
  prim->contents = c;
  prim->data = (unsigned char *)nb;
  for (int i = 0; i < PG_NPROPS; i++)
    if (nl->offset[i] >= 0 && ol->offset[i] < 0)
      (void)pg_run_create(prim, 0, nb, (CtNat32)0x100 | i);
  if (ol->pool && old != pg_state->zero_block) ss_flist_deallocate_own(ol->pool, old);
  return 0;
}

static CtStatus pg_reset_poly(CtPrim prim, void *poly, void *) {
  pg_block_reset(prim, 1, poly, CV_PROP_POLY_PRIM);
  pg_block_reset(prim, 1, poly, CV_PROP_POLY_AREA);
  pg_block_reset(prim, 1, poly, CV_PROP_POLY_SQRT_AREA);
  pg_block_reset(prim, 1, poly, CV_PROP_POLY_ANGLE);
  return 0;
}

CtStatus pg_augment(CtPrim prim, void *entity, CtContents c, void **moved) {
  if (moved) *moved = entity;
  if (!prim || !c || c == prim->contents) return 0;
  const CtContents old = prim->contents;
  if (old->layout[1] == c->layout[1] && old->layout[2] == c->layout[2] &&
      old->layout[3] == c->layout[3])
    return pg_swap_prim_block(prim, c);

  CtPrim copy = pg_copy_internal(prim, c);
  if (!copy) {
    pg_corr_free();
    return CV_STATUS_WARNING_MEMORY;
  }
  if (moved) *moved = pg_corr_lookup(entity);
  pg_corr_free();
  pg_take_over(prim, copy);
  return 0;
}

void pg_take_over(CtPrim prim, CtPrim copy) {
  pg_polygon_destroy(prim, nullptr);
  pg_edge_destroy(prim, nullptr);
  pg_vertex_destroy(prim, nullptr);
  for (CtProp p : pg_ring_props) pg_set_ptr(prim, prim->data, p, nullptr);
  /* The copy shares the procedural data: the old block must not release it. */
  pg_set_ptr(prim, prim->data, CV_PROP_PRIM_PROCDATA, nullptr);
  pg_block_unmake(prim, 0, prim->contents->layout[0], prim->data);
  prim->contents = copy->contents;
  prim->data = copy->data;
  prim->flags = copy->flags;
  ss_flist_deallocate_own(pg_state->prim_pool, copy);
  pg_ring_walk(prim, 1, pg_reset_poly, nullptr);
}
