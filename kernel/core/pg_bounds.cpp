/* pg_bounds.cpp - world bounds of a primitive and of the scene, and the
 * start and stop of the expansion services.
 *
 * The scene box is cached in the geometry module's state until the scene
 * list changes (which clears its valid flag) or the caller fixes it. The
 * expansion services' state starts and stops with the geometry module. */
#include "pg_expand.h"
#include "ss_data.h"
#include "ss_handle.h"
#include "interp/ss_journ.h"
#include "xf_apply.h"

CtStatus pg_expand_initialise(void) {
  if (!pg_state) return CV_STATUS_FAILED;
  PgExpandState *s = &pg_state->expand;
  if (s->started) return 0;
  memset(s, 0, sizeof *s);
  CtProp expansion[] = {CV_PROP_PRIM_BOUNDS, CV_PROP_POLY_VREFSCLIP, CV_PROP_POLY_PLANE,
                        CV_PROP_VERT_SCREEN};
  CtProp component[] = {CV_PROP_PRIM_PREFS, CV_PROP_PRIM_BOUNDS};
  CtProp procedural[] = {CV_PROP_PRIM_BOUNDS, CV_PROP_PRIM_PROCCLASS, CV_PROP_PRIM_PROCDATA};
  s->expansion = CvContentsMatch(4, expansion);
  s->component = CvContentsMatch(2, component);
  s->procedural = CvContentsMatch(3, procedural);
  s->lines = nullptr;
  s->class_pool = CvFreeListCreate(PG_POOL_PROCCLASS, sizeof(PgProcClass));
  if (!s->expansion || !s->component || !s->procedural || !s->class_pool) {
    pg_expand_terminate();
    return CV_STATUS_WARNING_MEMORY;
  }
  s->started = CV_TRUE;
  return 0;
}

bool pg_expand_ready(void) { return pg_state && pg_state->expand.started; }

void pg_expand_terminate(void) {
  if (!pg_state) return;
  PgExpandState *s = &pg_state->expand;
  /* The contents belong to the module's contents list and go with it. */
  if (s->class_pool) CvFreeListDestroy(s->class_pool);
  memset(s, 0, sizeof *s);
}

void *pg_prim_pointer(CtPrim prim, CtProp prop) {
  CtData d;
  CvDataSetNull(&d);
  if (pg_prim_get_property(prim, prop, &d) != 0 || !d.value.ptr) return nullptr;
  return *(void **)d.value.ptr;
}

void *pg_prim_slot(CtPrim prim, CtProp prop) {
  return prim ? pg_addr(prim, prim->data, prop) : nullptr;
}

CtStatus pg_prim_set_pointer(CtPrim prim, CtProp prop, void *value) {
  CtData d;
  CvDataSetGenericPtr(&d, &value);
  return pg_prim_set_property(prim, prop, &d);
}

const CtFloat *pg_prim_world_bounds(CtPrim prim, CtFloat scratch[6]) {
  CtData d;
  CvDataSetNull(&d);
  if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_BOUNDS, &d) != 0 || !d.value.ptr) {
    for (int k = 0; k < 6; k++) scratch[k] = 0.0f;
    return scratch;
  }
  const CtFloat *box = (const CtFloat *)d.value.ptr;
  if (!(prim->flags & CV_PRIM_FLAG_TRANSFORM)) return box;
  CtBounds in, out;
  memcpy(&in, box, sizeof in);
  xf_own_bounds(&out, &in, CvPrimitiveGetTransform(prim));
  memcpy(scratch, &out, sizeof out);
  return scratch;
}

/* The scene's bounds are what a frame's octree and wire frame are laid out
 * in: they are not set from inside a frame (485). */
SS_JOURNALLED(CtStatus, CvBoundsSet, (CtBounds * bounds), bounds) {
  if (!pg_state) return CV_STATUS_FAILED;
  if (!bounds) return CV_STATUS_WARNING_ARGUMENT;
  if (ss_frame_running()) return ss_frame_refuse("CvBoundsSet");
  if (CtStatus s = ss_finite("CvBoundsSet", {bounds->xmin, bounds->xmax, bounds->ymin, bounds->ymax,
                                             bounds->zmin, bounds->zmax}))
    return s;
  memcpy(pg_state->scene_bounds, bounds, sizeof pg_state->scene_bounds);
  pg_state->scene_bounds_valid = CV_TRUE;
  return 0;
}

CtStatus CvBoundsGet(CtBounds *bounds) {
  if (!pg_state) return CV_STATUS_FAILED;
  if (!bounds) return CV_STATUS_WARNING_ARGUMENT;
  CtPref scene = pg_state->scene;
  if (!pg_state->scene_bounds_valid && scene && pg_state->scene_count > 0) {
    CtFloat *b = pg_state->scene_bounds;
    CtPref node = scene;
    pg_bounds_empty(b);
    for (CtNat32 k = 0; k < pg_state->scene_count; k++) {
      node = node->next;
      if (!node->item) continue;
      CtFloat scratch[6];
      pg_bounds_include(b, pg_prim_world_bounds((CtPrim)node->item, scratch));
    }
    pg_bounds_close(b);
    pg_state->scene_bounds_valid = CV_TRUE;
  }
  memcpy(bounds, pg_state->scene_bounds, sizeof *bounds);
  return 0;
}
