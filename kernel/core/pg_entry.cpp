/* pg_entry.cpp - the geometry module "cvgeom" (id 2): entry query, state,
 * controls and the callbacks it lends and borrows.
 *
 * The module borrows the transform module's point, bounds and transform
 * entries and the surface expander by callback id; where no module answers,
 * the transform entries fall back to copies that leave geometry in place,
 * and the expanders stay null. It keeps pointers to the current view's
 * resolution words for line expansion, fetched again at every update.
 *
 * The entry is built with the bounds and expansion services (which stand on
 * transforms and views), so that its start and stop can make and drop
 * their state directly: that state lives exactly as long as the module. */
#include "mm_alloc.h"
#include "pg_expand.h"
#include "ss_handle.h"
#include "ss_query.h"


/* Callback ids of the transform module. */
#define PG_CB_XF_POINT 0xf0001u
#define PG_CB_XF_BOUNDS 0xf0002u
#define PG_CB_XF_COPY 0xf0004u
#define PG_CB_XF_CONCATENATE 0xf0005u
#define PG_CB_XF_SET_PRIM 0xf0006u
#define PG_CB_XF_DESTROY 0xf0007u
#define PG_CB_NC_EXPAND 0x1f0001u

static CtStatus pg_copy3(CtFloat *out, const CtFloat *in, void *) {
  if (out && in && out != in) memmove(out, in, 3 * sizeof(CtFloat));
  return 0;
}
static CtStatus pg_copy6(CtFloat *out, const CtFloat *in, void *) {
  if (out && in && out != in) memmove(out, in, 6 * sizeof(CtFloat));
  return 0;
}
static CtStatus pg_nothing(void) { return 0; }

void pg_view_fetch(void) {
  if (!pg_state) return;
  CtData d;
  CvDataSetNull(&d);
  const CtNat32 *res = nullptr;
  if (CvViewParamGet(CV_VIEW_PARAM_RESOLUTION, &d) == 0) res = (const CtNat32 *)d.value.ptr;
  pg_state->view_xres = res;
  pg_state->view_yres = res ? res + 1 : nullptr;
}

static CtStatus pg_update(void) {
  if (!pg_state) return 0;
  pg_view_fetch();
  CtFunction f;
  pg_state->xf_point = (f = CvCallBackGet(PG_CB_XF_POINT)) ? (PgXfPoint)f : pg_copy3;
  pg_state->xf_bounds = (f = CvCallBackGet(PG_CB_XF_BOUNDS)) ? (PgXfBounds)f : pg_copy6;
  pg_state->xf_copy = (f = CvCallBackGet(PG_CB_XF_COPY)) ? (PgXfAny)f : pg_nothing;
  pg_state->xf_destroy = (f = CvCallBackGet(PG_CB_XF_DESTROY)) ? (PgXfAny)f : pg_nothing;
  pg_state->xf_concatenate = (f = CvCallBackGet(PG_CB_XF_CONCATENATE)) ? (PgXfAny)f : pg_nothing;
  pg_state->xf_set_prim = (f = CvCallBackGet(PG_CB_XF_SET_PRIM)) ? (PgXfAny)f : pg_nothing;
  pg_state->surface_expand = CvCallBackGet(CV_CALLBACK_SURFACE_EXPAND);
  pg_state->nc_expand = CvCallBackGet(PG_CB_NC_EXPAND);
  return 0;
}

static CtStatus pg_terminate(void);

static CtStatus pg_initialise(void) {
  if (pg_state) return CV_STATUS_WARNING_ARGUMENT;
  pg_state = (PgGlobals *)mm_alloc(sizeof(PgGlobals));
  if (!pg_state) return CV_STATUS_WARNING_MEMORY;
  memset(pg_state, 0, sizeof *pg_state);
  pg_state->plane_tol = 1e-15;
  pg_state->default_normal[2] = 1;
  pg_update();
  CtStatus s = pg_registry_create();
  if (!s) s = pg_contents_init();
  if (!s) {
    pg_state->prim_pool = CvFreeListCreate(PG_POOL_PRIM, sizeof(struct PgPrim));
    if (!pg_state->prim_pool) s = CV_STATUS_WARNING_MEMORY;
  }
  if (!s) s = pg_expand_initialise();
  if (!s) s = pg_edges_init();
  if (s) {
    pg_terminate();
    return s;
  }
  pg_state->scene = nullptr;
  pg_state->expand_contents = nullptr;
  return 0;
}

static CtStatus pg_terminate(void) {
  if (!pg_state) return 0;
  pg_corr_free();
  pg_edges_term();
  pg_expand_terminate();
  ss_handle_unroot(&pg_state->scene);
  ss_frame_check_set(nullptr);
  pg_state->scene = nullptr;
  pg_state->scene_count = 0;
  CvFreeListDestroy(pg_state->prim_pool);
  pg_contents_term();
  pg_registry_destroy();
  mm_free(pg_state);
  pg_state = nullptr;
  return 0;
}

static CtStatus pg_control_set(CtControl id, CtData *value) {
  if (!pg_state || !value) return CV_STATUS_UNHANDLED;
  switch (id) {
  case CV_CONTROL_EXPAND_CONTENTS: pg_state->expand_contents = (CtContents)value->value.ptr; return 0;
  case CV_CONTROL_PLANE_TOL: pg_state->plane_tol = value->value.f64; return 0;
  default: return CV_STATUS_UNHANDLED;
  }
}

static CtStatus pg_control_get(CtControl id, CtData *out) {
  if (!pg_state || !out) return CV_STATUS_UNHANDLED;
  switch (id) {
  case CV_CONTROL_EXPAND_CONTENTS: CvDataSetGenericPtr(out, pg_state->expand_contents); return 0;
  case CV_CONTROL_PLANE_TOL: CvDataSetDouble(out, pg_state->plane_tol); return 0;
  default: return CV_STATUS_UNHANDLED;
  }
}

static CtStatus pg_callback(CtBoolean set, CtCallBack id, CtFunction *fn) {
  if (set || id != CV_CALLBACK_PROPERTY_ENQUIRE || !fn) return CV_STATUS_WARNING_ARGUMENT;
  *fn = (CtFunction)CvPropertyEnquire;
  return 0;
}

static const SsModuleEntry pg_entry = {
    CV_MODULE_GEOMETRY, "cvgeom",
    pg_initialise,      pg_terminate,
    pg_update,          nullptr, /* no purge */
    pg_control_set,     pg_control_get,
    nullptr,            pg_callback, /* no execute */
    nullptr,
};

CtStatus pg_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&pg_entry, code, answer);
}
