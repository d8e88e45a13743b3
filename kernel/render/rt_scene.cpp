/* rt_scene.cpp - the start and release of the ray-tracing data: the scene
 * collected from the scene list into a flat ring of polygon and mesh
 * primitives, and the background shader that colours rays that miss.
 *
 * Polygons and meshes that carry no transform are traced as they are;
 * every other primitive is expanded into polygons first. For the length
 * of the frame the temporary results of an expansion are protected (no
 * destroy but the release's frees them) and their source keeps a retained
 * expansion, so that a renderer or the shading system expanding the same
 * source meanwhile gets the very polygons that are traced, and releasing
 * its answer leaves them alive. The release hands the sources back as
 * they were and destroys the results. While the scene is
 * collected, view-dependent faceting is turned off when the faceting
 * module runs, so that the facets do not depend on the current camera;
 * a kernel without the faceting module skips that. */
#include "core/pg_services.h"
#include "core/ss_control.h"
#include "core/ss_handle.h"
#include "core/ss_interrupt.h"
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

/* True when the ring names the primitive. */
static bool rt_ring_names(CtPref ring, CtPrim prim) {
  CtPref node = ring;
  do {
    if ((CtPrim)CvGenericReferenceGetItem(node) == prim) return true;
    node = CvGenericReferenceGetNext(node);
  } while (node != ring);
  return false;
}

/* Keeps an expansion for the frame: each temporary result becomes
 * protected and joins the protected ring; a source without a retained
 * expansion gets one naming the results and joins the retained ring. A
 * ring naming the source itself is not kept on it (destroying the source
 * would destroy it again), as the kernel's own retained expansions. */
static CtStatus rt_keep_expansion(CtPrim prim, CtPref results) {
  RtState *s = rt_state;
  CtPref node = results;
  do {
    CtPrim r = (CtPrim)CvGenericReferenceGetItem(node);
    CtPrimFlag f = r ? CvPrimitiveGetFlags(r) : 0;
    if (f & CV_PRIM_FLAG_TEMPORARY) {
      if (!rt_ring_add(&s->protected_results, r)) return CV_STATUS_WARNING_MEMORY;
      pg_set_flags(r, (f & ~CV_PRIM_FLAG_TEMPORARY) | CV_PRIM_FLAG_PROTECTED);
    }
    node = CvGenericReferenceGetNext(node);
  } while (node != results);
  if ((CvPrimitiveGetFlags(prim) & CV_PRIM_FLAG_RETAINED) || rt_ring_names(results, prim)) return 0;
  CtPref copy = CvPrimitiveReferenceCopy(results, CV_FALSE);
  if (!copy) return CV_STATUS_WARNING_MEMORY;
  if (pg_prim_set_pointer(prim, CV_PROP_PRIM_RETAINED, copy) != 0) {
    CvPrimitiveReferenceDestroy(copy, CV_FALSE);
    return CV_STATUS_WARNING_MEMORY;
  }
  if (!rt_ring_add(&s->retained, prim)) {
    pg_prim_set_pointer(prim, CV_PROP_PRIM_RETAINED, nullptr);
    CvPrimitiveReferenceDestroy(copy, CV_FALSE);
    return CV_STATUS_WARNING_MEMORY;
  }
  pg_set_flags(prim, CvPrimitiveGetFlags(prim) | CV_PRIM_FLAG_RETAINED);
  return 0;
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
  /* A primitive that cannot be expanded (its faceting failed, and said
   * so) is left out: its failure does not stay in the status word, which
   * the octree's build takes for its own, so the rest is traced. */
  const CtStatus word = s->status_word ? *s->status_word : 0;
  CtPref results = CvPrimitiveExpand(prim, s->contents, ex);
  if (!results) {
    if (s->status_word) *s->status_word = word | (*s->status_word & CV_STATUS_INTERRUPTED);
    return rt_ring_add(&s->scene, prim) ? 0 : CV_STATUS_WARNING_MEMORY;
  }
  if (CtStatus status = rt_keep_expansion(prim, results)) {
    /* What is protected already goes with the release; the rest now. */
    CvPrimitiveReferenceRelease(results);
    return status;
  }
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
    restore = ss_control_set_own(RT_CONTROL_FACET_VIEW_DEPEND, &off) == 0;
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
  if (restore) ss_control_set_own(RT_CONTROL_FACET_VIEW_DEPEND, &saved);
  return status;
}

void rt_scene_release(void) {
  RtState *s = rt_state;
  if (s->scene) CvPrimitiveReferenceDestroy(s->scene, CV_FALSE);
  s->scene = nullptr;
  /* The sources first, so that nothing answers the results any more. */
  while (s->retained) {
    CtPref node;
    s->retained = CvPrimitiveReferenceRemove(s->retained, &node);
    CtPrim prim = (CtPrim)CvGenericReferenceGetItem(node);
    CvPrimitiveReferenceDestroy((CtPref)pg_prim_pointer(prim, CV_PROP_PRIM_RETAINED), CV_FALSE);
    pg_prim_set_pointer(prim, CV_PROP_PRIM_RETAINED, nullptr);
    pg_set_flags(prim, CvPrimitiveGetFlags(prim) & ~CV_PRIM_FLAG_RETAINED);
    CvPrimitiveReferenceDestroy(node, CV_FALSE);
  }
  while (s->protected_results) {
    CtPref node;
    s->protected_results = CvPrimitiveReferenceRemove(s->protected_results, &node);
    CtPrim prim = (CtPrim)CvGenericReferenceGetItem(node);
    pg_set_flags(prim, CvPrimitiveGetFlags(prim) & ~CV_PRIM_FLAG_PROTECTED);
    CvPrimitiveReferenceDestroy(node, CV_TRUE);
  }
}

CtStatus CvRayTraceInitialise(void) {
  RtState *s = rt_state;
  if (!s) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (s->initialised || !s->enable) return 0;
  /* A set-up that failed is not tried again before the ray-tracing data
   * are released: every ray of a frame would collect and facet the whole
   * scene anew (and post its diagnostics) only to fail the same way. */
  if (s->setup_failed) return s->setup_failed;
  /* A render already interrupted starts nothing more for its rays. */
  if (s->render_mode && ss_interrupted_since(s->interrupt_mark)) return CV_STATUS_INTERRUPTED;
  s->initialised = CV_TRUE;
  /* An interrupt answered to any poll of the set-up (the faceting of a
   * surface during its expansion polls too, and answers its own caller)
   * stops it with 64; a render that started the set-up keeps its mark. */
  const CtNat32 mark = ss_interrupt_count();
  if (!s->render_mode) s->interrupt_mark = mark;
  rt_pick_background();
  CtStatus status = rt_scene_collect();
  if (!status) {
    status = rt_build_octree();
    if (!ss_interrupted_since(mark)) {
      s->setup_failed = status; /* a build that fails has released the rest */
      return status;
    }
  }
  rt_release_data();
  status = ss_interrupt_status(mark, status);
  if (!(status & CV_STATUS_INTERRUPTED)) s->setup_failed = status;
  return status;
}

/* The ray-tracing data are what a frame's rays walk: a program does not
 * release them from inside a frame (485). */
CtStatus CvRayTraceTerminate(void) {
  if (ss_frame_running()) return ss_frame_refuse("CvRayTraceTerminate");
  return rt_release_data();
}

CtStatus rt_release_data(void) {
  RtState *s = rt_state;
  if (!s) return 0;
  s->setup_failed = 0;
  if (!s->initialised) return 0;
  rt_release_all();
  rt_scene_release();
  s->bytes = 0;
  s->initialised = CV_FALSE;
  CvSystemPurge();
  return 0;
}
