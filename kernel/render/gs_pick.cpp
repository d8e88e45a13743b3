/* gs_pick.cpp - the selection module "cvselect" (id 16): picking the
 * primitives under a pixel through the ray tracer.
 *
 * The pick replaces the scene list for its length by a list the ray
 * tracer takes as it is: plain polygons and meshes, and the expansions of
 * everything else, made with parent links so that a hit on an expansion
 * reports its source. The ray of the pixel centre is traced again and
 * again from each hit onwards until it leaves the scene. Whatever
 * happens, the scene list, the faceting module's view-dependence control
 * and the ray tracer's state are put back before the pick answers. */
#include <math.h>

#include "core/mm_alloc.h"
#include "core/ss_modules.h"
#include "core/pg_services.h"
#include "core/ss_control.h"
#include "core/ss_query.h"
#include "cv.h"
#include "cv_driver.h"
#include "interp/ss_journ.h"

namespace {

constexpr CtNat32 kFacetViewDepend = 0xd0002u;
/* No parent links: the pick keeps its own record of where results came
 * from (PickScene). */
constexpr CtExpand kPickExpand = CV_EXPAND_POLYGONS | CV_EXPAND_FULL;

typedef CtStatus (*GsVoidFunc)(void);
typedef CtPoly (*GsVisibilityFunc)(const CtPoint *, const CtVector *, CtDouble, CtDouble, CtPoly);
typedef CtStatus (*GsHitPointFunc)(CtPoint *);

struct GsState {
  bool ray_tracer;
  GsVoidFunc rt_initialise, rt_terminate;
  GsVisibilityFunc rt_visibility;
  GsHitPointFunc rt_hit_point;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverVoidFunc check_interrupt;
  CtStatus *status_word;
  CtStatus status_stand_in;
  CtContents contents;
  const CtNat32 *resolution;
  const CtFloat *axes, *from, *origin, *direction;
  const CtEnum *projection;
};

GsState *gs_state = nullptr;

const void *view_param(CtViewParam id) {
  CtData d;
  return CvViewParamGet(id, &d) ? nullptr : (const void *)d.value.ptr;
}

/* Pointers into the view module's working record, read at every pick. */
void fetch_view(GsState *s) {
  s->resolution = (const CtNat32 *)view_param(CV_VIEW_PARAM_RESOLUTION);
  s->axes = (const CtFloat *)view_param(CV_VIEW_PARAM_SCREEN_AXES);
  s->from = (const CtFloat *)view_param(CV_VIEW_PARAM_FROM);
  s->origin = (const CtFloat *)view_param(CV_VIEW_PARAM_SCREEN_ORIGIN);
  s->direction = (const CtFloat *)view_param(CV_VIEW_PARAM_VIEW_DIRECTION);
  s->projection = (const CtEnum *)view_param(CV_VIEW_PARAM_PROJECTION);
}

CtStatus gs_initialise(void) {
  if (gs_state) return 0;
  GsState *s = (GsState *)mm_alloc(sizeof(GsState));
  if (!s) return CV_STATUS_WARNING_MEMORY;
  *s = GsState{};
  s->status_word = &s->status_stand_in;
  CtProp props[] = {CV_PROP_PRIM_POLYS,  CV_PROP_PRIM_NPOLYS, CV_PROP_PRIM_VERTS,
                    CV_PROP_PRIM_BOUNDS, CV_PROP_PRIM_PARENT, CV_PROP_POLY_PRIM,
                    CV_PROP_POLY_VREFS,  CV_PROP_POLY_NEXT,   CV_PROP_POLY_PLANE,
                    CV_PROP_VERT_WORLD,  CV_PROP_VERT_NORMAL};
  s->contents = CvContentsMatch(sizeof props / sizeof props[0], props);
  fetch_view(s);
  gs_state = s;
  return 0;
}

CtStatus gs_terminate(void) {
  if (gs_state) mm_free(gs_state);
  gs_state = nullptr;
  return 0;
}

CtStatus gs_update(void) {
  GsState *s = gs_state;
  if (!s) return 0;
  s->rt_initialise = (GsVoidFunc)CvCallBackGet(CV_CALL_RT_INITIALISE);
  s->ray_tracer = s->rt_initialise != nullptr;
  if (s->ray_tracer) {
    s->rt_terminate = (GsVoidFunc)CvCallBackGet(CV_CALL_RT_TERMINATE);
    s->rt_visibility = (GsVisibilityFunc)CvCallBackGet(CV_CALL_RT_VISIBILITY);
    s->rt_hit_point = (GsHitPointFunc)CvCallBackGet(CV_CALL_RT_HIT_POINT);
    s->ray_tracer = s->rt_terminate && s->rt_visibility && s->rt_hit_point;
  }
  s->check_interrupt = (CtDriverVoidFunc)CvCallBackGet(ID_FUNC_CHECK_INTERRUPT);
  s->status_word = ss_status_word(&s->status_stand_in);
  if (!s->resolution) fetch_view(s);
  return 0;
}

/* A driver without an interrupt check is never interrupted. */
bool interrupted(void) {
  GsState *s = gs_state;
  if (s->check_interrupt && s->check_interrupt() != 0) *s->status_word |= CV_STATUS_INTERRUPTED;
  return (*s->status_word & CV_STATUS_INTERRUPTED) != 0;
}

bool ring_add(CtPref *ring, CtPrim prim) {
  CtPref node = CvPrimitiveReferenceCreate(prim);
  if (!node) return false;
  *ring = *ring ? CvPrimitiveReferenceAppend(*ring, node) : node;
  return true;
}

/* An expansion result and the scene primitive it came from. */
struct PickSource {
  /* Holder rule: the kernel's own (one call). */
  CtPrim result, source;
};

/* The list the ray tracer is given, the expansion results made for the
 * pick (to destroy afterwards), and where every expansion result came
 * from. The sources are kept here rather than written into the results:
 * a group's members are the scene's own primitives, and a parent link
 * left on them would outlive the pick (and the group). */
struct PickScene {
  /* Holder rule: the kernel's own (one call). */
  CtPref list = nullptr;
  /* Holder rule: the kernel's own (one call). */
  CtPref made = nullptr;
  PickSource *sources = nullptr;
  size_t count = 0, room = 0;

  bool note_source(CtPrim result, CtPrim source) {
    if (count == room) {
      size_t more = room ? 2 * room : 16;
      PickSource *grown = (PickSource *)mm_realloc(sources, more * sizeof *grown);
      if (!grown) return false;
      sources = grown;
      room = more;
    }
    sources[count++] = {result, source};
    return true;
  }

  /* The scene primitive behind an expansion result, or null. */
  CtPrim source_of(CtPrim result) const {
    for (size_t k = 0; k < count; k++)
      if (sources[k].result == result) return sources[k].source;
    return nullptr;
  }

  CtStatus add(CtPrim prim) {
    CtPrimFlag flags = CvPrimitiveGetFlags(prim);
    CtPrimType type = flags & CV_PRIM_TYPE_MASK;
    if ((type == CV_PRIM_TYPE_POLY || type == CV_PRIM_TYPE_MESH) &&
        !(flags & CV_PRIM_FLAG_TRANSFORM))
      return ring_add(&list, prim) ? 0 : CV_STATUS_WARNING_MEMORY;
    CtPref results = CvPrimitiveExpand(prim, gs_state->contents, kPickExpand);
    if (!results) return 0;
    CtPref node = results;
    do {
      CtPrim r = (CtPrim)CvGenericReferenceGetItem(node);
      if (r == prim) {
        CvPrimitiveReferenceDestroy(results, CV_FALSE);
        return 0;
      }
      node = CvGenericReferenceGetNext(node);
    } while (node != results);
    /* Temporary results become the pick's own (nothing else destroys
     * them while it runs); the others belong to the scene. */
    CtStatus status = 0;
    node = results;
    do {
      CtPrim r = (CtPrim)CvGenericReferenceGetItem(node);
      if (r && !status) {
        CtPrimFlag f = CvPrimitiveGetFlags(r);
        if (!note_source(r, prim)) {
          status = CV_STATUS_WARNING_MEMORY;
        } else if (f & CV_PRIM_FLAG_TEMPORARY) {
          pg_set_flags(r, f & ~CV_PRIM_FLAG_TEMPORARY);
          if (!ring_add(&made, r)) {
            pg_set_flags(r, f);
            status = CV_STATUS_WARNING_MEMORY;
          }
        }
      }
      node = CvGenericReferenceGetNext(node);
    } while (node != results);
    if (status) {
      CvPrimitiveReferenceRelease(results); /* the temporaries not yet taken */
      return status;
    }
    list = list ? CvPrimitiveReferenceAppend(list, results) : results;
    return 0;
  }

  void release() {
    if (list) CvPrimitiveReferenceDestroy(list, CV_FALSE);
    if (made) CvPrimitiveReferenceDestroy(made, CV_TRUE);
    mm_free(sources);
    list = made = nullptr;
    sources = nullptr;
    count = room = 0;
  }
};

CtStatus build(CtPref scene, PickScene *pick) {
  CtPref node = CvGenericReferenceGetNext(scene); /* the ring starts after its tail */
  for (;;) {
    CtPrim prim = (CtPrim)CvGenericReferenceGetItem(node);
    if (prim) {
      CtStatus status = pick->add(prim);
      if (status) return status;
    }
    if (interrupted()) return CV_STATUS_INTERRUPTED;
    if (node == scene) return 0;
    node = CvGenericReferenceGetNext(node);
  }
}

/* The primitive a hit polygon reports: the scene primitive its
 * primitive was expanded from, else that primitive's own parent. */
CtPrim source_of(CtPoly poly, const PickScene &pick) {
  CtData d;
  if (CvPolygonGetProperty(nullptr, poly, CV_PROP_POLY_PRIM, &d) || !d.value.ptr) return nullptr;
  CtPrim prim = *(CtPrim *)d.value.ptr;
  if (!prim) return nullptr;
  if (CtPrim source = pick.source_of(prim)) return source;
  if (CvContentsFindOffset(CvPrimitiveGetContents(prim), CV_PROP_PRIM_PARENT) > 0 &&
      !CvPrimitiveGetProperty(prim, CV_PROP_PRIM_PARENT, &d) && d.value.ptr &&
      *(CtPrim *)d.value.ptr)
    prim = *(CtPrim *)d.value.ptr;
  return prim;
}

/* Traces the pixel's ray through the pick scene; the hits, nearest first. */
CtPref trace(CtNat32 x, CtNat32 y, const PickScene &pick) {
  GsState *s = gs_state;
  const CtFloat *a = s->axes;
  CtDouble u = (x + 0.5) / s->resolution[0], v = (y + 0.5) / s->resolution[1];
  CtDouble p[3];
  for (int k = 0; k < 3; k++) p[k] = u * a[k] + v * a[3 + k] + s->origin[k];
  CtPoint origin;
  CtVector direction;
  if (*s->projection == CV_PROJ_PERSPECTIVE) {
    CtDouble d[3] = {p[0] - s->from[0], p[1] - s->from[1], p[2] - s->from[2]};
    CtDouble len = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len <= 0) return nullptr;
    origin = {s->from[0], s->from[1], s->from[2]};
    direction = {(CtFloat)(d[0] / len), (CtFloat)(d[1] / len), (CtFloat)(d[2] / len)};
  } else {
    origin = {(CtFloat)p[0], (CtFloat)p[1], (CtFloat)p[2]};
    direction = {s->direction[0], s->direction[1], s->direction[2]};
  }
  CtPref hits = nullptr;
  CtPrim last = nullptr;
  CtPoly hit = nullptr;
  while ((hit = s->rt_visibility(&origin, &direction, 0.0, 1e20, hit)) != nullptr) {
    s->rt_hit_point(&origin);
    CtPrim prim = source_of(hit, pick);
    if (prim && prim != last) {
      if (!ring_add(&hits, prim)) break;
      last = prim;
    }
    if (interrupted()) {
      /* An interrupted pick answers nothing. */
      if (hits) CvPrimitiveReferenceDestroy(hits, CV_FALSE);
      return nullptr;
    }
  }
  return hits;
}

const SsModuleEntry gs_entry = {
    CV_MODULE_SELECT, "cvselect", gs_initialise, gs_terminate, gs_update, nullptr,
    nullptr,          nullptr,    nullptr,       nullptr,      nullptr,
};

} // namespace

CtStatus gs_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&gs_entry, code, answer);
}

/* Journalled as one call: the expansions and references it makes inside
 * are the pick's own, which a replay makes again. */
SS_JOURNALLED(CtPref, CvPrimitivePick, (CtNat32 x, CtNat32 y), x, y) {
  GsState *s = gs_state;
  if (!s) return nullptr;
  *s->status_word = 0;
  if (!s->ray_tracer || !s->resolution || !s->axes || !s->from || !s->origin || !s->direction ||
      !s->projection)
    return nullptr;
  CtPref scene = CvPrimitiveListGet();
  if (CvViewEvaluate(nullptr) || !scene) return nullptr;
  if (x >= s->resolution[0] || y >= s->resolution[1]) return nullptr;

  CtData saved;
  bool restore = false;
  if (CvModuleIsInitialised(CV_MODULE_FACET, CV_FALSE) == 0 &&
      CvControlGet(kFacetViewDepend, &saved) == 0 && saved.value.i32) {
    CtData off;
    CvDataSetBoolean(&off, CV_FALSE);
    restore = ss_control_set_own(kFacetViewDepend, &off) == 0;
  }
  PickScene pick;
  CtPref hits = nullptr;
  if (build(scene, &pick) == 0 && pick.list && CvPrimitiveListSet(pick.list) == 0) {
    if (s->rt_initialise() == 0) hits = trace(x, y, pick);
    s->rt_terminate();
  }
  CvPrimitiveListSet(scene);
  pick.release();
  if (restore) ss_control_set_own(kFacetViewDepend, &saved);
  return hits ? CvGenericReferenceGetNext(hits) : nullptr;
}
