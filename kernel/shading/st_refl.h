/* st_refl.h - helpers the reflectance shaders share (exponents from
 * roughness, the integer exponent of the highlight built-ins, colour
 * arithmetic) and their registration functions, in library order. */
#ifndef ST_REFL_H
#define ST_REFL_H

#include "cv.h"
#include "si_compiled.h"

/* The refraction index the glass-like shaders fall back on when theirs is
 * below 1. */
#define ST_DEFAULT_REFRACTION 1.59144f

/* The highlight exponent and refraction index of the glass-like shaders:
 * 1 / roughness (capped) and the refraction, or ST_DEFAULT_REFRACTION when
 * it is below 1. */
void st_refraction_terms(CtFloat roughness, CtFloat refraction, CtDouble *e, CtDouble *eta);

/* What the glass-like reflectances ("glass", "dielectric") hold besides
 * their factors: the roughness and refraction parameters, the terms
 * derived from them, and the globals they read. A shader's record keeps
 * one as its member `ray`, lists ST_REFRACTIVE_GLOBALS in its globals
 * table and takes st_refractive_changed<T> as its parameters-changed
 * callback. */
typedef struct StRefractive {
  CtFloat roughness, refraction;
  CtDouble e, eta;
  CtColour *Co;
  CtPoint **Pw;
  CtVector *Ng;
  CtVector **N;
  CtVector *unitI;
  CtInt32 *reverse;
} StRefractive;

#define ST_REFRACTIVE_GLOBALS(T)                                                               \
  SI_GLOBAL_OF(T, ray.Co, "Co"), SI_GLOBAL_OF(T, ray.Pw, "Pw"), SI_GLOBAL_OF(T, ray.Ng, "Ng"), \
      SI_GLOBAL_OF(T, ray.N, "N"), SI_GLOBAL_OF(T, ray.unitI, "unitI"),                        \
      SI_GLOBAL_OF(T, ray.reverse, "reverse")

template <typename T>
void st_refractive_changed(void *data) {
  StRefractive *r = &static_cast<T *>(data)->ray;
  st_refraction_terms(r->roughness, r->refraction, &r->e, &r->eta);
}

/* Opens a glass-like evaluation: the normal faced for reflection, the
 * normals flipped for its length, the lights gathered. Answers the
 * surface colour. */
CtColour st_refractive_begin(const StRefractive *r);
/* Adds the mirror ray: the colour seen along direction, weighted by m. */
void st_refractive_mirror(const StRefractive *r, CtColour *c, const CtVector *direction, CtFloat m);
/* Closes it: c becomes the output colour and the normals turn back. */
void st_refractive_end(const StRefractive *r, const CtColour *c);

/* The exact integer exponent of the highlight built-ins: n when e lies
 * within 0.01 of the integer n, else 0 (no integer exponent). */
CtInt32 st_integer_exponent(CtDouble e);
/* 1 / roughness, or cap when |roughness| is below limit. */
CtDouble st_roughness_exponent(CtFloat roughness, CtFloat limit, CtDouble cap);

static inline CtFloat st_max3(const CtColour *c) {
  CtFloat m = c->red > c->green ? c->red : c->green;
  return m > c->blue ? m : c->blue;
}
/* out += k * c */
static inline void st_add_scaled(CtColour *out, CtFloat k, const CtColour *c) {
  out->red += k * c->red;
  out->green += k * c->green;
  out->blue += k * c->blue;
}
/* out *= c, per channel */
static inline void st_tint(CtColour *out, const CtColour *c) {
  out->red *= c->red;
  out->green *= c->green;
  out->blue *= c->blue;
}
/* out += w * c, per channel */
static inline void st_add_weighted(CtColour *out, const CtColour *w, const CtColour *c) {
  out->red += w->red * c->red;
  out->green += w->green * c->green;
  out->blue += w->blue * c->blue;
}

/* out = (ka ambient + kd diffuse) cs, from the lights of the point being
 * shaded; a term whose factor is not positive is not evaluated. */
void st_ambient_diffuse(CtColour *out, CtFloat ka, CtFloat kd, const CtColour *cs);

/* "cvshstd" */
void cvh_constant_reflectance(void);
void cvh_base_reflectance(void);
void cvh_matte_reflectance(void);
void cvh_metal_reflectance(void);
void cvh_phong_reflectance(void);
void cvh_plastic_reflectance(void);
/* "cvshadv" */
void cvh_chrome_2D_reflectance(void);
void cvh_conductor_reflectance(void);
void cvh_dielectric_reflectance(void);
void cvh_glass_reflectance(void);
void cvh_mirror_reflectance(void);

#endif
