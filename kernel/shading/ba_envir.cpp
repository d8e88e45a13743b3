/* ba_envir.cpp - the environment shaders: the background "environment"
 * (the current environment seen along the eye ray) and the reflectance
 * "environment" (ambient, diffuse and highlight, plus the environment
 * seen along the reflected eye ray, over a cone that widens with the
 * surface's curvature). */
#include "ba_shaders.h"
#include "si_compiled.h"
#include "si_internal.h"
#include "si_light.h"
#include "st_refl.h"

/* ---- environment background ------------------------------------------------------- */

typedef struct BaEnvironmentBackground {
  SiInstanceHead head;
  CtFloat intensity, angle;
  // An intensity of 1.5 becomes 1 and -0.2 becomes 0. A NaN fails both comparisons and stays NaN,
  // which the test in ba_env_bg_evaluate then catches.
  CtFloat k; /* derived: the intensity held to [0, 1] */
  CtColour *Cb;
  CtPoint *E;
  CtVector *unitI;
} BaEnvironmentBackground;

static const SiParam ba_env_bg_params[] = {
    SI_PARAM_FLOAT_OF(BaEnvironmentBackground, intensity, "intensity", 1.0f),
    SI_PARAM_FLOAT_OF(BaEnvironmentBackground, angle, "angle", 0.0f)};
static const SiGlobalUse ba_env_bg_globals[] = {
    SI_GLOBAL_OF(BaEnvironmentBackground, Cb, "Cb"), SI_GLOBAL_OF(BaEnvironmentBackground, E, "E"),
    SI_GLOBAL_OF(BaEnvironmentBackground, unitI, "unitI")};

// Evaluation reads k and not intensity, so this has to run before it and after each change of
// intensity. The angle needs no preparation and is passed on as set.
static void ba_env_bg_changed(void *data) {
  BaEnvironmentBackground *d = (BaEnvironmentBackground *)data;
  d->k = d->intensity < 0 ? 0 : d->intensity > 1 ? 1 : d->intensity;
}

static void ba_env_bg_evaluate(void *data) {
  BaEnvironmentBackground *d = (BaEnvironmentBackground *)data;
  // Written as a negated test so that a NaN also returns here. Cb then keeps the colour it had, so
  // an intensity of 0 means no change and not black.
  if (!(d->k > 0)) return;
  CtColour c;
  // Looks from E along the eye direction itself, with the angle taken straight from the parameter;
  // the reflectance below starts at the surface point and works out its width.
  si_environment_lookup(&c, nullptr, d->E, d->unitI, d->angle);
  *d->Cb = {d->k * c.red, d->k * c.green, d->k * c.blue};
}

static const SiCompiledShader ba_env_bg = {"cvh_environment_background",
                                           "environment",
                                           CV_SHADER_CLASS_BACKGROUND,
                                           sizeof(BaEnvironmentBackground),
                                           SI_TABLE(ba_env_bg_params),
                                           SI_TABLE(ba_env_bg_globals),
                                           CV_FALSE,
                                           ba_env_bg_evaluate,
                                           ba_env_bg_evaluate,
                                           ba_env_bg_changed,
                                           nullptr,
                                           nullptr};

SI_COMPILED_SHADER(cvh_environment_background, ba_env_bg)

/* ---- environment reflectance ------------------------------------------------------ */

typedef struct BaEnvironmentReflectance {
  SiInstanceHead head;
  CtFloat ka, kd, ks, ke, roughness, angle_scale;
  // Derived from roughness in ba_env_r_changed and used by the highlight alone.
  CtDouble e; /* derived */
  CtColour *Co;
  CtPoint **Pw;
  CtVector **N;
  CtVector *unitI;
} BaEnvironmentReflectance;

static const SiParam ba_env_r_params[] = {
    SI_PARAM_FLOAT_OF(BaEnvironmentReflectance, ka, "ambient factor", 1.0f),
    SI_PARAM_FLOAT_OF(BaEnvironmentReflectance, kd, "diffuse factor", 0.5f),
    SI_PARAM_FLOAT_OF(BaEnvironmentReflectance, ks, "specular factor", 0.5f),
    SI_PARAM_FLOAT_OF(BaEnvironmentReflectance, ke, "environment factor", 0.3f),
    SI_PARAM_FLOAT_OF(BaEnvironmentReflectance, roughness, "roughness", 0.1f),
    SI_PARAM_FLOAT_OF(BaEnvironmentReflectance, angle_scale, "angle scale", 1.0f)};
static const SiGlobalUse ba_env_r_globals[] = {
    SI_GLOBAL_OF(BaEnvironmentReflectance, Co, "Co"),
    SI_GLOBAL_OF(BaEnvironmentReflectance, Pw, "Pw"),
    SI_GLOBAL_OF(BaEnvironmentReflectance, N, "N"),
    SI_GLOBAL_OF(BaEnvironmentReflectance, unitI, "unitI")};

static void ba_env_r_changed(void *data) {
  BaEnvironmentReflectance *d = (BaEnvironmentReflectance *)data;
  d->e = st_roughness_exponent(d->roughness, 0.0001f, 10000.0);
}

// Adds into c without limiting the result, so c must be set beforehand and sums may go above 1.
static void ba_add(CtColour *c, CtFloat k, const CtColour &t) {
  c->red += k * t.red, c->green += k * t.green, c->blue += k * t.blue;
}

// Adds up to four terms in a local colour and writes Co once at the end. A factor of exactly 0
// skips its lighting or lookup call; a negative factor is not skipped and subtracts.
static void ba_env_r_evaluate(void *data) {
  BaEnvironmentReflectance *d = (BaEnvironmentReflectance *)data;
  si_light_illuminate_point();
  CtColour cs = *d->Co, c = {0, 0, 0}, t;
  if (d->ka != 0) {
    si_light_ambient(&t);
    ba_add(&c, d->ka, t);
  }
  if (d->kd != 0) {
    si_light_diffuse(&t);
    ba_add(&c, d->kd, t);
  }
  // Tints ambient and diffuse only, so it has to stay ahead of the highlight and the environment.
  // With a sum of 0.5 in each channel and a surface colour of (1, 0.5, 0) it leaves (0.5, 0.25,
  // 0); a highlight adding 0.2 then gives (0.7, 0.45, 0.2).
  c = {c.red * cs.red, c.green * cs.green, c.blue * cs.blue};
  if (d->ks != 0) {
    si_light_specular(&t, d->e);
    ba_add(&c, d->ks, t);
  }
  if (d->ke != 0) {
    // A scale of 0 or less gives width 0 without asking for the surface's own width. Otherwise the
    // scale multiplies it: 0.02 with a scale of 2 gives 0.04.
    CtDouble width = d->angle_scale > 0 ? si_environment_angle_width() * d->angle_scale : 0;
    CtVector r;
    // The reflected direction comes from the normal N as it stands; no correction is made to it in
    // this function.
    si_vec_reflect(&r, d->unitI, *d->N);
    si_environment_lookup(&t, nullptr, *d->Pw, &r, width);
    ba_add(&c, d->ke, t);
  }
  *d->Co = c;
}

// Shares its display name "environment" with the background shader above; the registration name
// and the class tell the two apart.
static const SiCompiledShader ba_env_r = {"cvh_environment_reflectance",
                                          "environment",
                                          CV_SHADER_CLASS_REFLECTANCE,
                                          sizeof(BaEnvironmentReflectance),
                                          SI_TABLE(ba_env_r_params),
                                          SI_TABLE(ba_env_r_globals),
                                          CV_FALSE,
                                          ba_env_r_evaluate,
                                          ba_env_r_evaluate,
                                          ba_env_r_changed,
                                          nullptr,
                                          nullptr};

SI_COMPILED_SHADER(cvh_environment_reflectance, ba_env_r)
