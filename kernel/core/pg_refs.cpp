/* pg_refs.cpp - primitive and vertex reference rings and the scene list.
 *
 * These are CtGref rings whose items are primitives or vertices, with the
 * operations that know how to destroy or copy their items. The scene is
 * one such ring held by the geometry module; setting it marks the scene
 * bounds out of date. */
#include "pg_internal.h"
#include "ss_flist.h"
#include "ss_handle.h"
#include "ss_vars.h"
#include "interp/ss_journ.h"

SS_JOURNALLED(CtPref, CvPrimitiveReferenceCreate, (CtPrim prim), prim) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveReferenceCreate")) return nullptr;
  return CvGenericReferenceCreate(prim);
}

static void pg_destroy_prim_item(void *item) { CvPrimitiveDestroy((CtPrim)item); }

CtStatus CvPrimitiveReferenceDestroy(CtPref list, CtBoolean destroy_items) {
  return CvGenericReferenceDestroy(list, destroy_items ? pg_destroy_prim_item : nullptr);
}

SS_JOURNALLED(CtPref, CvPrimitiveReferenceCopy, (CtPref list, CtBoolean copy_items), list,
              copy_items) {
  if (!list) return nullptr;
  if (ss_ring_check(list, SS_KIND_PRIM, "CvPrimitiveReferenceCopy")) return nullptr;
  if (!copy_items) return CvGenericReferenceCopy(list, nullptr);
  /* Copies made before a failure are destroyed with their nodes, so that
   * a failed copy leaves nothing behind. A primitive that cannot be copied
   * fails the whole list: a node naming nothing in its place would drop
   * that primitive without a word. */
  CtPref tail = CvGenericReferenceCreate(nullptr);
  if (!tail) return nullptr;
  CvGenericReferenceSetItem(tail, CvPrimitiveCopy((CtPrim)list->item, nullptr));
  if (list->item && !tail->item) {
    CvGenericReferenceDestroy(tail, nullptr);
    return nullptr;
  }
  CtPref last = tail;
  for (CtPref r = list->next; r != list; r = r->next) {
    CtPref c = CvGenericReferenceCreate(nullptr);
    if (c) CvGenericReferenceSetItem(c, CvPrimitiveCopy((CtPrim)r->item, nullptr));
    if (!c || (r->item && !c->item)) {
      if (c) CvGenericReferenceDestroy(c, nullptr);
      last->next = tail;
      CvGenericReferenceDestroy(tail, pg_destroy_prim_item);
      return nullptr;
    }
    last->next = c;
    last = c;
  }
  last->next = tail;
  return tail;
}

/* A handle that names no live ring node leaves both rings as they are:
 * append answers nothing, and remove answers no node and no rest, so that
 * a loop taking nodes off until the list is empty ends; so does a remove
 * from the scene list while a frame walks it (485). */
CtPref CvPrimitiveReferenceAppend(CtPref a, CtPref b) {
  if (ss_ring_may_append(a, b, "CvPrimitiveReferenceAppend", "CvGenericReferenceAppend"))
    return nullptr;
  return ss_gref_splice(a, b);
}

CtPref CvPrimitiveReferenceRemove(CtPref list, CtPref *node) {
  /* The scene list a frame walks is not taken apart under it. */
  if (!list || ss_ring_may_take(list, "CvPrimitiveReferenceRemove")) {
    if (node) *node = nullptr;
    return nullptr;
  }
  return ss_gref_take(list, node);
}

CtStatus CvPrimitiveReferenceRelease(CtPref list) {
  if (CtStatus s = ss_ring_check(list, SS_KIND_NONE, "CvPrimitiveReferenceRelease")) return s;
  CtStatus s = 0;
  while (list) {
    CtPref node;
    list = CvGenericReferenceRemove(list, &node);
    CtPrim p = (CtPrim)node->item;
    CvGenericReferenceSetItem(node, nullptr);
    if (p && (p->flags & CV_PRIM_FLAG_TEMPORARY)) s |= CvPrimitiveDestroy(p);
    s |= CvGenericReferenceDestroy(node, nullptr);
  }
  return s;
}

/* The nodes of the kernel's own rings go back to the reference pool as
 * CvGenericReferenceDestroy gives them back; each lets its item go first,
 * so that the item's death no longer asks the node. */
static void pg_ref_node_free(CtPref node) {
  ss_handle_release_by(node, node->item);
  node->item = nullptr;
  ss_flist_deallocate_own(ss_state->gref_pool, node);
}

void pg_ref_destroy_own(CtPref list) {
  while (list) {
    CtPref node = nullptr;
    list = ss_gref_take(list, &node);
    pg_ref_node_free(node);
  }
}

CtStatus pg_ref_release_own(CtPref list) {
  CtStatus s = 0;
  while (list) {
    CtPref node = nullptr;
    list = ss_gref_take(list, &node);
    CtPrim p = (CtPrim)node->item;
    pg_ref_node_free(node);
    if (p && (p->flags & CV_PRIM_FLAG_TEMPORARY)) s |= pg_prim_destroy_own(p);
  }
  return s;
}

SS_JOURNALLED(CtVref, CvVertexReferenceCreate, (CtVert vert), vert) {
  return ss_vertex_ref_create(vert);
}

static void pg_destroy_vert_item(void *item) {
  pg_vertex_destroy(pg_state->vref_destroy_prim, (CtVert)item);
}

CtStatus CvVertexReferenceDestroy(CtPrim prim, CtVref list, CtBoolean destroy_items) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvVertexReferenceDestroy"))
    return CV_STATUS_WARNING_ARGUMENT;
  if (pg_state) pg_state->vref_destroy_prim = prim;
  return ss_vertex_ref_destroy(list, destroy_items && pg_state ? pg_destroy_vert_item : nullptr);
}

CtVref CvVertexReferenceAppend(CtVref a, CtVref b) { return CvGenericReferenceAppend(a, b); }

CtVref CvVertexReferenceRemove(CtVref list, CtVref *node) {
  if (!list || ss_ring_may_take(list, "CvVertexReferenceRemove")) {
    if (node) *node = nullptr;
    return nullptr;
  }
  return ss_gref_take(list, node);
}

/* Before a frame: the scene list is still a closed ring of live
 * primitives (a caller may have relinked its nodes since it was set). */
static CtStatus pg_scene_check(void) {
  return pg_state ? ss_ring_check(pg_state->scene, SS_KIND_PRIM, "the scene list at frame start")
                  : CV_STATUS_OK;
}

SS_JOURNALLED(CtStatus, CvPrimitiveListSet, (CtPref list), list) {
  if (!pg_state) return CV_STATUS_FAILED;
  if (ss_frame_running()) return ss_frame_refuse("CvPrimitiveListSet");
  if (CtStatus s = ss_ring_check(list, SS_KIND_PRIM, "CvPrimitiveListSet")) return s;
  ss_handle_root(&pg_state->scene);
  ss_frame_check_set(pg_scene_check);
  pg_state->scene = list;
  pg_state->scene_count = pg_vref_count(list);
  pg_state->scene_bounds_valid = CV_FALSE;
  return 0;
}

CtPref CvPrimitiveListGet(void) { return pg_state ? pg_state->scene : nullptr; }

SS_JOURNALLED(CtPref, CvPrimitiveListCreate, (CtNat32 n, CtPrim prims[]), n, prims) {
  return CvGenericReferenceFromArray(n, (void **)prims);
}
