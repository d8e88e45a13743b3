/* pg_expand.cpp - CvPrimitiveExpand: the per-type dispatch, the repeat-
 * until-simple driver, retained expansions, the expansion of a whole
 * reference list, and the expansion of transformed polygon primitives into
 * world-space copies.
 *
 * Expansion never posts a diagnostic: a primitive that cannot be expanded
 * answers null, and renderers then draw it as it is. A primitive that
 * should have expanded and could not (its faceting failed and said so,
 * memory ran out, a group contains itself) leaves its status for the
 * execute that asked it (ss_execute_note_left_out), so that the drawing
 * that left it out fails. */
#include "pg_expand.h"
#include "xf_apply.h"
#include "xf_prim.h"
#include "ss_handle.h"
#include "pg_services.h"
#include "ss_modules.h"
#include "interp/ss_journ.h"

typedef CtPref (*PgSurfaceExpand)(CtPrim prim, CtContents contents, CtExpand flags);

void pg_expand_note_failure(CtStatus status) {
  ss_execute_note_left_out((status & CV_STATUS_FAILED) ? status : CV_STATUS_FAILED);
}

/* A surface or NC expansion through its module's callback, which tells
 * its status in the kernel's status word: a failure there with nothing
 * made (null, or a list naming nothing) is noted. The word is left as the
 * callback left it. */
static CtPref pg_expand_by_callback(CtFunction fn, CtPrim prim, CtContents contents,
                                    CtExpand flags) {
  CtPref list = ((PgSurfaceExpand)fn)(prim, contents, flags);
  const CtStatus said = *ss_status_word(&pg_state->status_stand_in);
  if ((said & CV_STATUS_FAILED) && !(said & CV_STATUS_INTERRUPTED) &&
      (!list || (list->next == list && !list->item)))
    pg_expand_note_failure(said);
  return list;
}

CtStatus pg_prim_destroy_if_temporary(CtPrim prim) {
  if (prim && (prim->flags & CV_PRIM_FLAG_TEMPORARY)) return CvPrimitiveDestroy(prim);
  return 0;
}

CtPref pg_expand_one(CtPrim prim, CtContents contents, CtExpand flags) {
  switch (prim->flags & CV_PRIM_TYPE_MASK) {
    case CV_PRIM_TYPE_POLY:
    case CV_PRIM_TYPE_POLY_WITH_HOLES:
    case CV_PRIM_TYPE_MESH:
    case CV_PRIM_TYPE_MESH_WITH_HOLES: return pg_expand_transformed(prim, contents, flags);
    case CV_PRIM_TYPE_POLY_LINE:
    case CV_PRIM_TYPE_POLY_LINE_SET: {
      if (contents) {
        CtProp more[] = {CV_PROP_VERT_SCREEN, CV_PROP_PRIM_POLYS, CV_PROP_PRIM_VERTS};
        contents = CvContentsUnion(contents, 3, more);
      }
      CtPref list = pg_expand_transformed(prim, contents, flags);
      return list ? list : pg_expand_lines(prim, contents, flags);
    }
    case CV_PRIM_TYPE_GROUP: return pg_expand_group(prim, contents, flags);
    case CV_PRIM_TYPE_INSTANCE: return pg_expand_instance(prim, contents, flags);
    case CV_PRIM_TYPE_SURFACE:
      if (!pg_state->surface_expand) return nullptr;
      return pg_expand_by_callback(pg_state->surface_expand, prim,
                                   contents ? contents : pg_state->expand.expansion, flags);
    case CV_PRIM_TYPE_NC:
      if (!pg_state->nc_expand) return nullptr;
      return pg_expand_by_callback(pg_state->nc_expand, prim, contents, flags);
    case CV_PRIM_TYPE_PROCEDURAL: return pg_expand_procedural(prim, contents, flags);
    default: return nullptr;
  }
}

/* Expansions one full expand may make. No real scene comes near it; a
 * group that contains itself (through its member list) would otherwise
 * expand for ever. */
#define PG_EXPAND_STEP_LIMIT (1u << 20)

CtPref pg_expand_full(CtPref work, CtContents contents, CtExpand flags) {
  CtPref result = nullptr;
  CtNat32 steps = 0;
  while (work) {
    CtPref node;
    work = ss_gref_take(work, &node);
    CtPrim prim = (CtPrim)node->item;
    if (!prim) {
      pg_ref_destroy_own(node);
      continue;
    }
    CtPref more = pg_expand_one(prim, contents, flags);
    if (more && ++steps > PG_EXPAND_STEP_LIMIT) {
      pg_expand_note_failure(CV_STATUS_FAILED);
      pg_ref_release_own(more);
      pg_ref_release_own(node);
      pg_ref_release_own(work);
      pg_ref_release_own(result);
      return nullptr;
    }
    if (more) {
      work = ss_gref_splice(work, more);
      pg_ref_release_own(node);
    } else {
      result = ss_gref_splice(result, node);
    }
  }
  return result;
}

static CtStatus pg_set_parent(CtPrim prim, CtPrim parent) {
  CtProp parent_prop[] = {CV_PROP_PRIM_PARENT};
  CtContents c = CvContentsUnion(CvPrimitiveGetContents(prim), 1, parent_prop);
  CtStatus status = c ? pg_set_contents(prim, c) : CV_STATUS_FAILED;
  return status | pg_prim_set_pointer(prim, CV_PROP_PRIM_PARENT, parent);
}

/* Journalled as one call: the copies and lists it makes inside are its own. */
SS_JOURNALLED(CtPref, CvPrimitiveExpand, (CtPrim prim, CtContents contents, CtExpand flags), prim,
              contents, flags) {
  if (!prim || !pg_state) return nullptr;
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveExpand")) return nullptr;
  return pg_expand_own(prim, contents, flags);
}

CtPref pg_expand_own(CtPrim prim, CtContents contents, CtExpand flags) {
  if (!prim || !pg_state) return nullptr;
  if (!pg_expand_ready()) return nullptr;
  if (pg_state->expand_contents)
    contents = CvContentsUnionContents(contents, pg_state->expand_contents, CV_GEOM_ENTITY_ALL);
  if (prim->flags & CV_PRIM_FLAG_RETAINED)
    return CvPrimitiveReferenceCopy((CtPref)pg_prim_pointer(prim, CV_PROP_PRIM_RETAINED), CV_FALSE);
  CtExpand f = flags & ~CV_EXPAND_RETAIN;
  CtPref result;
  if (f & CV_EXPAND_FULL) {
    CtPref one = CvGenericReferenceCreate(prim);
    result = one ? pg_expand_full(one, contents, f) : nullptr;
  } else {
    result = pg_expand_one(prim, contents, f);
  }
  if (!result) return nullptr;
  bool names_source = false;
  {
    CtPref node = result;
    do {
      node = node->next;
      if (node->item == prim) names_source = true;
    } while (node != result);
  }
  /* A list naming the source itself is not kept on it: destroying the
   * source would then destroy the source again. */
  if ((flags & CV_EXPAND_RETAIN) && !names_source) {
    CtPref node = result;
    do {
      node = node->next;
      CtPrim p = (CtPrim)node->item;
      if (p && p != prim) pg_set_flags(p, p->flags & ~CV_PRIM_FLAG_TEMPORARY);
    } while (node != result);
    CtPref answer = CvPrimitiveReferenceCopy(result, CV_FALSE);
    if (!answer || pg_prim_set_pointer(prim, CV_PROP_PRIM_RETAINED, result) != 0) {
      /* Not kept: hand the results out as temporaries after all. */
      CvPrimitiveReferenceDestroy(answer, CV_FALSE);
      node = result;
      do {
        node = node->next;
        CtPrim p = (CtPrim)node->item;
        if (p && p != prim) pg_set_flags(p, p->flags | CV_PRIM_FLAG_TEMPORARY);
      } while (node != result);
    } else {
      pg_set_flags(prim, prim->flags | CV_PRIM_FLAG_RETAINED);
      result = answer;
    }
  }
  if (flags & CV_EXPAND_PARENT) {
    CtPref node = result;
    do {
      node = node->next;
      CtPrim p = (CtPrim)node->item;
      if (p && p != prim) pg_set_parent(p, prim);
    } while (node != result);
  }
  return result;
}

CtPref CvPrimitiveReferenceExpand(CtPref list, CtExpand flags) {
  if (!list || ss_ring_check(list, SS_KIND_PRIM, "CvPrimitiveReferenceExpand")) return nullptr;
  CtPref result = nullptr;
  CtPref node = list;
  do {
    node = node->next;
    CtPrim prim = (CtPrim)node->item;
    if (!prim) continue; /* a node naming nothing gives nothing */
    CtPref part = CvPrimitiveExpand(prim, nullptr, flags);
    if (!part) part = CvPrimitiveReferenceCreate(prim);
    if (!part) {
      /* Out of references: what was made so far goes, temporaries with it;
       * the source list and its primitives are untouched. */
      CvPrimitiveReferenceRelease(result);
      return nullptr;
    }
    result = CvPrimitiveReferenceAppend(result, part);
  } while (node != list);
  return result;
}

/* ---- transformed polygon primitives ---- */

typedef struct PgMapContext {
  /* Holder rule: the kernel's own (one call). */
  CtTransform t;
  CtInt32 world, normal;
} PgMapContext;

static CtStatus pg_map_vertex(CtPrim, void *vert, void *context) {
  const PgMapContext *c = (const PgMapContext *)context;
  unsigned char *v = (unsigned char *)vert;
  CtPoint before, after;
  memcpy(&before, v + c->world, sizeof before);
  CtStatus status = xf_own_point(&after, &before, c->t);
  memcpy(v + c->world, &after, sizeof after);
  if (c->normal >= 0) {
    CtVector n, mapped;
    memcpy(&n, v + c->normal, sizeof n);
    status |= xf_own_normal(&mapped, &before, &n, c->t);
    memcpy(v + c->normal, &mapped, sizeof mapped);
  }
  return status;
}

static CtStatus pg_reset_plane(CtPrim prim, void *poly, void *) {
  return pg_polygon_reset_own(prim, (CtPoly)poly, CV_PROP_POLY_PLANE);
}

CtPref pg_expand_transformed(CtPrim prim, CtContents contents, CtExpand flags) {
  if (!(prim->flags & CV_PRIM_FLAG_TRANSFORM)) return nullptr;
  CtContents source = CvPrimitiveGetContents(prim);
  CtContents target = source;
  if (contents) {
    target = contents;
    if (CvContentsFindOffset(source, CV_PROP_VERT_NORMAL) < 0) {
      CtProp normal[] = {CV_PROP_VERT_NORMAL};
      target = CvContentsSubtract(target, 1, normal);
    }
    if (flags & CV_EXPAND_VERT_PROPS)
      target = CvContentsUnionContents(target, source, CV_GEOM_ENTITY_VERT);
    if (!target) return nullptr;
  }
  CtTransform t = xf_prim_transform(prim);
  /* The copy lies in world space: it never takes the transform on. */
  CtPrim copy = pg_copy_world(prim, target);
  pg_corr_free();
  if (!copy) {
    pg_expand_note_failure(CV_STATUS_WARNING_MEMORY);
    return nullptr;
  }
  pg_set_flags(copy, (prim->flags & ~(CV_PRIM_FLAG_TRANSFORM | CV_PRIM_FLAG_PROTECTED)) |
                         CV_PRIM_FLAG_TEMPORARY);
  PgMapContext c = {t, pg_offset(copy, CV_PROP_VERT_WORLD), pg_offset(copy, CV_PROP_VERT_NORMAL)};
  if (c.world >= 0) pg_ring_walk(copy, 3, pg_map_vertex, &c);
  pg_prim_reset_property(copy, CV_PROP_PRIM_BOUNDS);
  pg_ring_walk(copy, 1, pg_reset_plane, nullptr);
  CtPref list = CvGenericReferenceCreate(copy);
  if (!list) {
    pg_expand_note_failure(CV_STATUS_WARNING_MEMORY);
    pg_prim_destroy_own(copy);
  }
  return list;
}
