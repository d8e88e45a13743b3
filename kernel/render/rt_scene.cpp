/* rt_scene.cpp - the start and release of the ray-tracing data: the scene
 * collected from the scene list into a flat ring of polygon and mesh
 * primitives, and the background shader that colours rays that miss.
 *
 * Polygons and meshes that carry no transform are traced as they are;
 * every other primitive is expanded into polygons first. The expansion
 * results are destroyed when the data is released. While the scene is
 * collected, view-dependent faceting is turned off when the faceting
 * module runs, so that the facets do not depend on the current camera;
 * a kernel without the faceting module skips that. */
#include "core/pg_services.h"
#include "rt_internal.h"
#include "rt_link.h"

#define RT_CONTROL_FACET_VIEW_DEPEND 0xd0002u
#define RT_EXPAND_FLAGS 6u
#define RT_EXPAND_FLAGS_UV_PREVIEW 0x86u
#define RT_EXPAND_FLAGS_UV_FULL 0x186u

void rt_pick_background(void) {
  CtShader b = rt_link_shading() ? CvBackgroundGet() : nullptr;
  rt_state->background = rt_link_has_evaluate(b) ? b : nullptr;
}

/* Adds the primitive to a ring (a null ring starts one). */
static bool rt_ring_add(CtPref *ring, CtPrim prim) {
  CtPref node = CvPrimitiveReferenceCreate(prim);
  if (!node) return false;
  *ring = *ring ? CvPrimitiveReferenceAppend(*ring, node) : node;
  return true;
}

static CtStatus rt_collect_one(CtPrim prim) {
  RtState *s = rt_state;
  CtPrimFlag flags = CvPrimitiveGetFlags(prim);
  CtPrimType type = flags & CV_PRIM_TYPE_MASK;
  if ((type == CV_PRIM_TYPE_POLY || type == CV_PRIM_TYPE_MESH) && !(flags & CV_PRIM_FLAG_TRANSFORM))
    return rt_ring_add(&s->scene, prim) ? 0 : CV_STATUS_WARNING_MEMORY;
  CtExpand ex = RT_EXPAND_FLAGS;
  if (rt_link_texspace_is_uv(prim))
    ex = s->render_mode == 2 ? RT_EXPAND_FLAGS_UV_PREVIEW : RT_EXPAND_FLAGS_UV_FULL;
  CtPref results = CvPrimitiveExpand(prim, s->contents, ex);
  if (!results) return rt_ring_add(&s->scene, prim) ? 0 : CV_STATUS_WARNING_MEMORY;
  /* Temporary results are kept for the release; the ring itself joins
   * the scene. */
  CtPref node = results;
  do {
    CtPrim r = (CtPrim)CvGenericReferenceGetItem(node);
    if (r && (CvPrimitiveGetFlags(r) & CV_PRIM_FLAG_TEMPORARY) && !rt_ring_add(&s->temporary, r)) {
      CvPrimitiveReferenceDestroy(results, CV_FALSE);
      return CV_STATUS_WARNING_MEMORY;
    }
    node = CvGenericReferenceGetNext(node);
  } while (node != results);
  s->scene = s->scene ? CvPrimitiveReferenceAppend(s->scene, results) : results;
  return rt_poll_interrupt();
}

CtStatus rt_scene_collect(void) {
  /* View-dependent faceting off while the scene is expanded. */
  CtData saved;
  bool restore = false;
  if (CvModuleIsInitialised(CV_MODULE_FACET, CV_FALSE) == 0 &&
      CvControlGet(RT_CONTROL_FACET_VIEW_DEPEND, &saved) == 0 && saved.value.i32) {
    CtData off;
    CvDataSetBoolean(&off, CV_FALSE);
    restore = CvControlSet(RT_CONTROL_FACET_VIEW_DEPEND, &off) == 0;
  }
  CtStatus status = 0;
  CtPref list = CvPrimitiveListGet();
  if (list) {
    CtPref node = CvGenericReferenceGetNext(list); /* the ring starts after its tail */
    for (;;) {
      CtPrim prim = (CtPrim)CvGenericReferenceGetItem(node);
      if (prim) status = rt_collect_one(prim);
      if (status || node == list) break;
      node = CvGenericReferenceGetNext(node);
    }
  }
  if (restore) CvControlSet(RT_CONTROL_FACET_VIEW_DEPEND, &saved);
  return status;
}

void rt_scene_release(void) {
  RtState *s = rt_state;
  if (s->scene) CvPrimitiveReferenceDestroy(s->scene, CV_FALSE);
  s->scene = nullptr;
  if (s->temporary) {
    CtPref node = CvGenericReferenceGetNext(s->temporary);
    for (;;) {
      pg_prim_destroy_if_temporary((CtPrim)CvGenericReferenceGetItem(node));
      if (node == s->temporary) break;
      node = CvGenericReferenceGetNext(node);
    }
    CvPrimitiveReferenceDestroy(s->temporary, CV_FALSE);
  }
  s->temporary = nullptr;
}

CtStatus CvRayTraceInitialise(void) {
  RtState *s = rt_state;
  if (!s) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (s->initialised || !s->enable) return 0;
  s->initialised = CV_TRUE;
  rt_pick_background();
  CtStatus status = rt_scene_collect();
  if (status) {
    CvRayTraceTerminate();
    return status;
  }
  return rt_build_octree();
}

CtStatus CvRayTraceTerminate(void) {
  RtState *s = rt_state;
  if (!s || !s->initialised) return 0;
  rt_release_all();
  rt_scene_release();
  s->bytes = 0;
  s->initialised = CV_FALSE;
  CvSystemPurge();
  return 0;
}
