/* pg_keep.cpp - keeping a primitive aside and putting it back in place. */
#include "pg_keep.h"

#include "pg_internal.h"

CtPrim pg_keep(CtPrim prim) {
  CtPrim copy = pg_copy_internal(prim, nullptr);
  pg_corr_free();
  return copy;
}

void pg_put_back(CtPrim prim, CtPrim kept) {
  if (prim && kept) pg_take_over(prim, kept);
}
