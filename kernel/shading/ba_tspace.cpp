/* ba_tspace.cpp - the texture-space shaders of the advanced library: "uv"
 * (the surface's own parameters, v flipped) and "auto axis" (the plane
 * mapping of the axis the normal points along most). */
#include <cmath>

#include "ba_shaders.h"
#include "si_compiled.h"
#include "st_tspace.h"

/* ---- auto axis ---------------------------------------------------------------- */

typedef struct BaAutoAxis {
  SiInstanceHead head;
  CtFloat scale;
  // sc is the scale as adjusted by st_plane_scale and k its reciprocal; st_plane_map takes both,
  // so they must be updated together.
  CtFloat sc, k; /* derived */
  CtPoint **Pw;
  CtVector **N;
  // Holds the pointers to the six output globals. The table below binds its members one by one,
  // and st_plane_map receives the whole struct.
  StTextureOut out;
} BaAutoAxis;

static const SiParam ba_auto_params[] = {SI_PARAM_FLOAT_OF(BaAutoAxis, scale, "scale", 1.0f)};
static const SiGlobalUse ba_auto_globals[] = {
    SI_GLOBAL_OF(BaAutoAxis, Pw, "Pw"),         SI_GLOBAL_OF(BaAutoAxis, N, "N"),
    SI_GLOBAL_OF(BaAutoAxis, out.s, "s"),       SI_GLOBAL_OF(BaAutoAxis, out.t, "t"),
    SI_GLOBAL_OF(BaAutoAxis, out.dPds, "dPds"), SI_GLOBAL_OF(BaAutoAxis, out.dPdt, "dPdt"),
    SI_GLOBAL_OF(BaAutoAxis, out.ds, "ds"),     SI_GLOBAL_OF(BaAutoAxis, out.dt, "dt")};

static void ba_auto_changed(void *data) {
  BaAutoAxis *d = (BaAutoAxis *)data;
  d->sc = st_plane_scale(d->scale);
  // Takes the reciprocal of the adjusted scale, not of the raw parameter, and relies on that being
  // non-zero.
  d->k = 1 / d->sc;
}

// Picks one plane for each point from the normal and hands the mapping itself to st_plane_map.
// Only the sizes of the components are compared, so opposite faces share a plane and the normal
// need not have unit length.
static void ba_auto_evaluate(void *data) {
  BaAutoAxis *d = (BaAutoAxis *)data;
  const CtVector *n = *d->N;
  CtFloat ax = std::fabs(n->x), ay = std::fabs(n->y), az = std::fabs(n->z);
  StPlane plane;
  // The larger of x and y is found first and then set against z. Ties go to z before y and to y
  // before x: (1, 1, 0) selects the Y plane and (1, 1, 1) the Z plane. Changing a comparison would
  // move faces at exactly 45 degrees to another plane.
  if (ay < ax)
    plane = az >= ax ? ST_PLANE_Z : ST_PLANE_X;
  else
    plane = az >= ay ? ST_PLANE_Z : ST_PLANE_Y;
  st_plane_map(&d->out, plane, *d->Pw, d->k, d->sc);
}

static const SiCompiledShader ba_auto = {"cvh_auto_axis_texture_space",
                                         "auto axis",
                                         CV_SHADER_CLASS_TEXTURE_SPACE,
                                         sizeof(BaAutoAxis),
                                         SI_TABLE(ba_auto_params),
                                         SI_TABLE(ba_auto_globals),
                                         CV_FALSE,
                                         ba_auto_evaluate,
                                         ba_auto_evaluate,
                                         ba_auto_changed,
                                         nullptr,
                                         nullptr};

SI_COMPILED_SHADER(cvh_auto_axis_texture_space, ba_auto)

/* ---- uv ------------------------------------------------------------------------ */

typedef struct BaUv {
  SiInstanceHead head;
  CtFloat u_scale, v_scale;
  // su and sv are the scales with zero replaced; ku and kv are their reciprocals.
  CtFloat su, sv, ku, kv; /* derived */
  CtFloat *s, *t;
  // Double pointers, because the vector itself may be absent; ba_uv_evaluate tests the inner
  // pointer before using it.
  CtVector **dPds, **dPdt;
  CtFloat *u, *v;
  CtVector **dPdu, **dPdv;
  CtFloat *du, *dv, *ds, *dt;
} BaUv;

static const SiParam ba_uv_params[] = {SI_PARAM_FLOAT_OF(BaUv, u_scale, "u scale", 1.0f),
                                       SI_PARAM_FLOAT_OF(BaUv, v_scale, "v scale", 1.0f)};
// Inputs and outputs share this table: u, v, dPdu, dPdv, du and dv are read, the other six are
// written.
static const SiGlobalUse ba_uv_globals[] = {
    SI_GLOBAL_OF(BaUv, s, "s"),       SI_GLOBAL_OF(BaUv, t, "t"),
    SI_GLOBAL_OF(BaUv, dPds, "dPds"), SI_GLOBAL_OF(BaUv, dPdt, "dPdt"),
    SI_GLOBAL_OF(BaUv, u, "u"),       SI_GLOBAL_OF(BaUv, v, "v"),
    SI_GLOBAL_OF(BaUv, dPdu, "dPdu"), SI_GLOBAL_OF(BaUv, dPdv, "dPdv"),
    SI_GLOBAL_OF(BaUv, du, "du"),     SI_GLOBAL_OF(BaUv, dv, "dv"),
    SI_GLOBAL_OF(BaUv, ds, "ds"),     SI_GLOBAL_OF(BaUv, dt, "dt")};

static void ba_uv_changed(void *data) {
  BaUv *d = (BaUv *)data;
  // A scale of zero counts as 1, so the reciprocals below stay finite. Negative scales pass
  // through and mirror the texture.
  d->su = d->u_scale != 0 ? d->u_scale : 1;
  d->sv = d->v_scale != 0 ? d->v_scale : 1;
  d->ku = 1 / d->su;
  d->kv = 1 / d->sv;
}

// Larger scales stretch the texture, since the parameters are multiplied by the reciprocals: u =
// 0.5 with a u scale of 2 gives s = 0.25. v is flipped before scaling, so v = 0.25 with a v scale
// of 0.5 gives t = 0.75 * 2 = 1.5.
static void ba_uv_evaluate(void *data) {
  BaUv *d = (BaUv *)data;
  *d->s = d->ku * *d->u;
  *d->t = d->kv * (1 - *d->v);
  /* The directions of u and v exist only where the primitive has them. */
  if (*d->dPds && *d->dPdu) **d->dPds = **d->dPdu;
  // t falls as v rises, so its direction is that of v negated. If either vector is absent, dPdt is
  // left as it was.
  if (*d->dPdt && *d->dPdv) {
    const CtVector &dv = **d->dPdv;
    **d->dPdt = {-dv.x, -dv.y, -dv.z};
  }
  *d->ds = d->su * *d->du;
  *d->dt = d->sv * *d->dv;
}

static const SiCompiledShader ba_uv = {"cvh_uv_texture_space",
                                       "uv",
                                       CV_SHADER_CLASS_TEXTURE_SPACE,
                                       sizeof(BaUv),
                                       SI_TABLE(ba_uv_params),
                                       SI_TABLE(ba_uv_globals),
                                       CV_FALSE,
                                       ba_uv_evaluate,
                                       ba_uv_evaluate,
                                       ba_uv_changed,
                                       nullptr,
                                       nullptr};

SI_COMPILED_SHADER(cvh_uv_texture_space, ba_uv)
