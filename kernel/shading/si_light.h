/* si_light.h - the light loop of the shading module: the active light
 * list, frame bracketing, illumination of the current point, the
 * reflectance built-ins that sum one lighting term over the lit lights,
 * the vector functions reflectance shaders call, Fresnel terms and
 * secondary rays.
 *
 * Everything here works on the current shading-globals record; the lit
 * list that si_light_illuminate_point leaves in it is what the built-ins
 * sum, so a reflectance shader calls the illumination first. */
#ifndef SI_LIGHT_H
#define SI_LIGHT_H

#include "si_state.h"

/* Frames and illumination (si_light.cpp, si_illum.cpp). */
CtStatus si_lights_begin_frame(CtInt32 mode);
CtStatus si_lights_end_frame(void);
CtInt32 si_light_illuminate_point(void);

/* Ray-traced shadows, the active shadow function of a light whose
 * shadow resolution is 0 while the ray tracer is present. */
struct StLightData;
CtFloat si_shadow_ray_opaque(const CtPoint *point, const CtVector *direction, const CtVector *ng,
                             struct StLightData *light);
/* The same through transparent and glass-like surfaces, filtering the
 * light's colour at the point (CV_CONTROL_TRANSPARENT_SHADOW bit 0x1). */
CtFloat si_shadow_ray_transparent(const CtPoint *point, const CtVector *direction,
                                  const CtVector *ng, struct StLightData *light);

/* Light loops (si_lgtbi.cpp). Each starts from black. */
void si_light_ambient(CtColour *out);
void si_light_diffuse(CtColour *out);
void si_light_specular(CtColour *out, CtDouble e);
void si_light_phong(CtColour *out, CtDouble e);
void si_light_conductor(CtColour *out, const CtColour *n, const CtColour *k, CtDouble e);
void si_light_dielectric(CtColour *out, CtDouble eta, CtDouble e);
void si_light_glass(CtColour *out, CtDouble eta, CtDouble e);

/* Vector functions (si_vecfn.cpp). */
void si_vec_reflect(CtVector *r, const CtVector *i, const CtVector *n);
CtInt32 si_vec_refract(CtVector *t, const CtVector *i, const CtVector *n, CtDouble eta);
void si_flip_normals(void);
void si_normal_correct_for_reflection(CtVector *n, const CtVector *ng, const CtVector *i);
CtInt32 si_vec_half(CtVector *h, const CtVector *a, const CtVector *b);
CtInt32 si_vec_transmit_half(CtVector *h, const CtVector *lin, const CtVector *v, CtDouble eta);
CtFloat si_spec_power(const CtVector *n, const CtVector *h, CtDouble e);
CtFloat si_smooth_step(CtDouble lo, CtDouble hi, CtDouble x);

/* Fresnel terms and secondary rays (si_fresn.cpp). */
CtInt32 si_fresnel(CtFloat *f, CtVector *r, CtVector *t, CtDouble eta, const CtVector *i,
                   const CtVector *n);
CtInt32 si_fresnel_globals(CtFloat *f, CtVector *r, CtVector *t, CtDouble eta);
void si_fresnel_conductor(CtColour *f, CtVector *r, const CtColour *n, const CtColour *k,
                          const CtVector *i, const CtVector *nrm);
void si_fresnel_conductor_globals(CtColour *f, CtVector *r, const CtColour *n, const CtColour *k);
void si_trace_secondary_ray(CtColour *out, const CtPoint *origin, const CtVector *direction,
                            CtDouble weight);

/* Small float vector helpers shared by the files above. */
static inline CtFloat si_dot(const CtVector *a, const CtVector *b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

#endif
